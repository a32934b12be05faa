// The crystal view beside the log: its dock, its pictures after each kind of command, turning and export.

#include "UiTestFixture.h"

#include "app/UCrystalView.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QMenu>
#include "qt/ULogView.h"
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <QToolBar>

// Declared ahead so that Step can name it; Step takes the test by reference, so the class body is
// not needed yet.
class TestCrystalView;
// Runs one command through the menu with its dialog answered.
using Step = std::function<void(TestCrystalView&)>;
// Registering Step as a metatype lets a data row hold a whole command, which QFETCH then pulls out
// as a callable.
Q_DECLARE_METATYPE(Step)
using CellValue = double TUnitCell::*;
// CellValue points at one double member of TUnitCell, so a data row can choose which cell value
// the test scales without writing a separate test for each.
Q_DECLARE_METATYPE(CellValue)

namespace {

TCrystalView* view()
{
    // Every test reads the one view owned by the main form, so state left by one test shows up in
    // the next unless the fixture resets it.
    return FrmMain->CrystalView;
}

// The background alone, as a view with nothing drawn would look.
QImage blankLike(const QImage& image)
{
    // Same size and format as the image, so a later != against it differs only where pixels differ
    // from plain white.
    QImage blank(image.size(), image.format());
    blank.fill(Qt::white);
    return blank;
}

// What the picture says of the last forces: their family, the particles the arrows start on, how
// many are bold (the forces reported) and thin (their parts), and for a pair the particle that
// exerts the force, with whether the arrow points away from it or towards it.
QString Forces(const TCrystalPicture& p)
{
    // A lattice with no forces computed gives "none", which is what the picture must show right
    // after it is built.
    if (p.Arrows.empty())
        return QStringLiteral("none");
    // One family gives its name and more than one gives "mixed", so a picture that kept old arrows
    // beside new ones would not match.
    QSet<TForceFamily> families;
    QList<int> on;
    int bold = 0, thin = 0;
    for (const TPictureArrow& a : p.Arrows) {
        families.insert(a.Family);
        // Each starting particle is listed once and then sorted, so a total on particle 0 (one
        // bold arrow and seven thin ones, all starting on 0) reads "on 0" whatever order the
        // arrows come in.
        if (!on.contains(a.Particle))
            on.append(a.Particle);
        // The ternary picks which counter to increment, so each arrow is counted exactly once as
        // bold or thin.
        ++(a.Bold ? bold : thin);
    }
    std::sort(on.begin(), on.end());
    QStringList numbers;
    for (int n : on)
        numbers << QString::number(n);
    QString text = QStringLiteral("%1 on %2, %3 bold, %4 thin")
                       .arg(families.size() == 1 ? QString::fromStdString(ForceFamilyName(*families.begin()))
                                                 : QStringLiteral("mixed"))
                       .arg(numbers.join(' '))
                       .arg(bold)
                       .arg(thin);
    // A highlighted particle is taken as the one exerting the force, and each one found adds a
    // direction phrase.
    for (const TPictureParticle& source : p.Particles) {
        if (!source.Highlighted)
            continue;
        // Only the first arrow is tested, which is enough for a pair, where the picture holds a
        // single arrow.
        const TPictureArrow& a = p.Arrows.front();
        // Dot product of the arrow's direction with the vector from the source to the arrow's
        // start: source (0,0), arrow from (1,0) to (2,0) gives 1*1 = 1 > 0, "away from"; an arrow
        // ending at (0.5,0) gives -0.5*1 < 0, "towards".
        const double along = (a.To.X - a.From.X) * (a.From.X - source.At.X) + (a.To.Y - a.From.Y) * (a.From.Y - source.At.Y);
        text += QStringLiteral(", %1 %2").arg(along > 0 ? "away from" : "towards").arg(source.Index);
    }
    return text;
}

// The arrow heads of one colour in an exported SVG: filled shapes (paths) in a group of that fill.
int ArrowHeads(const QByteArray& svg, const char* colour)
{
    // Each path counts only if the latest group opened before it has exactly this fill, so heads
    // of another colour and unfilled paths are left out.
    int heads = 0;
    bool filled = false;
    for (const QByteArray& line : svg.split('\n')) {
        // Lines are matched one by one, so this relies on the writer putting each group and path
        // at the start of its own line.
        if (line.trimmed().startsWith("<g "))
            filled = line.contains(QByteArray("fill=\"") + colour + '"');
        else if (filled && line.trimmed().startsWith("<path"))
            ++heads;
    }
    return heads;
}

// Whether two pictures put every particle and arrow at the same place.
bool SamePlaces(const TCrystalPicture& l, const TCrystalPicture& r)
{
    // Coordinates are compared exactly, with no tolerance, which holds when both pictures come
    // from the same angles and data.
    const auto same = [](const TPoint2& a, const TPoint2& b) { return a.X == b.X && a.Y == b.Y; };
    // Different counts fail at once; otherwise particles and arrows are paired by index, so the
    // order must match as well as the places.
    if (l.Particles.size() != r.Particles.size() || l.Arrows.size() != r.Arrows.size())
        return false;
    for (std::size_t i = 0; i < l.Particles.size(); ++i)
        if (!same(l.Particles[i].At, r.Particles[i].At))
            return false;
    for (std::size_t i = 0; i < l.Arrows.size(); ++i)
        if (!same(l.Arrows[i].From, r.Arrows[i].From) || !same(l.Arrows[i].To, r.Arrows[i].To))
            return false;
    return true;
}

// Right-clicks the widget and returns the context menu that opened.
QMenu* contextMenuOf(QWidget* widget, const QPoint& at)
{
    // A mouse-caused event with local and global positions, delivered synchronously so any menu it
    // opens is already showing on return.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    // The active popup is taken as the menu; if nothing opened the result is null, which each
    // caller checks with QVERIFY.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

} // namespace

// The helpers are public so that the Step lambdas built in the data functions can call them on the
// test object.
class TestCrystalView : public UiTest {
    Q_OBJECT

public:
    void pair(const char* item, int index1, int index2)
    {
        // The answer must be registered before the menu item fires, because the index form opens
        // while trigger runs; indices go in as text, then BtnYes confirms.
        driver->expectForm(QStringLiteral("FrmSet2CellIndex"), [=](QDialog* d) {
            setEdit(d, "EditIndex1", QString::number(index1));
            setEdit(d, "EditIndex2", QString::number(index2));
            click(d, "BtnYes");
        });
        trigger(item);
    }

