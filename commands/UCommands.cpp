#include "commands/UCommands.h"

#include "commands/UFormFields.h"
#include "lattice/ULatticeUndo.h"
#include "text/UNumText.h"
#include "text/URecordFile.h"

#include <optional>
#include <utility>

const char* const SizeTooSmallText = "设置的暂存量的数组大小过小，请重新输入！";
const char* const SizeTooLargeText = "设置的暂存量的数组大小过大，请重新输入！";
const char* const NoLatticeText = "晶格中还没有粒子，请先建立晶格（计算指定元胞的立方体单晶格位置数据）！";

std::string IndexRefusalText(const TCrystalNodes& nodes, std::int32_t index)
{
    if (nodes.CellCount <= 0)
        return NoLatticeText;
    return "元胞序号" + IntToStr(index) + "不在晶格中，晶格的粒子序号是0到" + IntToStr(nodes.CellCount - 1) + "！";
}

void Refuse(TCommandContext& c, std::string reason)
{
    // The notices in the log end with a line break; a reason is one line.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
        reason.pop_back();
    if (c.Refusals)
        c.Refusals->push_back(std::move(reason));
}

namespace {

const char* const SystemCaption = "系统提示";

// The progress of work run without a background service: to the context's own, if any.
class TForwardProgress : public TProgress {
public:
    explicit TForwardProgress(TProgress* to) : FTo(to) {}
    void Step(long long done, long long total) override
    {
        if (FTo)
            FTo->Step(done, total);
    }

private:
    TProgress* FTo;
};

// The long part of a command that changes the lattice, run through the background service with
// what it touches kept aside: stopped, it leaves the lattice as it was and gives no report.
std::optional<std::string> ComputeOnLattice(TCommandContext& c, const char* what,
                                            const std::function<std::string(TProgress&)>& compute,
                                            bool buildsLattice = false)
{
    std::string text;
    const bool done = RunWork(c, what, [&](TProgress& progress) {
        TLatticeUndo undo(c.Nodes, buildsLattice);
        text = compute(progress);
        undo.Keep();
    });
    if (!done)
        return std::nullopt;
    return text;
}

void ClearIfAuto(TCommandContext& c)
{
    if (c.Setup.AutoClear)
        c.Log.Clear();
}

// Builds the report first (any input box included), then clears and appends.
template <typename Build>
void Report(TCommandContext& c, Build build)
{
    const std::string text = build();
    ClearIfAuto(c);
    c.Log.Add(text);
}

template <typename Init>
void SizeScratchArray(TCommandContext& c, const char* prompt, Init init)
{
    const std::string answer = c.InputBox.Ask("输入框", prompt, IntToStr(c.Nodes.CellCount));
    const std::int32_t n = StrToInt(answer);
    if (n <= 0)
        c.MessageBox.Show(SizeTooSmallText, SystemCaption, mbStop);
    else if (n > TCrystalNodes::MaxTempCount)
        c.MessageBox.Show(SizeTooLargeText, SystemCaption, mbStop);
    else
        init(n);
}

// Both pair commands write nothing for an index that names no particle.
bool RefusedIndex(TCommandContext& c, std::int32_t index)
{
    if (index >= 0 && index < c.Nodes.CellCount)
        return false;
    Refuse(c, IndexRefusalText(c.Nodes, index));
    return true;
}

// Why a per-particle total has none: no such particle, or too few scratch entries.
void RefuseTotal(TCommandContext& c, const TCellTotal& total)
{
    if (total.Status == TCellTotal::Done)
        return;
    if (total.ParticleCount > 0 && total.ScratchCount < total.ParticleCount && total.Status == TCellTotal::Failed)
        Refuse(c, ScratchShortText(total.ScratchCount, total.ParticleCount));
    else
        Refuse(c, IndexRefusalText(c.Nodes, total.Index));
}

void AddPairHeading(TCommandContext& c, std::int32_t index1, std::int32_t index2)
{
    c.Log.Add("计算的单元序号1：" + IntToStr(index1));
    c.Log.Add("计算的单元序号2：" + IntToStr(index2));
}

void Tell(const TCommandContext& c, const TComputedForces& forces)
{
    if (c.ForceObserver)
        c.ForceObserver->ForcesComputed(forces);
}

void TellPair(const TCommandContext& c, TForceFamily family, std::int32_t index1, std::int32_t index2,
              const T3DNum& force)
{
    TComputedForces forces;
    forces.Family = family;
    forces.Scope = TForceScope::Pair;
    forces.Index1 = index1;
    forces.Index2 = index2;
    forces.Net = force;
    Tell(c, forces);
}

// The per-particle totals ask for the particle; cancelling takes the default, 0.
std::int32_t AskCellIndex(TCommandContext& c)
{
    return StrToInt(c.InputBox.Ask("系统提示", "输入待计算的元胞序号：", "0"));
}

void TellCellTotal(const TCommandContext& c, TForceFamily family, const TCellTotal& total)
{
    if (!c.ForceObserver || total.Status != TCellTotal::Done)
        return;
    TComputedForces forces;
    forces.Family = family;
    forces.Scope = TForceScope::ParticleTotal;
    forces.Index1 = total.Index;
    forces.Net = total.Sum;
    forces.FromEach.assign(total.Entries, total.Entries + total.EntryCount);
    Tell(c, forces);
}

void RefuseAllTotals(TCommandContext& c, bool scratchShort, std::int32_t scratchCount)
{
    if (c.Nodes.CellCount <= 0)
        Refuse(c, NoLatticeText);
    else if (scratchShort)
        Refuse(c, ScratchShortText(scratchCount, c.Nodes.CellCount));
    else
        Refuse(c, "内存不足，不能计算所有粒子的合力！");
}

void TellAllTotals(const TCommandContext& c, TForceFamily family)
{
    const bool electric = family == TForceFamily::Electric;
    const T3DValueNum* totals = electric ? c.Nodes.FqAll.get() : c.Nodes.FgAll.get();
    const std::int32_t count = electric ? c.Nodes.FqAllCount : c.Nodes.FgAllCount;
    TComputedForces forces;
    forces.Family = family;
    forces.Scope = TForceScope::AllTotals;
    forces.OnEach.assign(totals, totals + count);
    Tell(c, forces);
}

void KeepForceTable(const TCommandContext& c, bool electric)
{
    if (c.Table)
        *c.Table = electric ? ForceTable(c.Nodes, c.Nodes.FqAll.get(), c.Nodes.FqAllCount)
                            : ForceTable(c.Nodes, c.Nodes.FgAll.get(), c.Nodes.FgAllCount);
}

// Shows EditEpsr again however the dialog closes.
struct ShowEpsrAgain {
    TForm& Form;
    ~ShowEpsrAgain() { Form.SetEditVisible("EditEpsr", true); }
};

} // namespace

