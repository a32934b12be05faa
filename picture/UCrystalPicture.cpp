#include "picture/UCrystalPicture.h"

#include "lattice/Ucrystalnodes.h"
#include "model/UPhysics.h"
#include "model/Uunitcell.h"
#include "text/UNumText.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t CornerCount = 8;
constexpr double DegToRad = Physics::Pi / 180;

T3DNum Vec(double x, double y, double z)
{
    T3DNum v;
    v.Set(x, y, z);
    return v;
}

bool Finite(const T3DNum& v)
{
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

// An edge drawn as a part of the longest one, in its own direction.
double DrawnEdge(double edge, double longest)
{
    const double direction = std::signbit(edge) ? -1 : 1;
    // A zero edge puts its particles at one place, and they are drawn so.
    if (edge == 0)
        return 0;
    if (!std::isfinite(edge) || !(longest > 0))
        return direction;
    return direction * std::max(std::fabs(edge) / longest, CrystalPicture::MinEdge);
}

// The corners of the drawn box, centred on the origin.
class TDrawnBox {
public:
    explicit TDrawnBox(const TCellBox& box)
    {
        // The whole lattice: each edge as many times as there are cells along it.
        const double a = box.A * box.NA, b = box.B * box.NB, c = box.C * box.NC;
        double longest = 0;
        for (double e : {a, b, c})
            if (std::isfinite(e))
                longest = std::max(longest, std::fabs(e));
        FEdge = Vec(DrawnEdge(a, longest), DrawnEdge(b, longest), DrawnEdge(c, longest));
    }

    T3DNum Corner(std::int32_t n) const
    {
        const auto at = [](bool far, double edge) { return (far ? 0.5 : -0.5) * edge; };
        return Vec(at(n & 4, FEdge.X), at(n & 2, FEdge.Y), at(n & 1, FEdge.Z));
    }

    // A particle at the parts u, v, w of the edges; the corners come out as Corner gives them.
    T3DNum Site(const TBoxSite& s) const
    {
        return Vec((s.U - 0.5) * FEdge.X, (s.V - 0.5) * FEdge.Y, (s.W - 0.5) * FEdge.Z);
    }

private:
    T3DNum FEdge;
};

struct TAxis {
    std::int32_t Bit;
    const char* Name;
    double TCellBox::*Edge;
};
const TAxis Axes[] = {{4, "a", &TCellBox::A}, {2, "b", &TCellBox::B}, {1, "c", &TCellBox::C}};

// Project and Depth with the angles' sines and cosines worked out once, for pictures of many particles.
class TProjection {
public:
    explicit TProjection(const TViewAngles& view)
        : FSinT(std::sin(view.Turn * DegToRad)), FCosT(std::cos(view.Turn * DegToRad)),
          FSinE(std::sin(view.Tilt * DegToRad)), FCosE(std::cos(view.Tilt * DegToRad))
    {
    }
    TPoint2 Point(const T3DNum& v) const
    {
        const double away = v.X * FSinT + v.Y * FCosT;
        return {v.X * FCosT - v.Y * FSinT, v.Z * FCosE + away * FSinE};
    }
    double Depth(const T3DNum& v) const
    {
        const double away = v.X * FSinT + v.Y * FCosT;
        return away * FCosE - v.Z * FSinE;
    }

private:
    double FSinT, FCosT, FSinE, FCosE;
};

// The length of a vector of ordinary size, as T3DNum::Length gives it there.
double Norm3(const T3DNum& v)
{
    return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
}

TPoint2 Mid(const TPoint2& p, const TPoint2& q)
{
    return {(p.X + q.X) / 2, (p.Y + q.Y) / 2};
}

double Norm(const TPoint2& p)
{
    return std::hypot(p.X, p.Y);
}

// Of the four edges along one axis, the one farthest out of the picture, the nearer one on a tie.
TPictureLabel EdgeLabel(const TDrawnBox& drawn, const TAxis& axis, double length, std::int32_t cells,
                        const TViewAngles& view)
{
    TPictureLabel label;
    double bestDistance = -1, bestDepth = 0;
    for (std::int32_t n = 0; n < CornerCount; ++n) {
        if (n & axis.Bit)
            continue;
        const T3DNum p = drawn.Corner(n), q = drawn.Corner(n | axis.Bit);
        const TPoint2 mid = Mid(Project(p, view), Project(q, view));
        const double distance = Norm(mid);
        const double depth = Depth(p, view) + Depth(q, view);
        if (distance > bestDistance + 1e-9 || (distance > bestDistance - 1e-9 && depth < bestDepth)) {
            bestDistance = distance;
            bestDepth = depth;
            label.At = mid;
        }
    }
    label.Away = bestDistance > 1e-9 ? TPoint2{label.At.X / bestDistance, label.At.Y / bestDistance} : TPoint2{0, -1};
    label.Text = std::string(axis.Name) + " = " + FloatToStr(length) + " m";
    // The box of many cells: the cell's edge times the cells along it.
    if (cells > 1)
        label.Text += " × " + IntToStr(cells);
    return label;
}

struct TForceOn {
    std::int32_t Particle;
    T3DNum Force;
    bool Bold;
};

// The vectors to draw, in drawing order: contributions before the total they make up.
void ForcesShown(const TComputedForces& f, std::int32_t particles, bool& infinite, std::vector<TForceOn>& shown)
{
    shown.clear();
    switch (f.Scope) {
    case TForceScope::Pair:
        shown.push_back({f.Index1, f.Net, true});
        break;
    case TForceScope::ParticleTotal:
        for (const T3DNum& part : f.FromEach)
            shown.push_back({f.Index1, part, false});
        shown.push_back({f.Index1, f.Net, true});
        break;
    case TForceScope::AllTotals:
        for (std::size_t i = 0; i < f.OnEach.size(); ++i)
            shown.push_back({static_cast<std::int32_t>(i), f.OnEach[i], true});
        break;
    }
    // A particle outside the box has no place; a vector with a NaN has no direction.
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [particles](const TForceOn& s) {
                                   return s.Particle < 0 || s.Particle >= particles || std::isnan(s.Force.X)
                                          || std::isnan(s.Force.Y) || std::isnan(s.Force.Z);
                               }),
                shown.end());
    // Beside an infinite force a finite one has no length: only the directions of the infinite ones are left.
    infinite = std::any_of(shown.begin(), shown.end(), [](const TForceOn& s) { return !Finite(s.Force); });
    if (infinite)
        for (TForceOn& s : shown) {
            const auto limit = [](double v) { return std::isinf(v) ? std::copysign(1.0, v) : 0.0; };
            s.Force = Vec(limit(s.Force.X), limit(s.Force.Y), limit(s.Force.Z));
        }
    // Zero forces have no direction to draw.
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [](const TForceOn& s) { return s.Force.X == 0 && s.Force.Y == 0 && s.Force.Z == 0; }),
                shown.end());
}