    void total(const char* item, int index)
    {
        // The index is queued as the input box's reply before the command asks for it.
        driver->answerInputBox(QString::number(index));
        trigger(item);
    }

    void buildLattice()
    {
        // Every test that needs particles starts here; it checks eight cells and that InitFqTemp
        // and InitFgTemp each return 8 when given 8.
        trigger("MnuCalcSingleCrystalPosition");
        QCOMPARE(FrmMain->Nodes.CellCount, 8);
        QCOMPARE(FrmMain->Nodes.InitFqTemp(8), 8);
        QCOMPARE(FrmMain->Nodes.InitFgTemp(8), 8);
    }

private slots:
    void init()
    {
        UiTest::init();
        // The form is shown so that visibility checks on the dock and tool bar mean something;
        // cleanup hides it in reverse order.
        FrmMain->show();
    }

    void cleanup()
    {
        FrmMain->hide();
        UiTest::cleanup();
    }

    void dockBesideTheLog()
    {
        QDockWidget* dock = FrmMain->CrystalDock;
        QCOMPARE(dock->windowTitle(), QStringLiteral("晶胞视图"));
        QCOMPARE(FrmMain->dockWidgetArea(dock), Qt::RightDockWidgetArea);
        QCOMPARE(dock->widget(), view());
        QCOMPARE(FrmMain->centralWidget(), FrmMain->ResultEdit);
        QVERIFY(dock->isVisible());

        // Found by the object name Qt gives a dock's own close button, so the test closes the dock
        // the way a user would.
        auto* closeButton = dock->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
        QVERIFY(closeButton && closeButton->isVisible());
        closeButton->click();
        QVERIFY(!dock->isVisible());

        // The tool bar's context menu names the view (with the letter it has in 视图 too); choosing it
        // brings the dock back.
        QToolBar* bar = FrmMain->ToolBar;
        // Right-clicked 4 pixels in from the bar's right end, halfway down.
        QMenu* menu = contextMenuOf(bar, QPoint(bar->width() - 4, bar->height() / 2));
        QVERIFY(menu);
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("晶胞视图&Crystal"))
                item = a;
        // With the dock closed, its entry must be checkable and unchecked; triggering it must then
        // show the dock again in the same right-hand area.
        QVERIFY(item && item->isCheckable() && !item->isChecked());
        item->trigger();
        // The popup is closed by hand so it does not stay open into later tests.
        menu->close();
        QVERIFY(dock->isVisible());
        QCOMPARE(FrmMain->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    }

