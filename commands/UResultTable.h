#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TCrystalNodes;
class T3DValueNum;

// The results of the last all-particle command, one row per particle, for the results table and
// for spreadsheets.
enum class TResultKind { Forces, Energies };

struct TResultRow {
    std::int32_t Index = 0;
    std::string Name;
    double X = 0, Y = 0, Z = 0, Q = 0;
    // Fx, Fy, Fz, F for forces (F as the reports print it: the vector's length); U, Ug for energies.
    double Values[4] = {0, 0, 0, 0};
};

struct TResultTable {
    TResultKind Kind = TResultKind::Forces;
    std::vector<TResultRow> Rows;
    bool Empty() const { return Rows.empty(); }
};

// The particles of nodes with a force each (totals[i] on particle i).
TResultTable ForceTable(const TCrystalNodes& nodes, const T3DValueNum* totals, std::int32_t count);

// The table as a CSV file's bytes: UTF-8 with a byte-order mark, RFC 4180 (comma separated, CR LF,
// fields with a comma, quote or line break quoted, quotes doubled), numbers with 17 significant
// digits so that they read back to the same doubles.
std::string ResultTableCsv(const TResultTable& table);

// One CSV field as RFC 4180 writes it.
std::string CsvField(const std::string& text);

extern const char* const NoResultTableText;
