#include "commands/UCommands.h"

#include "commands/ULatticeExport.h"
#include "text/URecordFile.h"

#include <ctime>

namespace {

// The moment of the export, for the file's title line.
std::string Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

// Written as records are: a file that cannot be written keeps its old content and says so.
template <typename Format>
void Export(TCommandContext& c, const std::string& path, Format format)
{
    if (c.Nodes.CellCount <= 0 || !c.Nodes.Cells) {
        c.MessageBox.Show(NoLatticeText, "系统提示", mbStop);
        return;
    }
    WriteFileAtomic(path, format());
}

} // namespace

namespace Commands {

void ExportLammps(TCommandContext& c, const std::string& path)
{
    Export(c, path, [&] { return LammpsData(c.Nodes, Now()); });
}

void ExportXyz(TCommandContext& c, const std::string& path)
{
    Export(c, path, [&] { return ExtendedXyz(c.Nodes); });
}

void ExportCsv(TCommandContext& c, const std::string& path)
{
    if (!c.Table || c.Table->Empty()) {
        c.MessageBox.Show(NoResultTableText, "系统提示", mbExclamation);
        return;
    }
    WriteFileAtomic(path, ResultTableCsv(*c.Table));
}

} // namespace Commands
