/*
 * Builds the status-bar line for the lattice in use and marks it stale when the template or the
 * shape has changed since the lattice was built.
 */
#include "commands/ULatticeInUse.h"

#include "commands/UCommands.h"
#include "text/UNumText.h"

namespace {

// The fields of the template a lattice is built from (its position never changes).
bool SameTemplate(const TUnitCell& a, const TUnitCell& b)
{
    return a.Name == b.Name && a.A == b.A && a.B == b.B && a.C == b.C && a.M == b.M && a.Q == b.Q;
}

} // namespace

TLatticeInUse LatticeInUse(const TCrystalNodes& nodes, const std::optional<TUnitCell>& builtFrom,
                             const TUnitCell& templ, const TLatticeShape& shape)
{
    TLatticeInUse status;
    // Without a recorded template, the lattice counts as none even when nodes exist.
    if (!nodes.Cells || nodes.CellCount <= 0 || !builtFrom) {
        status.Text = "当前晶格：无，尚未生成晶格";
        return status;
    }
    const TLatticeShape& s = nodes.Shape;
    status.Text = "当前晶格：" + IntToStr(s.NA) + "×" + IntToStr(s.NB) + "×" + IntToStr(s.NC) + "个晶胞，" +
                  KindText(s.Kind) + "，" + ChargesText(s.Charges) + "，" + IntToStr(nodes.CellCount) +
                  "个粒子；暂存数组：电磁力" + IntToStr(nodes.FqTempCount) + "个，引力" +
                  IntToStr(nodes.FgTempCount) + "个";
    const bool templateChanged = !SameTemplate(*builtFrom, templ);
    // Compared against nodes.Shape, the shape recorded when the lattice was built.
    const bool shapeChanged = s != shape;
    status.Stale = templateChanged || shapeChanged;
    if (!status.Stale)
        return status;
    // The note names what changed: the template, the shape, or both.
    const char* what = templateChanged && shapeChanged ? "晶胞设置和晶格类型与规模"
                       : templateChanged              ? "晶胞设置"
                                                      : "晶格类型与规模";
    status.Text += std::string("。注意：") + what + "在生成晶格之后已修改，计算仍用旧晶格，请重新生成晶格！";
    return status;
}