TPoint2 Unit(const TPoint2& p, const TPoint2& otherwise)
{
    const double n = Norm(p);
    return n > 1e-9 ? TPoint2{p.X / n, p.Y / n} : otherwise;
}

bool SamePlace(const TPoint2& p, const TPoint2& q)
{
    return std::fabs(p.X - q.X) < 1e-9 && std::fabs(p.Y - q.Y) < 1e-9;
}

// Out of the box, pushed off the arrows that start at the particle so that they do not cover its
// number. Particles drawn at one place (a zero edge, or seen end-on) share one text, "0,4", written
// by the nearest of them (drawn last).
void PlaceNumbers(TCrystalPicture& picture)
{
    std::vector<TPictureParticle>& all = picture.Particles;
    for (std::size_t i = 0; i < all.size(); ++i) {
        TPictureParticle& p = all[i];
        if (!p.Numbered)
            continue;
        const bool nearest = std::none_of(all.begin() + static_cast<std::ptrdiff_t>(i) + 1, all.end(),
                                          [&](const TPictureParticle& q) { return SamePlace(p.At, q.At); });
        if (!nearest)
            continue;
        std::vector<std::int32_t> here;
        for (const TPictureParticle& q : all)
            if (SamePlace(p.At, q.At))
                here.push_back(q.Index);
        std::sort(here.begin(), here.end());
        for (std::int32_t n : here)
            p.Number += (p.Number.empty() ? "" : ",") + std::to_string(n);
        const TPoint2 out = Unit(p.At, {0.7071, 0.7071});
        TPoint2 away = out;
        for (const TPictureArrow& a : picture.Arrows) {
            if (std::find(here.begin(), here.end(), a.Particle) == here.end())
                continue;
            const TPoint2 along = Unit({a.To.X - a.From.X, a.To.Y - a.From.Y}, {0, 0});
            away = {away.X - 1.2 * along.X, away.Y - 1.2 * along.Y};
        }
        p.Away = Unit(away, {-out.Y, out.X});
    }
    for (TPictureParticle& p : all)
        if (p.Number.empty())
            p.Away = TPoint2{};
}