    // The picture after each kind of command, and after the next one: its data, not its pixels.
    void pictureAfterEachCommand_data()
    {
        QTest::addColumn<Step>("first");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<Step>("second");
        QTest::addColumn<QString>("shownNext");
        // Each lambda captures the menu name and indices by value, because the Step runs long
        // after the data function returns.
        const auto pair = [](const char* item, int i1, int i2) { return Step([=](TestCrystalView& t) { t.pair(item, i1, i2); }); };
        const auto total = [](const char* item, int i) { return Step([=](TestCrystalView& t) { t.total(item, i); }); };
        // Commands over all particles ask nothing, so the step only triggers the item.
        const auto all = [](const char* item) { return Step([=](TestCrystalView&) { trigger(item); }); };
        // Like charges repel, masses attract.
        QTest::newRow("electric pair, then another pair")
            << pair("MnuCalcFq", 0, 7) << "电磁力 on 0, 1 bold, 0 thin, away from 7"
            << pair("MnuCalcFq", 0, 3) << "电磁力 on 0, 1 bold, 0 thin, away from 3";
        QTest::newRow("gravity pair, then another pair")
            << pair("MnuCalcFg", 1, 6) << "引力 on 1, 1 bold, 0 thin, towards 6"
            << pair("MnuCalcFg", 1, 2) << "引力 on 1, 1 bold, 0 thin, towards 2";
        // The total bold, its seven parts thin; the particle on itself has none.
        QTest::newRow("electric total on one particle, then on another")
            << total("MnuSingle2TotalFq", 0) << "电磁力 on 0, 1 bold, 7 thin"
            << total("MnuSingle2TotalFq", 5) << "电磁力 on 5, 1 bold, 7 thin";
        QTest::newRow("gravity total on one particle, then on another")
            << total("MnuTotalFg", 2) << "引力 on 2, 1 bold, 7 thin"
            << total("MnuTotalFg", 7) << "引力 on 7, 1 bold, 7 thin";
        QTest::newRow("electric totals of all, then gravity")
            << all("MnuCalcTotalAllFq") << "电磁力 on 0 1 2 3 4 5 6 7, 8 bold, 0 thin"
            << all("MnuToTalAllFg") << "引力 on 0 1 2 3 4 5 6 7, 8 bold, 0 thin";
        // After eight totals a single pair must replace them all, leaving one arrow.
        QTest::newRow("gravity totals of all, then a pair")
            << all("MnuToTalAllFg") << "引力 on 0 1 2 3 4 5 6 7, 8 bold, 0 thin"
            << pair("MnuCalcFg", 0, 7) << "引力 on 0, 1 bold, 0 thin, towards 7";
    }

    void pictureAfterEachCommand()
    {
        QFETCH(Step, first);
        QFETCH(QString, shown);
        QFETCH(Step, second);
        QFETCH(QString, shownNext);
        // The template's cell, dashed, until a lattice exists.
        TCrystalPicture p = view()->Picture();
        QVERIFY(p.Particles.empty());
        QVERIFY(!p.Note.empty());
        QVERIFY(std::all_of(p.Edges.begin(), p.Edges.end(), [](const TPictureEdge& e) { return e.Dashed; }));

        buildLattice();
        p = view()->Picture();
        QCOMPARE(p.Particles.size(), 8u);
        QVERIFY(p.Note.empty());
        // Once built: eight particles, no note, no dashed edge.
        QVERIFY(std::none_of(p.Edges.begin(), p.Edges.end(), [](const TPictureEdge& e) { return e.Dashed; }));
        QCOMPARE(Forces(p), QStringLiteral("none"));

        // The second step's summary must stand alone, so arrows from the first command cannot
        // linger beside it.
        first(*this);
        QCOMPARE(Forces(view()->Picture()), shown);
        second(*this);
        QCOMPARE(Forces(view()->Picture()), shownNext);
    }