namespace Commands {

void Count(TCommandContext& c)
{
    TForm& f = c.FrmSetupCrystal;
    TUnitCell& cell = c.CrystalCell;
    f.SetText("EditName", cell.Name);
    f.SetText("EditA", FloatToStr(cell.A));
    f.SetText("EditB", FloatToStr(cell.B));
    f.SetText("EditC", FloatToStr(cell.C));
    f.SetText("EditM", FloatToStr(cell.M));
    f.SetText("EditQ", FloatToStr(cell.Q));
    // Stored only when every field converts: a bad one brings the form back as it was typed.
    while (f.ShowModal() == mrYes) {
        TUnitCell typed = cell;
        typed.Name = f.Text("EditName");
        if (ReadFloatField(f, "EditA", typed.A) && ReadFloatField(f, "EditB", typed.B) &&
            ReadFloatField(f, "EditC", typed.C) && ReadFloatField(f, "EditM", typed.M) &&
            ReadFloatField(f, "EditQ", typed.Q)) {
            cell = typed;
            return;
        }
    }
}

void CalcSingleCrystalPosition(TCommandContext& c)
{
    std::int32_t built = 0;
    const std::optional<std::string> text = ComputeOnLattice(
        c, "生成晶格并列出粒子",
        [&](TProgress& progress) {
            built = c.Nodes.BuildLattice(c.CrystalCell, c.LatticeShape ? *c.LatticeShape : TLatticeShape());
            return c.Nodes.CellsText(&progress);
        },
        true);
    if (!text)
        return;
    ClearIfAuto(c);
    if (built < 0)
        Refuse(c, "晶格没有建立（内存不足），列出的是原来的晶格！");
    c.Log.Add(*text);
}

void CalcG(TCommandContext& c)
{
    // Cleared before the dialog: cancelling it still leaves an empty log.
    ClearIfAuto(c);
    CalcProbeForces(c.CrystalCell, &c.Log, c.FrmSetItem);
}

void CalcFq(TCommandContext& c)
{
    TForm& f = c.FrmSet2CellIndex;
    if (f.ShowModal() != mrYes)
        return;
    const std::int32_t index1 = StrToInt(f.Text("EditIndex1"));
    const std::int32_t index2 = StrToInt(f.Text("EditIndex2"));
    c.Epsr = StrToFloat(f.Text("EditEpsr"));
    if (RefusedIndex(c, index1) || RefusedIndex(c, index2))
        return;
    const T3DValueNum result = c.Nodes.CalcPairFq(index1, index2, c.Epsr);
    ClearIfAuto(c);
    AddPairHeading(c, index1, index2);
    c.Log.Add(result.FqTotalText());
    TellPair(c, TForceFamily::Electric, index1, index2, result);
}

void CalcFg(TCommandContext& c)
{
    TForm& f = c.FrmSet2CellIndex;
    int result;
    {
        // Gravity needs no permittivity.
        f.SetEditVisible("EditEpsr", false);
        ShowEpsrAgain guard{f};
        result = f.ShowModal();
    }
    if (result != mrYes)
        return;
    const std::int32_t index1 = StrToInt(f.Text("EditIndex1"));
    const std::int32_t index2 = StrToInt(f.Text("EditIndex2"));
    if (RefusedIndex(c, index1) || RefusedIndex(c, index2))
        return;
    const T3DValueNum force = c.Nodes.CalcPairFg(index1, index2);
    ClearIfAuto(c);
    AddPairHeading(c, index1, index2);
    c.Log.Add(force.FgTotalText());
    TellPair(c, TForceFamily::Gravity, index1, index2, force);
}

void InitFqCount(TCommandContext& c)
{
    SizeScratchArray(c, "请输入暂存电磁力数组的大小，可以用默认值:", [&](std::int32_t n) { c.Nodes.InitFqTemp(n); });
}

void InitTempGravCount(TCommandContext& c)
{
    SizeScratchArray(c, "请输入暂存引力数组的大小，可以用默认值:", [&](std::int32_t n) { c.Nodes.InitFgTemp(n); });
}

void Single2TotalFq(TCommandContext& c)
{
    const std::int32_t index = AskCellIndex(c);
    TCellTotal total;
    std::optional<std::string> text = ComputeOnLattice(c, "计算指定粒子受到的电磁力合力", [&](TProgress&) {
        total = c.Nodes.CellTotalFq(index);
        return CellTotalFqText(total);
    });
    if (!text)
        return;
    Report(c, [&] { return std::move(*text); });
    RefuseTotal(c, total);
    TellCellTotal(c, TForceFamily::Electric, total);
}

void CalcTotalAllFq(TCommandContext& c)
{
    // A failed computation is reported as such, not as a listing of forces never computed.
    bool computed = false;
    std::optional<std::string> text = ComputeOnLattice(c, "计算所有粒子的电磁力合力", [&](TProgress& progress) {
        // The forces, then their listing: nine tenths and one tenth of the time.
        TProgressStage summing(&progress, 0, 900, 1000), listing(&progress, 900, 1000, 1000);
        computed = c.Nodes.CalcAllFq(&summing) >= 0;
        return computed ? c.Nodes.AllFqText(&listing) : c.Nodes.AllFqFailedText();
    });
    if (!text)
        return;
    Report(c, [&] { return std::move(*text); });
    if (computed) {
        TellAllTotals(c, TForceFamily::Electric);
        KeepForceTable(c, true);
    } else
        RefuseAllTotals(c, c.Nodes.FqScratchShort(), c.Nodes.FqTempCount);
}

// The scratch listings: up to 100000 entries, hundreds of megabytes of text. The progress covers
// the whole command: making the text (about a tenth of the time in the window), then putting
// it into the log; it reaches its end only when the listing is in the log.
// With a background service the listing is all its work: the log takes the text at once.
template <typename List>
void ReportListing(TCommandContext& c, const char* what, std::int32_t entries, List list)
{
    const long long total = entries;
    const long long made = c.Background ? total : total / 10;
    std::string text;
    const bool done = RunWork(c, what, [&](TProgress& progress) {
        TProgressStage making(&progress, 0, made, total);
        text = list(&making);
    });
    if (!done)
        return;
    ClearIfAuto(c);
    if (!c.Progress) {
        c.Log.Add(text);
        return;
    }
    TProgressStage adding(c.Progress, made, total, total);
    c.Log.Add(text, adding);
}

void ShowSepFq(TCommandContext& c)
{
    ReportListing(c, "列出电磁力暂存数组", c.Nodes.FqTempCount,
                  [&](TProgress* progress) { return c.Nodes.FqTempText(progress); });
}

void TotalFg(TCommandContext& c)
{
    const std::int32_t index = AskCellIndex(c);
    TCellTotal total;
    std::optional<std::string> text = ComputeOnLattice(c, "计算指定粒子受到的引力合力", [&](TProgress&) {
        total = c.Nodes.CellTotalFg(index);
        return CellTotalFgText(total);
    });
    if (!text)
        return;
    Report(c, [&] { return std::move(*text); });
    RefuseTotal(c, total);
    TellCellTotal(c, TForceFamily::Gravity, total);
}

void ToTalAllFg(TCommandContext& c)
{
    bool computed = false;
    std::optional<std::string> text = ComputeOnLattice(c, "计算所有粒子的引力合力", [&](TProgress& progress) {
        // The forces, then their listing: nine tenths and one tenth of the time.
        TProgressStage summing(&progress, 0, 900, 1000), listing(&progress, 900, 1000, 1000);
        computed = c.Nodes.CalcAllFg(&summing) >= 0;
        return computed ? c.Nodes.AllFgText(&listing) : c.Nodes.AllFgFailedText();
    });
    if (!text)
        return;
    Report(c, [&] { return std::move(*text); });
    // An empty lattice gives an empty listing, no totals.
    if (computed && c.Nodes.CellCount > 0) {
        TellAllTotals(c, TForceFamily::Gravity);
        KeepForceTable(c, false);
    } else
        RefuseAllTotals(c, c.Nodes.FgScratchShort(), c.Nodes.FgTempCount);
}

void ShowAllTempFg(TCommandContext& c)
{
    ReportListing(c, "列出引力暂存数组", c.Nodes.FgTempCount,
                  [&](TProgress* progress) { return c.Nodes.FgTempText(progress); });
}

void New(TCommandContext& c)
{
    c.Log.Clear();
}

void Open(TCommandContext& c, const std::string& path)
{
    // Read and decoded beside the window; the log takes the text only when it is all there.
    std::string text;
    if (!RunWork(c, "打开记录文件", [&](TProgress& progress) {
            const std::string bytes = ReadRecordFile(path);
            progress.Step(1, 2);
            text = DecodeRecord(bytes);
            progress.Step(2, 2);
        }))
        return;
    c.Log.SetText(text);
}

void Save(TCommandContext& c, const std::string& path)
{
    // Stopped part-way, the old file stays as it was.
    RunWork(c, "保存记录文件", [&](TProgress& progress) { c.Log.SaveToFile(path, &progress); });
}

} // namespace Commands