void Include(TCrystalPicture& picture, const TPoint2& p, bool& first)
{
    if (first) {
        picture.Min = picture.Max = p;
        first = false;
        return;
    }
    picture.Min = {std::min(picture.Min.X, p.X), std::min(picture.Min.Y, p.Y)};
    picture.Max = {std::max(picture.Max.X, p.X), std::max(picture.Max.Y, p.Y)};
}

} // namespace

void TViewAngles::Rotate(double turn, double tilt)
{
    if (std::isfinite(turn))
        Turn = std::fmod(std::fmod(Turn + turn, 360) + 360, 360);
    if (std::isfinite(tilt))
        Tilt = std::clamp(Tilt + tilt, -90.0, 90.0);
}

TPoint2 Project(const T3DNum& v, const TViewAngles& view)
{
    const double t = view.Turn * DegToRad, e = view.Tilt * DegToRad;
    const double away = v.X * std::sin(t) + v.Y * std::cos(t);
    return {v.X * std::cos(t) - v.Y * std::sin(t), v.Z * std::cos(e) + away * std::sin(e)};
}

double Depth(const T3DNum& v, const TViewAngles& view)
{
    const double t = view.Turn * DegToRad, e = view.Tilt * DegToRad;
    const double away = v.X * std::sin(t) + v.Y * std::cos(t);
    return away * std::cos(e) - v.Z * std::sin(e);
}

bool operator==(const TCellBox& l, const TCellBox& r)
{
    if (!(l.A == r.A && l.B == r.B && l.C == r.C && l.Lattice == r.Lattice && l.M == r.M && l.Q == r.Q
          && l.NA == r.NA && l.NB == r.NB && l.NC == r.NC && l.Alternating == r.Alternating
          && l.Sites.size() == r.Sites.size()))
        return false;
    for (std::size_t i = 0; i < l.Sites.size(); ++i)
        if (l.Sites[i].U != r.Sites[i].U || l.Sites[i].V != r.Sites[i].V || l.Sites[i].W != r.Sites[i].W
            || l.Sites[i].Sign != r.Sites[i].Sign)
            return false;
    return true;
}

bool operator!=(const TCellBox& l, const TCellBox& r)
{
    return !(l == r);
}