    void forcesLeaveWithTheirBox()
    {
        buildLattice();
        trigger("MnuCalcTotalAllFq");
        QCOMPARE(view()->Picture().Arrows.size(), 8u);
        // Rebuilt alike: the forces still hold.
        trigger("MnuCalcSingleCrystalPosition");
        QCOMPARE(view()->Picture().Arrows.size(), 8u);
        FrmMain->CrystalCell.C = 3e-8;
        trigger("MnuCalcSingleCrystalPosition");
        QVERIFY(view()->Picture().Arrows.empty());
    }

    // Any value of the lattice rebuilt differently, not only an edge, drops the forces.
    void forcesLeaveWithTheirLattice_data()
    {
        QTest::addColumn<CellValue>("value");
        QTest::newRow("mass") << &TUnitCell::M;
        QTest::newRow("charge") << &TUnitCell::Q;
        QTest::newRow("edge a") << &TUnitCell::A;
    }

    void forcesLeaveWithTheirLattice()
    {
        QFETCH(CellValue, value);
        buildLattice();
        trigger("MnuCalcTotalAllFq");
        QCOMPARE(view()->Picture().Arrows.size(), 8u);
        // Triples the chosen value through the member pointer; the picture keeps its arrows until
        // the lattice is actually rebuilt.
        FrmMain->CrystalCell.*value *= 3;
        QCOMPARE(view()->Picture().Arrows.size(), 8u); // the lattice is still the old one
        trigger("MnuCalcSingleCrystalPosition");
        QVERIFY(view()->Picture().Arrows.empty());
    }

    // No edge label covers a particle number or another label, whatever the edges and the angle.
    void labelsLeaveTheNumbersFree_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("c");
        QTest::newRow("cube") << 1e-8 << 1e-8 << 1e-8;
        // Rows include zero edges, all edges zero, and one edge a thousand times the others.
        QTest::newRow("a zero") << 0.0 << 1e-8 << 1e-8;
        QTest::newRow("b zero") << 1e-8 << 0.0 << 2e-8;
        QTest::newRow("a and c zero") << 0.0 << 1e-8 << 0.0;
        QTest::newRow("all zero") << 0.0 << 0.0 << 0.0;
        QTest::newRow("one long edge") << 1e-6 << 1e-9 << 1e-9;
    }