bool RunWork(TCommandContext& c, const std::string& what, const std::function<void(TProgress&)>& work)
{
    if (c.Background)
        return c.Background->Run(what, work);
    TForwardProgress progress(c.Progress);
    try {
        work(progress);
    } catch (const EWorkCancelled&) {
        return false;
    }
    return true;
}

void ShowProbeParams(double x, double y, double z, double m, double q, TLines* log)
{
    if (!log)
        return;
    log->Add("X轴坐标X（米）：" + FloatToStr(x) + "\r\n"
             "Y轴坐标Y（米）：" + FloatToStr(y) + "\r\n"
             "Z轴坐标Z（米）：" + FloatToStr(z) + "\r\n"
             "质量m（kg）：" + FloatToStr(m) + "\r\n"
             "电量q（C）：" + FloatToStr(q) + "\r\n");
}

void CalcProbeForces(const TUnitCell& cell, TLines* log, TForm& frmSetItem)
{
    if (!log)
        return;
    // The probe starts from the same values every run.
    double x = 1e-8, y = 1e-8, z = 1e-8, m = 1e-8, q = 1e-8, epsr = 1;
    frmSetItem.SetText("EditX", FloatToStr(x));
    frmSetItem.SetText("EditY", FloatToStr(y));
    frmSetItem.SetText("EditZ", FloatToStr(z));
    frmSetItem.SetText("EditM", FloatToStr(m));
    frmSetItem.SetText("EditQ", FloatToStr(q));
    frmSetItem.SetText("EditEpsr", FloatToStr(epsr));
    if (frmSetItem.ShowModal() != mrYes)
        return;
    x = StrToFloat(frmSetItem.Text("EditX"));
    y = StrToFloat(frmSetItem.Text("EditY"));
    z = StrToFloat(frmSetItem.Text("EditZ"));
    m = StrToFloat(frmSetItem.Text("EditM"));
    q = StrToFloat(frmSetItem.Text("EditQ"));
    epsr = StrToFloat(frmSetItem.Text("EditEpsr"));

    const double fg = cell.CalcPointFg(x, y, z, m);
    ShowProbeParams(x, y, z, m, q, log);
    log->Add("万有引力q1（N):" + FloatToStr(fg));
    const double r = cell.DistanceTo(x, y, z);
    const double e = cell.CalcPointE(epsr, r);
    const double fq = cell.CalcPointFq(q, e);
    log->Add("电磁引力qc1（N):" + FloatToStr(fq));
}
