// The log's figures on the real editor (offscreen), each beside its floor.
// Usage: kalvoria-gui-bench append|memory|save|open|listing|scroll|frame|background
// Prints "RESULT name ours floor unit" lines.
#include "app/UCrystalView.h"
#include "commands/UCommands.h"
#include "cli/UCliMain.h"
#include "qt/UFonts.h"
#include "qt/ULogView.h"
#include "qt/UQtBackground.h"
#include "qt/UQtResultLines.h"
#include "text/URecordFile.h"

#include <QApplication>
#include <QMainWindow>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <random>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

// One report as the lattice command writes it plus a total: about 800 characters.
std::string Report()
{
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(TUnitCell());
    T3DValueNum v;
    v.Set(-1729655147.93098, -1729655147.93098, -1729655147.93098, 2995850595.78952);
    return nodes.CellsText() + v.FqTotalText();
}

std::string Reports(std::size_t count)
{
    const std::string one = Report() + "\r\n";
    std::string all;
    all.reserve(one.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        all += one;
    return all;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds of work(), repeated, after setup() each time; the median.
double TimeMs(int repeats, const std::function<void()>& setup, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        setup();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        work();
        QApplication::processEvents(); // the layout and paint that the work caused
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return Median(times);
}

long RssKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void Result(const char* name, double ours, double floor, const char* unit)
{
    std::printf("RESULT %s %.3f %.3f %s\n", name, ours, floor, unit);
    std::fflush(stdout);
}


} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    TLogView edit;
    edit.setFont(ProgramFont());
    edit.resize(900, 600);
    edit.show();
    TEditLines lines(&edit);
    const std::string report = Report();
    QTemporaryDir dir;
    // kalvoria-cli in this process, its log written to a file as it writes it to standard output.
    const auto cli = [&](std::vector<std::string> args) {
        std::ofstream out(dir.filePath(QStringLiteral("cli.txt")).toStdString(), std::ios::binary);
        std::ostringstream err;
        RunCli(args, out, err);
    };

    if (mode == "append") {
        // One report on a log of a million lines against the same on an empty log.
        const std::string big = Reports(1000000 / 28);
        TLogView emptyEdit;
        emptyEdit.setFont(ProgramFont());
        emptyEdit.resize(900, 600);
        emptyEdit.show();
        TEditLines emptyLines(&emptyEdit);
        lines.SetText(big);
        std::vector<double> full, empty;
        for (int i = 0; i < 100; ++i) {
            full.push_back(TimeMs(1, [] {}, [&] { lines.Add(report); edit.viewport()->repaint(); }));
            empty.push_back(TimeMs(1, [&] { emptyLines.Clear(); }, [&] { emptyLines.Add(report); emptyEdit.viewport()->repaint(); }));
        }
        std::fprintf(stderr, "lines in the log: %zu\n", edit.Log().LineCount());
        Result("append_on_1000000_lines", Median(full), Median(empty), "ms");
    } else if (mode == "memory") {
        // Each report is one command; the event loop runs between commands. Against the log's
        // text in UTF-8.
        QApplication::processEvents();
        const long before = RssKb();
        for (int i = 0; i < 20000; ++i) {
            lines.Add(report);
            QApplication::processEvents();
        }
        QApplication::processEvents();
        const double grown = (RssKb() - before) / 1024.0;
        Result("memory_20000_reports", grown, lines.Text().size() / 1048576.0, "MB");
    } else if (mode == "save") {
        const std::string target = dir.filePath(QStringLiteral("log.txt")).toStdString();
        const QString floorTarget = dir.filePath(QStringLiteral("floor.txt"));
        lines.SetText(Reports(50u * 1000 * 1000 / (report.size() + 2)));
        const double ours = TimeMs(7, [] {}, [&] { lines.SaveToFile(target); });
        // The same text written as it is held (UTF-8), with no encoding at all.
        const double floor = TimeMs(7, [] {}, [&] {
            QFile f(floorTarget);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(edit.Log().Bytes().data(), static_cast<qint64>(edit.Log().Size()));
        });
        Result("save_50MB", ours, floor, "ms");
    } else if (mode == "open") {
        const std::string path = dir.filePath(QStringLiteral("record.txt")).toStdString();
        WriteFileAtomic(path, EncodeRecord(Reports(50u * 1000 * 1000 / (report.size() + 2))));
        const double ours = TimeMs(3, [&] { lines.Clear(); }, [&] { lines.LoadFromFile(path); edit.viewport()->repaint(); });
        const double floor = TimeMs(3, [] {}, [&] { cli({"open", path}); });
        Result("open_50MB", ours, floor, "ms");
    } else if (mode == "listing") {
        TSetupOptions setup;
        TUnitCell cell;
        TCrystalNodes nodes;
        double epsr = 1;
        TScriptedInputBox inputBox;
        TScriptedMessageBox messageBox;
        TScriptedForm f1, f2, f3;
        TCommandContext c{setup, cell, nodes, epsr, lines, inputBox, messageBox, f1, f2, f3};
        nodes.BuildCubicLattice(cell);
        nodes.InitFqTemp(TCrystalNodes::MaxTempCount);
        const double ours = TimeMs(3, [&] { lines.Clear(); }, [&] { Commands::ShowSepFq(c); edit.viewport()->repaint(); });
        const double floor = TimeMs(3, [] {}, [&] { cli({"size-fq", "100000", "list-fq"}); });
        Result("listing_100000_entries", ours, floor, "ms");
    } else if (mode == "scroll") {
        // A log of a million lines: a page down, and a jump to the middle by the scroll bar, each to painted.
        lines.SetText(Reports(1000000 / 28));
        edit.setFocus();
        QApplication::processEvents();
        std::vector<double> pages, jumps;
        QScrollBar* bar = edit.verticalScrollBar();
        for (int i = 0; i < 21; ++i) {
            pages.push_back(TimeMs(1, [] {}, [&] {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
                QApplication::sendEvent(&edit, &key);
                edit.viewport()->repaint();
            }));
            jumps.push_back(TimeMs(1, [&] { bar->setValue(i % 2 ? 0 : bar->maximum()); edit.viewport()->repaint(); }, [&] {
                bar->setValue(bar->maximum() / 2 + i);
                edit.viewport()->repaint();
            }));
        }
        std::fprintf(stderr, "lines in the log: %zu\n", edit.Log().LineCount());
        Result("page_down_1000000_lines", Median(pages), 16, "ms");
        Result("jump_to_middle_1000000_lines", Median(jumps), 16, "ms");
    } else if (mode == "frame") {
        // The crystal view turned by a drag with 97336 particles of alternating charge, each
        // with the arrow of its total: the median of 21 frames, against the 16 ms of 60 frames a second.
        TCrystalNodes nodes;
        TLatticeShape shape;
        shape.NA = shape.NB = shape.NC = 45;
        shape.Charges = TChargePattern::Alternating;
        nodes.BuildLattice(TUnitCell(), shape);
        TCrystalView view;
        view.resize(600, 600);
        view.ShowCell(CellBoxOf(nodes, TUnitCell()));
        TComputedForces forces;
        forces.Scope = TForceScope::AllTotals;
        std::mt19937 random(15);
        std::normal_distribution<double> component(0, 1);
        for (std::int32_t i = 0; i < nodes.CellCount; ++i) {
            T3DNum f;
            f.Set(component(random), component(random), component(random));
            forces.OnEach.push_back(f);
        }
        view.ForcesComputed(forces);
        view.ShowCell(CellBoxOf(nodes, TUnitCell()));
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        std::vector<double> frames;
        QPointF at(300, 300);
        const auto mouse = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(&view, &event);
        };
        mouse(QEvent::MouseButtonPress, Qt::LeftButton);
        for (int n = 0; n < 21; ++n) {
            at += QPointF(7, 2);
            mouse(QEvent::MouseMove, Qt::LeftButton);
            QElapsedTimer timer;
            timer.start();
            QPainter painter(&image);
            view.render(&painter);
            painter.end();
            frames.push_back(timer.nsecsElapsed() / 1e6);
        }
        mouse(QEvent::MouseButtonRelease, Qt::NoButton);
        if (std::getenv("KALVORIA_FRAME_PARTS")) {
            QElapsedTimer timer;
            timer.start();
            for (int n = 0; n < 5; ++n)
                view.Picture();
            std::fprintf(stderr, "picture alone %.3f ms\n", timer.nsecsElapsed() / 5e6);
        }
        std::sort(frames.begin(), frames.end());
        Result("crystal_view_frame_97336_particles", frames[frames.size() / 2], 16, "ms");
    } else if (mode == "background") {
        // The all-particle electric totals of a 20×20×20 rock-salt block (9261 ions) and their
        // report into the log: through the window's background service (a thread of its own while
        // the window's event loop runs) against the same command in place on the interface
        // thread; medians of 11 runs, alternating.
        QMainWindow window;
        auto* view = new TLogView;
        window.setCentralWidget(view);
        window.resize(928, 479);
        TEditLines log(view);
        TQtBackground background(&window, view, nullptr);
        TSetupOptions setup;
        TUnitCell cell;
        cell.A = cell.B = cell.C = 2.82e-10;
        cell.Q = 1.6e-19;
        TCrystalNodes nodes;
        TLatticeShape shape;
        shape.NA = shape.NB = shape.NC = 20;
        shape.Charges = TChargePattern::Alternating;
        nodes.BuildLattice(cell, shape);
        nodes.InitFqTemp(nodes.CellCount);
        double epsr = 1;
        TScriptedInputBox inputBox;
        TScriptedMessageBox messageBox;
        TScriptedForm f1, f2, f3;
        TCommandContext c{setup, cell, nodes, epsr, log, inputBox, messageBox, f1, f2, f3};
        std::vector<double> beside, inPlace;
        std::string besideText, inPlaceText;
        for (int i = 0; i < 11; ++i) {
            c.Background = &background;
            beside.push_back(TimeMs(1, [] {}, [&] { Commands::CalcTotalAllFq(c); view->viewport()->repaint(); }));
            besideText = log.Text();
            c.Background = nullptr;
            inPlace.push_back(TimeMs(1, [] {}, [&] { Commands::CalcTotalAllFq(c); view->viewport()->repaint(); }));
            inPlaceText = log.Text();
        }
        if (besideText != inPlaceText) {
            std::fprintf(stderr, "the two roads wrote different logs\n");
            return 1;
        }
        Result("all_fq_9261_beside_the_window", Median(beside), Median(inPlace), "ms");
    } else {
        std::fprintf(stderr, "usage: %s append|memory|save|open|listing|scroll|frame|background\n", argv[0]);
        return 2;
    }
    return 0;
}
