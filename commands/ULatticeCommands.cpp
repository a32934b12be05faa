/*
 * Runs the lattice commands: it reads a shape from its form, then computes one particle's energy,
 * the total energy, the Madelung constant, every particle's energies or a Madelung convergence
 * series. Each calculation runs inside RunWork with a progress sink, and its result is used only
 * when RunWork returns true. The result is turned into text and appended to the log after
 * ClearIfAuto. The commands share the context's nodes, shape, table and message box, and KindText
 * and ChargesText give the combo-box texts that KindOf and ChargesOf parse back.
 */
#include "commands/UCommands.h"

#include "commands/UFormFields.h"
#include "lattice/UEnergy.h"
#include "lattice/UMadelung.h"
#include "lattice/UMadelungSeries.h"
#include "lattice/UProgress.h"
#include "text/UException.h"
#include "text/UNumText.h"

#include <vector>

const char* const CellsNotPositiveText = "晶胞数目必须是正整数，请重新输入！";
const char* const TooManyParticlesText = "晶格粒子数不能超过100000，请重新输入！";
const char* const AlternatingFaceCentredText = "面心晶格不能使用正负交替电荷，请重新选择！";
const char* const NoMadelungText = "只有正负交替电荷的晶格才有马德隆常数！";
const char* const EnergyIndexOutsideText = "输入的序号不在晶格中！\r\n系统终止计算！\r\n";
const char* const ChargedCrystalText =
    "注意：晶体带净电荷，有限晶体的和含有净电荷的贡献，不是马德隆常数的近似！\r\n";

namespace {

const char* const SystemCaption = "系统提示";
const char* const StarLine = "**************************************\r\n";

// KindOf and ChargesOf try these in turn, so a kind or pattern left out here can never be read
// back from the form.
const TLatticeKind Kinds[] = {TLatticeKind::Simple, TLatticeKind::BodyCentred, TLatticeKind::FaceCentred};
const TChargePattern Patterns[] = {TChargePattern::Same, TChargePattern::Alternating};

TLatticeKind KindOf(const std::string& text)
{
    for (TLatticeKind kind : Kinds)
        if (text == KindText(kind))
            return kind;
    // Text that matches no kind throws rather than falling back to a default.
    throw EConvertError("'" + text + "' is not a valid lattice kind");
}

TChargePattern ChargesOf(const std::string& text)
{
    for (TChargePattern charges : Patterns)
        if (text == ChargesText(charges))
            return charges;
    throw EConvertError("'" + text + "' is not a valid charge pattern");
}

// Every command calls this after its text is built and just before Add, so a command that stops
// early leaves the old log in place.
void ClearIfAuto(TCommandContext& c)
{
    if (c.Setup.AutoClear)
        c.Log.Clear();
}

// What the block is: a finite sum of a charged one approximates no Madelung constant.
std::string NetChargeText(const TNetCharge& net)
{
    std::string text = "晶体净电荷Q(C):" + FloatToStr(net.Q) + "\r\n";
    if (net.Charged)
        text += ChargedCrystalText;
    return text;
}

// Gives an empty callback when there is no progress; otherwise each call forwards done and total
// to Step.
TRowProgress RowProgress(TProgress* progress)
{
    if (!progress)
        return nullptr;
    return [progress](long long done, long long total) { progress->Step(done, total); };
}

} // namespace

// Any value other than body- or face-centred reads as simple, the same fallback LatticeDescription
// uses.
const char* KindText(TLatticeKind kind)
{
    switch (kind) {
    case TLatticeKind::BodyCentred:
        return "体心晶格";
    case TLatticeKind::FaceCentred:
        return "面心晶格";
    default:
        return "简单晶格";
    }
}

const char* ChargesText(TChargePattern charges)
{
    return charges == TChargePattern::Alternating ? "正负交替电荷" : "同号电荷";
}