TCellBox CellBoxOf(const TCrystalNodes& nodes, const TUnitCell& templ)
{
    TCellBox box;
    if (!nodes.Cells || nodes.CellCount <= 0) {
        box.A = templ.A;
        box.B = templ.B;
        box.C = templ.C;
        box.M = templ.M;
        box.Q = templ.Q;
        return box;
    }
    // Every particle of the lattice carries the edges it was built with; each stands where its
    // place in the lattice's numbering puts it, so that rounding in the positions shows nowhere.
    box.A = nodes.Cells[0].A;
    box.B = nodes.Cells[0].B;
    box.C = nodes.Cells[0].C;
    box.M = nodes.Cells[0].M;
    box.Q = nodes.Cells[0].Q;
    box.Lattice = true;
    const TLatticeShape& shape = nodes.Shape;
    box.NA = shape.NA;
    box.NB = shape.NB;
    box.NC = shape.NC;
    box.Alternating = shape.Charges == TChargePattern::Alternating;
    box.Sites.reserve(static_cast<std::size_t>(nodes.CellCount));
    ForEachSite(shape, [&](std::int32_t index, const TLatticeSite& site) {
        if (index >= nodes.CellCount)
            return;
        box.Sites.push_back({site.HalfI / (2.0 * shape.NA), site.HalfJ / (2.0 * shape.NB),
                             site.HalfK / (2.0 * shape.NC), std::signbit(nodes.Cells[index].Q) ? -1 : 1});
    });
    return box;
}

std::string ForceFamilyName(TForceFamily family)
{
    return family == TForceFamily::Electric ? "电磁力" : "引力";
}

TCrystalScene::TCrystalScene(const TCellBox& box, const TComputedForces* forces) : FBox(box)
{
    FBox.Sites.clear();
    if (!FBox.Lattice)
        return;
    // A lattice box given without its particles has the eight corners of one cell.
    std::vector<TBoxSite> corners;
    if (box.Sites.empty())
        for (std::int32_t n = 0; n < CornerCount; ++n)
            corners.push_back({n & 4 ? 1.0 : 0.0, n & 2 ? 1.0 : 0.0, n & 1 ? 1.0 : 0.0, 1});
    const std::vector<TBoxSite>& sites = box.Sites.empty() ? corners : box.Sites;
    const TDrawnBox drawn(FBox);
    FSites.reserve(sites.size());
    FSigns.reserve(sites.size());
    for (const TBoxSite& site : sites) {
        FSites.push_back(drawn.Site(site));
        FSigns.push_back(static_cast<signed char>(site.Sign));
    }
    if (!forces)
        return;
    if (forces->Scope == TForceScope::Pair)
        FHighlighted = forces->Index2;
    FFamily = forces->Family;

    bool infinite = false;
    std::vector<TForceOn> shown;
    ForcesShown(*forces, static_cast<std::int32_t>(sites.size()), infinite, shown);
    if (shown.empty())
        return;
    // Divided by the largest component first: the magnitudes of huge or tiny forces neither overflow nor underflow.
    double largestComponent = 0;
    for (const TForceOn& s : shown)
        largestComponent = std::max({largestComponent, std::fabs(s.Force.X), std::fabs(s.Force.Y), std::fabs(s.Force.Z)});
    std::vector<T3DNum> unit;
    unit.reserve(shown.size());
    double largest = 0;
    for (const TForceOn& s : shown) {
        unit.push_back(Vec(s.Force.X / largestComponent, s.Force.Y / largestComponent, s.Force.Z / largestComponent));
        // Parts of the largest component: neither overflows nor vanishes.
        largest = std::max(largest, Norm3(unit.back()));
    }
    // Of many arrows only the longest, still in their drawing order.
    std::vector<bool> keep(shown.size(), true);
    if (shown.size() > CrystalPicture::MostArrows) {
        std::vector<double> lengths;
        lengths.reserve(unit.size());
        for (const T3DNum& u : unit)
            lengths.push_back(Norm3(u));
        std::vector<double> order = lengths;
        std::nth_element(order.begin(), order.begin() + (CrystalPicture::MostArrows - 1), order.end(),
                         std::greater<double>());
        const double shortest = order[CrystalPicture::MostArrows - 1];
        std::size_t kept = 0;
        for (std::size_t i = 0; i < lengths.size(); ++i)
            kept += keep[i] = lengths[i] > shortest;
        for (std::size_t i = 0; i < lengths.size(); ++i)
            if (lengths[i] == shortest && kept < CrystalPicture::MostArrows) {
                keep[i] = true;
                ++kept;
            }
    }
    const double scale = CrystalPicture::MaxArrow / largest;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (!keep[i])
            continue;
        const T3DNum& from = FSites[static_cast<std::size_t>(shown[i].Particle)];
        const T3DNum arrow = Vec(unit[i].X * scale, unit[i].Y * scale, unit[i].Z * scale);
        FArrows.push_back({shown[i].Particle, from, Vec(from.X + arrow.X, from.Y + arrow.Y, from.Z + arrow.Z),
                           Norm3(arrow), shown[i].Bold});
    }
    FForcesShown = true;
    FLargest = infinite ? HUGE_VAL : largest * largestComponent;
    FLargestText = "最大力：" + FloatToStr(FLargest) + " N";
}

