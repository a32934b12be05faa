/*
 * Turns all-particle results into a table of rows and writes that table as CSV text. ForceTable
 * copies each particle's name, position and charge next to its total force. ResultTableCsv picks
 * the header by the table's kind, then writes each row with CsvField for the name and Number for
 * every numeric column.
 */
#include "commands/UResultTable.h"

#include "lattice/Ucrystalnodes.h"
#include "model/U3dvaluenum.h"

#include <cmath>
#include <cstdio>

const char* const NoResultTableText = "没有可以导出的结果表，请先计算所有粒子的合力或势能！";

namespace {

const char* const ForceHeader = "序号,名字,x(m),y(m),z(m),q(C),Fx(N),Fy(N),Fz(N),F(N)\r\n";
const char* const EnergyHeader = "序号,名字,x(m),y(m),z(m),q(C),U(J),Ug(J)\r\n";

std::string Number(double value)
{
    // 17 significant digits give back the same double; -0 is written as 0, a force beyond the
    // doubles as the reports write it.
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // 40 bytes hold the longest %.17g output, such as -1.2345678901234567e-308 (24 characters),
    // with room to spare for the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value == 0 ? 0.0 : value);
    return text;
}

} // namespace

TResultTable ForceTable(const TCrystalNodes& nodes, const T3DValueNum* totals, std::int32_t count)
{
    TResultTable table;
    table.Kind = TResultKind::Forces;
    // A null totals array or a node set without cells gives an empty forces table.
    if (!totals || !nodes.Cells)
        return table;
    // Rows stop at the shorter of the two arrays. A count of zero or below gives no rows, and the
    // reserve is clamped so that a negative n is never cast to a huge size.
    const std::int32_t n = count < nodes.CellCount ? count : nodes.CellCount;
    table.Rows.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (std::int32_t i = 0; i < n; ++i) {
        const TUnitCell& p = nodes.Cells[i];
        const T3DValueNum& f = totals[i];
        table.Rows.push_back({i, p.Name, p.X, p.Y, p.Z, p.Q, {f.X, f.Y, f.Z, f.Length()}});
    }
    return table;
}

std::string CsvField(const std::string& text)
{
    // Example: the name say "hi" becomes "say ""hi""" with its outer quotes, while a plain name is
    // returned as it is.
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string ResultTableCsv(const TResultTable& table)
{
    const bool forces = table.Kind == TResultKind::Forces;
    std::string csv = "\xEF\xBB\xBF";
    csv += forces ? ForceHeader : EnergyHeader;
    // The number of value columns matches the header chosen above: Fx, Fy, Fz and F, or U and Ug.
    const int values = forces ? 4 : 2;
    for (const TResultRow& row : table.Rows) {
        csv += std::to_string(row.Index) + ',' + CsvField(row.Name);
        for (double v : {row.X, row.Y, row.Z, row.Q})
            csv += ',' + Number(v);
        for (int k = 0; k < values; ++k)
            csv += ',' + Number(row.Values[k]);
        csv += "\r\n";
    }
    return csv;
}
