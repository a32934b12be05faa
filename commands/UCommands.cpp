#include "commands/UCommands.h"

#include "platform/UNumText.h"

const char* const SizeTooSmallText = "设置的暂存量的数组大小过小，请重新输入！";
const char* const SizeTooLargeText = "设置的暂存量的数组大小过大，请重新输入！";

namespace {

const char* const SystemCaption = "系统提示";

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

// Both pair commands stop silently on an index that names no particle.
bool IndexInLattice(const TCommandContext& c, std::int32_t index)
{
    return index >= 0 && index < c.Nodes.CellCount;
}

void AddPairHeading(TCommandContext& c, std::int32_t index1, std::int32_t index2)
{
    c.Log.Add("计算的单元序号1：" + IntToStr(index1));
    c.Log.Add("计算的单元序号2：" + IntToStr(index2));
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
    if (f.ShowModal() != mrYes)
        return;
    // Stored field by field: a bad field leaves the ones before it stored.
    cell.Name = f.Text("EditName");
    cell.A = StrToFloat(f.Text("EditA"));
    cell.B = StrToFloat(f.Text("EditB"));
    cell.C = StrToFloat(f.Text("EditC"));
    cell.M = StrToFloat(f.Text("EditM"));
    cell.Q = StrToFloat(f.Text("EditQ"));
}

void CalcSingleCrystalPosition(TCommandContext& c)
{
    ClearIfAuto(c);
    c.Nodes.BuildCubicLattice(c.CrystalCell);
    c.Log.Add(c.Nodes.CellsText());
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
    if (!IndexInLattice(c, index1) || !IndexInLattice(c, index2))
        return;
    const T3DValueNum result = c.Nodes.CalcPairFq(index1, index2, c.Epsr);
    ClearIfAuto(c);
    AddPairHeading(c, index1, index2);
    c.Log.Add(result.FqTotalText());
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
    if (!IndexInLattice(c, index1) || !IndexInLattice(c, index2))
        return;
    const T3DValueNum force = c.Nodes.CalcPairFg(index1, index2);
    ClearIfAuto(c);
    AddPairHeading(c, index1, index2);
    c.Log.Add(force.FgTotalText());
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
    Report(c, [&] {
        c.Nodes.InputBox = &c.InputBox;
        return c.Nodes.CellTotalFqText();
    });
}

void CalcTotalAllFq(TCommandContext& c)
{
    // A failed computation is reported as such, not as a listing of forces never computed.
    Report(c, [&] { return c.Nodes.CalcAllFq() < 0 ? std::string(FqFailedText) : c.Nodes.AllFqText(); });
}

void ShowSepFq(TCommandContext& c)
{
    Report(c, [&] { return c.Nodes.FqTempText(); });
}

void TotalFg(TCommandContext& c)
{
    Report(c, [&] {
        c.Nodes.InputBox = &c.InputBox;
        return c.Nodes.CellTotalFgText();
    });
}

void ToTalAllFg(TCommandContext& c)
{
    Report(c, [&] { return c.Nodes.CalcAllFg() < 0 ? std::string(FgFailedText) : c.Nodes.AllFgText(); });
}

void ShowAllTempFg(TCommandContext& c)
{
    Report(c, [&] { return c.Nodes.FgTempText(); });
}

void New(TCommandContext& c)
{
    c.Log.Clear();
}

void Open(TCommandContext& c, const std::string& path)
{
    c.Log.LoadFromFile(path);
}

void Save(TCommandContext& c, const std::string& path)
{
    c.Log.SaveToFile(path);
}

} // namespace Commands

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