    void labelsLeaveTheNumbersFree()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, c);
        FrmMain->CrystalCell.A = a;
        FrmMain->CrystalCell.B = b;
        FrmMain->CrystalCell.C = c;
        buildLattice();
        trigger("MnuCalcTotalAllFq");
        // Three view sizes and eight views each; the drag at the end of every pass turns the view,
        // so the angles build up across sizes too.
        for (const QSize size : {QSize(380, 380), QSize(200, 200), QSize(600, 520)})
            for (int turn = 0; turn < 360; turn += 45) {
                // Label and number rectangles are computed for the given size without painting.
                const TCrystalView::TTextPlaces places = view()->TextPlaces(QRectF(QPointF(0, 0), size));
                QCOMPARE(places.Labels.size(), 3);
                QVERIFY(!places.Numbers.isEmpty());
                for (int i = 0; i < places.Labels.size(); ++i) {
                    const TCrystalView::TTextPlace& l = places.Labels[i];
                    // Every label must lie wholly inside the view, must miss every particle
                    // number, and must miss every earlier label.
                    QVERIFY2(QRectF(QPointF(0, 0), size).contains(l.Rect), qPrintable(l.Text + " outside the view"));
                    for (const TCrystalView::TTextPlace& n : places.Numbers)
                        QVERIFY2(!l.Rect.intersects(n.Rect), qPrintable(l.Text + " covers " + n.Text));
                    // Comparing only with earlier labels checks each pair once.
                    for (int j = 0; j < i; ++j)
                        QVERIFY2(!l.Rect.intersects(places.Labels[j].Rect),
                                 qPrintable(l.Text + " covers " + places.Labels[j].Text));
                }
                QTest::mousePress(view(), Qt::LeftButton, {}, QPoint(10, 10));
                // Built by hand so the move carries the left button as held, which makes it count
                // as a drag.
                QMouseEvent move(QEvent::MouseMove, QPointF(100, 10), view()->mapToGlobal(QPointF(100, 10)),
                                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(view(), &move);
                QTest::mouseRelease(view(), Qt::LeftButton, {}, QPoint(100, 10));
            }
    }

    void dragTurnsAndDoubleClickReturns()
    {
        buildLattice();
        trigger("MnuCalcTotalAllFq");
        const TCrystalPicture before = view()->Picture();
        const QPoint from = view()->rect().center();
        const QPoint to = from + QPoint(40, 24);
        QTest::mousePress(view(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), view()->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view(), &move);
        QTest::mouseRelease(view(), Qt::LeftButton, {}, to);
        // A drag of 40 right and 24 down adds half of each offset, 20 to turn and 12 to tilt; by
        // that ratio the 90-pixel drags above turn by 45 each.
        QCOMPARE(view()->View().Turn, TViewAngles::DefaultTurn + 20);
        QCOMPARE(view()->View().Tilt, TViewAngles::DefaultTilt + 12);
        QVERIFY(!SamePlaces(view()->Picture(), before));

        // A double-click restores the default angles, and exact places show the picture is just as
        // it was before the drag.
        QTest::mouseDClick(view(), Qt::LeftButton, {}, to);
        QCOMPARE(view()->View().Turn, TViewAngles::DefaultTurn);
        QCOMPARE(view()->View().Tilt, TViewAngles::DefaultTilt);
        QVERIFY(SamePlaces(view()->Picture(), before));
    }

    void contextMenuOffersBothFormats()
    {
        QMenu* menu = contextMenuOf(view(), view()->rect().center());
        QVERIFY(menu);
        // Exactly the two export actions, PNG first.
        QCOMPARE(menu->actions(), QList<QAction*>({view()->ExportPngAction, view()->ExportSvgAction}));
        menu->close();
    }

    void exportThroughTheFileDialog_data()
    {
        QTest::addColumn<bool>("svg");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("PNG") << false << "cell.png" << "";
        QTest::newRow("SVG") << true << "cell.svg" << "";
        // The folder is never created inside the temporary directory, so saving must fail, and %1
        // is filled with the full path.
        QTest::newRow("PNG into a missing folder") << false << "missing/cell.png" << "Cannot create file %1.";
        QTest::newRow("SVG into a missing folder") << true << "missing/cell.svg" << "Cannot create file %1.";
    }

    void exportThroughTheFileDialog()
    {
        QFETCH(bool, svg);
        QFETCH(QString, file);
        QFETCH(QString, error);
        buildLattice();
        trigger("MnuCalcTotalAllFq");
        // The directory and everything written in it are removed when the test returns.
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        QString filter, suffix;
        // The dialog is matched by the object name ExportDlg; its filter and suffix are recorded
        // so they can be checked after trigger returns.
        driver->expect<QFileDialog>(
            [&](QFileDialog* d) {
                filter = d->selectedNameFilter();
                suffix = d->defaultSuffix();
                // Typed into the name field, as a user would.
                d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
                // accept is virtual, so QFileDialog's own accept still runs and reads the name
                // typed into the field.
                static_cast<QDialog*>(d)->accept();
            },
            QStringLiteral("ExportDlg"));
        // A message box is expected only for failing rows; its text is captured here.
        DialogDriver::Shown box;
        if (!error.isEmpty())
            driver->acknowledgeMessage(&box);
        (svg ? view()->ExportSvgAction : view()->ExportPngAction)->trigger();
        QCOMPARE(suffix, svg ? QStringLiteral("svg") : QStringLiteral("png"));
        QCOMPARE(filter, svg ? QStringLiteral("SVG图片(*.svg)") : QStringLiteral("PNG图片(*.png)"));

        if (!error.isEmpty()) {
            QCOMPARE(box.text, error.arg(path));
            // A failed save must leave no file behind.
            QVERIFY(!QFile::exists(path));
            return;
        }
        if (svg) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray text = f.readAll();
            QVERIFY(text.startsWith("<?xml"));
            QVERIFY(text.contains("<svg"));
            QVERIFY(text.contains("</svg>"));
            // The eight totals' arrows are in it, each a head filled in their colour, beside the legend's one.
            QCOMPARE(ArrowHeads(text, "#cd2d2d"), 8 + 1);
            // The second colour must appear in exactly one filled path.
            QCOMPARE(ArrowHeads(text, "#1e64d2"), 1);
        } else {
            const QImage image(path, "PNG");
            QVERIFY(!image.isNull());
            // The PNG must not be plain white, so something was drawn.
            QVERIFY(image != blankLike(image));
        }
    }
};

KALVORIA_TEST_MAIN(TestCrystalView)
#include "tst_crystalview.moc"