void TCrystalScene::ProjectParticles(const TViewAngles& view, std::vector<TPoint2>& at) const
{
    const TProjection project(view);
    at.resize(FSites.size());
    for (std::size_t i = 0; i < FSites.size(); ++i)
        at[i] = project.Point(FSites[i]);
}

TCrystalPicture TCrystalScene::Draw(const TViewAngles& view, bool withParticles) const
{
    TCrystalPicture picture;
    const TDrawnBox drawn(FBox);
    for (const TAxis& axis : Axes)
        for (std::int32_t n = 0; n < CornerCount; ++n)
            if (!(n & axis.Bit))
                picture.Edges.push_back(
                    {Project(drawn.Corner(n), view), Project(drawn.Corner(n | axis.Bit), view), !FBox.Lattice});
    for (const TAxis& axis : Axes)
        picture.Labels.push_back(EdgeLabel(drawn, axis, FBox.*axis.Edge,
                                           axis.Bit == 4 ? FBox.NA : axis.Bit == 2 ? FBox.NB : FBox.NC, view));

    if (FBox.Lattice) {
        const auto count = static_cast<std::int32_t>(FSites.size());
        const TProjection project(view);
        if (withParticles) {
            const bool numbered = count <= CrystalPicture::MostNumbered;
            picture.Particles.reserve(FSites.size());
            for (std::int32_t n = 0; n < count; ++n) {
                const T3DNum& at = FSites[static_cast<std::size_t>(n)];
                picture.Particles.push_back({n, project.Point(at), {}, {}, project.Depth(at), n == FHighlighted,
                                             numbered, Charge(static_cast<std::size_t>(n))});
            }
            if (count <= CrystalPicture::MostSorted)
                std::stable_sort(picture.Particles.begin(), picture.Particles.end(),
                                 [](const TPictureParticle& l, const TPictureParticle& r) { return l.Depth > r.Depth; });
        }
        picture.Arrows.reserve(FArrows.size());
        for (const TArrow& a : FArrows) {
            TPictureArrow arrow;
            arrow.Particle = a.Particle;
            arrow.From = project.Point(a.From);
            arrow.To = project.Point(a.To);
            arrow.Length = a.Length;
            arrow.Family = FFamily;
            arrow.Bold = a.Bold;
            picture.Arrows.push_back(arrow);
        }
        if (FForcesShown) {
            picture.Largest = FLargest;
            picture.LargestText = FLargestText;
        }
        PlaceNumbers(picture);
    } else {
        picture.Note = "虚线：设置的晶胞，尚未计算晶格位置";
    }

    bool first = true;
    for (const TPictureEdge& e : picture.Edges) {
        Include(picture, e.From, first);
        Include(picture, e.To, first);
    }
    for (const TPictureLabel& l : picture.Labels)
        Include(picture, l.At, first);
    for (const TPictureArrow& a : picture.Arrows)
        Include(picture, a.To, first);
    return picture;
}

TCrystalPicture DrawCrystal(const TCellBox& box, const TComputedForces* forces, const TViewAngles& view)
{
    return TCrystalScene(box, forces).Draw(view);
}