namespace Commands {

// Fills the form from the stored shape, then loops while the user confirms. Counts that do not
// convert bring the form back through ReadIntField, and a shape that CheckShape refuses shows its
// message and loops. Only an Ok shape is stored, and the function then returns. Closing the form
// any other way leaves the stored shape untouched.
void SetupLatticeShape(TCommandContext& c)
{
    if (!c.LatticeShape || !c.FrmLatticeShape)
        return;
    TForm& f = *c.FrmLatticeShape;
    const TLatticeShape& stored = *c.LatticeShape;
    f.SetText("EditNA", IntToStr(stored.NA));
    f.SetText("EditNB", IntToStr(stored.NB));
    f.SetText("EditNC", IntToStr(stored.NC));
    f.SetText("ComboKind", KindText(stored.Kind));
    f.SetText("ComboCharges", ChargesText(stored.Charges));
    // Read whole before anything is stored: a field that does not convert or a refused shape
    // stores nothing and brings the form back with what was typed.
    while (f.ShowModal() == mrYes) {
        // A fresh shape on each pass, so nothing from a refused attempt carries over.
        TLatticeShape shape;
        if (!ReadIntField(f, "EditNA", shape.NA) || !ReadIntField(f, "EditNB", shape.NB) ||
            !ReadIntField(f, "EditNC", shape.NC))
            continue;
        shape.Kind = KindOf(f.Text("ComboKind"));
        shape.Charges = ChargesOf(f.Text("ComboCharges"));
        switch (CheckShape(shape)) {
        case TShapeCheck::CellsNotPositive:
            c.MessageBox.Show(CellsNotPositiveText, SystemCaption, mbStop);
            break;
        case TShapeCheck::TooManyParticles:
            c.MessageBox.Show(TooManyParticlesText, SystemCaption, mbStop);
            break;
        case TShapeCheck::AlternatingFaceCentred:
            c.MessageBox.Show(AlternatingFaceCentredText, SystemCaption, mbStop);
            break;
        case TShapeCheck::Ok:
            *c.LatticeShape = shape;
            return;
        }
    }
}

// Asks for a particle index, computes its energy inside RunWork, and logs either its energies or
// the out-of-range message.
void CalcCellEnergy(TCommandContext& c)
{
    // Cancelling takes the default, 0, as the per-particle totals do.
    const std::int32_t index = StrToInt(c.InputBox.Ask("系统提示", "输入待计算的元胞序号：", "0"));
    TParticleEnergy e;
    if (!RunWork(c, "计算指定粒子的势能", [&](TProgress&) { e = CalcParticleEnergy(c.Nodes, index, c.Nodes.Epsr); }))
        return;
    // Any status but Ok goes through Refuse with the index-specific text, and the log still gets
    // the fixed out-of-range message.
    if (e.Status != TEnergyStatus::Ok)
        Refuse(c, IndexRefusalText(c.Nodes, index));
    const std::string text = e.Status != TEnergyStatus::Ok
                                 ? std::string(EnergyIndexOutsideText)
                                 : "\r\n当前计算元胞序号:" + IntToStr(index) + "\r\n"
                                   "电势能U(J):" + FloatToStr(e.U) + "\r\n"
                                   "引力势能Ug(J):" + FloatToStr(e.Ug) + "\r\n";
    ClearIfAuto(c);
    c.Log.Add(text);
}

// Sums over the whole lattice, reporting row progress. The log gets the particle count, both
// energy sums and the net-charge block.
void CalcTotalEnergy(TCommandContext& c)
{
    TTotalEnergy e;
    if (!RunWork(c, "计算晶体的总势能",
                 [&](TProgress& progress) { e = ::CalcTotalEnergy(c.Nodes, c.Nodes.Epsr, RowProgress(&progress)); }))
        return;
    // Without a lattice nothing is written, as the Madelung command does.
    if (e.Status == TEnergyStatus::NoLattice) {
        Refuse(c, NoLatticeText);
        return;
    }
    const std::string text = "晶体粒子数:" + IntToStr(e.Count) + "\r\n"
                             "晶体的电势能总和U(J):" + FloatToStr(e.U) + "\r\n"
                             "晶体的引力势能总和Ug(J):" + FloatToStr(e.Ug) + "\r\n" +
                             NetChargeText(NetCharge(c.Nodes));
    ClearIfAuto(c);
    c.Log.Add(text);
}

// Two refusals come first: no lattice goes through Refuse, and a lattice without alternating
// charges gets a stop box. Neither touches the log.
void CalcMadelung(TCommandContext& c)
{
    TMadelungResult m;
    if (!RunWork(c, "计算马德隆常数", [&](TProgress&) { m = ::CalcMadelung(c.Nodes); }))
        return;
    // Without a lattice nothing is written, as the pair commands do.
    if (m.Status == TMadelungStatus::NoLattice) {
        Refuse(c, NoLatticeText);
        return;
    }
    if (m.Status == TMadelungStatus::NotAlternating) {
        c.MessageBox.Show(NoMadelungText, SystemCaption, mbStop);
        return;
    }
    std::string text = "最近邻距离r0(m):" + FloatToStr(m.R0) + "\r\n"
                             "中心粒子序号:" + IntToStr(m.Centre) + "\r\n"
                             "有限晶体的马德隆和:" + FloatToStr(m.FiniteSum) + "\r\n"
                             "无限晶体的马德隆常数(Ewald):" + FloatToStr(m.Infinite) + "\r\n" +
                             NetChargeText(NetCharge(c.Nodes));
    // Only some lattices give an Evjen sum, so its line is added only when HasEvjen is set.
    if (m.HasEvjen)
        text += "Evjen方法的马德隆和:" + FloatToStr(m.EvjenSum) + "\r\n";
    ClearIfAuto(c);
    c.Log.Add(text);
}

// Checks the lattice up front, because the energy vector and the table are sized from CellCount
// before any sum is made.
void CalcAllEnergy(TCommandContext& c)
{
    if (c.Nodes.CellCount <= 0 || !c.Nodes.Cells) {
        Refuse(c, NoLatticeText);
        return;
    }
    // Made whole beside the lattice; the log and the table take it only once it is done.
    std::string text;
    TResultTable table;
    table.Kind = TResultKind::Energies;
    if (!RunWork(c, "计算所有粒子的势能", [&](TProgress& progress) {
            // Each particle's sum is the energy command's own, the particles shared out over the cores;
            // the listing, a tenth of the time, after them.
            const std::int32_t n = c.Nodes.CellCount;
            // The two stages split one progress range at 900 of 1000.
            TProgressStage summing(&progress, 0, 900, 1000), listing(&progress, 900, 1000, 1000);
            // Sized before the rows run, so each row writes only its own slot and no element is
            // added while they run.
            std::vector<TParticleEnergy> energies(static_cast<std::size_t>(n));
            ForEachRow(n, n, [&](std::int32_t i) { energies[i] = CalcParticleEnergy(c.Nodes, i, c.Nodes.Epsr); },
                       RowProgress(&summing));
            table.Rows.reserve(static_cast<std::size_t>(n));
            for (std::int32_t i = 0; i < n; ++i) {
                // Reports once per 1024 rows. For n = 5000 that is rows 0, 1024, 2048, 3072 and
                // 4096, then the final Step(n, n).
                if (i % 1024 == 0)
                    listing.Step(i, n);
                const TParticleEnergy& e = energies[i];
                text += StarLine;
                text += "当前计算元胞序号:" + IntToStr(i) + "\r\n"
                        "电势能U(J):" + FloatToStr(e.U) + "\r\n"
                        "引力势能Ug(J):" + FloatToStr(e.Ug) + "\r\n";
                const TUnitCell& p = c.Nodes.Cells[i];
                // Row: index, name, position, charge, then U and Ug followed by two zero columns.
                table.Rows.push_back({i, p.Name, p.X, p.Y, p.Z, p.Q, {e.U, e.Ug, 0, 0}});
            }
            listing.Step(n, n);
        }))
        return;
    // The log and the table change only after RunWork succeeds, so a stopped run keeps the
    // previous table. The table is moved in only when the context has one.
    ClearIfAuto(c);
    c.Log.Add(text);
    if (c.Table)
        *c.Table = std::move(table);
}

// Computes the Madelung sums for growing blocks from the crystal cell and the stored shape (a
// default shape when none is stored), not from the built lattice. It logs them as a tab-separated
// table and returns the points. A stopped run or a refusal returns an empty vector.
std::vector<TMadelungPoint> MadelungSeries(TCommandContext& c)
{
    const TLatticeShape shape = c.LatticeShape ? *c.LatticeShape : TLatticeShape();
    TMadelungSeries series;
    if (!RunWork(c, "计算马德隆和的收敛",
                 [&](TProgress& progress) { series = CalcMadelungSeries(c.CrystalCell, shape, &progress); }))
        return {};
    if (series.Status == TMadelungStatus::NotAlternating) {
        c.MessageBox.Show(NoMadelungText, SystemCaption, mbStop);
        return {};
    }
    std::string text = std::string("马德隆和的收敛(") + KindText(shape.Kind) + "，每边n个晶胞):\r\n"
                       "n\t粒子数\t有限晶体的马德隆和\tEvjen方法的马德隆和\t无限晶体的马德隆常数(Ewald)\r\n";
    for (const TMadelungPoint& p : series.Points)
        text += IntToStr(p.Cells) + "\t" + IntToStr(p.Particles) + "\t" + FloatToStr(p.FiniteSum) + "\t" +
                (p.HasEvjen ? FloatToStr(p.EvjenSum) : std::string()) + "\t" + FloatToStr(p.Infinite) + "\r\n";
    ClearIfAuto(c);
    c.Log.Add(text);
    return series.Points;
}

} // namespace Commands
