#pragma once

// Newton's and Coulomb's constants as the program has always used them, and the one π.
namespace Physics {
constexpr double G = 6.672e-11;
constexpr double Eps0 = 8.85418781762e-12;
constexpr double Pi = 3.141592653589793;
} // namespace Physics
