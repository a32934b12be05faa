/*
 * Shows the program's HTML help pages, read from the help resource folder, in a text browser
 * beside a tabbed pane holding a contents tree and a search list. The constructor builds and wires
 * the widgets, then loadContents parses toc.hhc into the tree and records each page's title, file
 * and plain text in FPages, which Search and showFound scan. Every page change goes through
 * ShowPage, which sets the browser's source. The browser's sourceChanged signal then selects the
 * matching tree item, and its history signals switch the back and forward actions on and off.
 */
#include "app/UHelpWindow.h"

#include "qt/UFonts.h"
#include "qt/UIcons.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The qrc URL form of the same folder that ReadPage opens through the ":/help/" path form.
const QString Root = QStringLiteral("qrc:/help/");

// Gives an empty string when the file cannot be opened, so a missing page gets empty search text
// rather than stopping the contents load.
QString ReadPage(const QString& file)
{
    QFile f(QStringLiteral(":/help/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Kalvoria晶体计算工具 帮助"));
    setWindowIcon(ProgramIcon());
    setFont(ProgramFont());

    Browser = new QTextBrowser;
    Browser->setObjectName(QStringLiteral("HelpBrowser"));
    Browser->setOpenExternalLinks(true);
    Browser->setSearchPaths({QStringLiteral(":/help")});

    auto* tools = new QToolBar;
    tools->setObjectName(QStringLiteral("HelpTools"));
    // Back and forward start disabled and are enabled only by the browser's backwardAvailable and
    // forwardAvailable signals connected below.
    QAction* back = tools->addAction(QStringLiteral("后退&Back"), Browser, &QTextBrowser::backward);
    back->setObjectName(QStringLiteral("HelpBack"));
    back->setShortcut(QKeySequence::Back);
    back->setEnabled(false);
    QAction* forward = tools->addAction(QStringLiteral("前进&Forward"), Browser, &QTextBrowser::forward);
    forward->setObjectName(QStringLiteral("HelpForward"));
    forward->setShortcut(QKeySequence::Forward);
    forward->setEnabled(false);
    QAction* home = tools->addAction(QStringLiteral("首页&Home"), this, [this] { ShowPage(QStringLiteral("index.html")); });
    home->setObjectName(QStringLiteral("HelpHome"));
    connect(Browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

    Contents = new QTreeWidget;
    Contents->setObjectName(QStringLiteral("HelpContents"));
    Contents->setHeaderHidden(true);
    // Both activation and a single click open the page whose file name loadContents stored under
    // Qt::UserRole.
    connect(Contents, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { ShowPage(item->data(0, Qt::UserRole).toString()); });
    connect(Contents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ShowPage(item->data(0, Qt::UserRole).toString()); });

    // Search: the pages holding every word typed; the chosen page opens with the first word found.
    auto* searchPane = new QWidget;
    FindEdit = new QLineEdit;
    FindEdit->setObjectName(QStringLiteral("HelpFind"));
    FindEdit->setPlaceholderText(QStringLiteral("输入要查找的词，按回车（Ctrl+F）"));
    Found = new QListWidget;
    Found->setObjectName(QStringLiteral("HelpFound"));
    auto* searchLayout = new QVBoxLayout(searchPane);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->addWidget(FindEdit);
    searchLayout->addWidget(Found);
    connect(FindEdit, &QLineEdit::returnPressed, this, &THelpWindow::showFound);
    auto openFound = [this](QListWidgetItem* item) {
        // The "not found" notice item carries no UserRole data, so clicking it does nothing.
        if (item->data(Qt::UserRole).toString().isEmpty())
            return;
        ShowPage(item->data(Qt::UserRole).toString());
        // Only the first typed word is highlighted in the opened page, at its first match.
        const QStringList words = FindEdit->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty())
            Browser->find(words.constFirst());
    };
    connect(Found, &QListWidget::itemActivated, this, openFound);
    connect(Found, &QListWidget::itemClicked, this, openFound);

    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("HelpTabs"));
    tabs->addTab(Contents, QStringLiteral("目录"));
    tabs->addTab(searchPane, QStringLiteral("搜索"));

    // Ctrl+F: the search tab, its field ready for the words.
    auto* find = new QAction(this);
    find->setObjectName(QStringLiteral("HelpFindAction"));
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, this, [tabs, searchPane, this] {
        tabs->setCurrentWidget(searchPane);
        FindEdit->setFocus();
        FindEdit->selectAll();
    });
    addAction(find);

    auto* splitter = new QSplitter;
    splitter->addWidget(tabs);
    splitter->addWidget(Browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 560});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tools);
    layout->addWidget(splitter, 1);

    // Maps the URL back to a bare file name, e.g. qrc:/help/intro.html gives intro.html, which is
    // the form held in the tree items.
    connect(Browser, &QTextBrowser::sourceChanged, this,
            [this](const QUrl& page) { selectInContents(QFileInfo(page.path()).fileName()); });
    // The contents are loaded before the first ShowPage, so the sourceChanged it triggers can find
    // index.html in the tree.
    loadContents();
    resize(860, 600);
    ShowPage(QStringLiteral("index.html"));
    // The page has the keyboard: Tab walks its links, Enter follows one.
    Browser->setFocus();
}

void THelpWindow::loadContents()
{
    // toc.hhc: each <OBJECT type="text/sitemap"> names a page; <UL> nests a level.
    const QString toc = ReadPage(QStringLiteral("toc.hhc"));
    static const QRegularExpression token(
        QStringLiteral(R"re(<UL>|</UL>|<param name="Name" value="([^"]*)"><param name="Local" value="([^"]*)">)re"),
        QRegularExpression::CaseInsensitiveOption);
    // parents is a stack of the items that nested lists hang under. The outermost <UL> takes depth
    // from 0 to 1 without a push, so its entries are top-level. A nested <UL> takes depth from 1
    // to 2 and pushes the last item. Its </UL> takes depth back to 1 and pops it, and the final
    // </UL> takes depth to 0 without popping.
    QList<QTreeWidgetItem*> parents;
    QTreeWidgetItem* last = nullptr;
    int depth = 0;
    for (auto it = token.globalMatch(toc); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString tag = m.captured(0).toUpper();
        if (tag == QLatin1String("<UL>")) {
            if (depth++ > 0)
                parents.append(last);
            continue;
        }
        if (tag == QLatin1String("</UL>")) {
            if (--depth > 0 && !parents.isEmpty())
                parents.removeLast();
            continue;
        }
        const QString title = m.captured(1), file = m.captured(2);
        // A null parent, from a nested <UL> that comes before any entry, puts the entry at the top
        // level.
        last = parents.isEmpty() || !parents.constLast() ? new QTreeWidgetItem(Contents)
                                                         : new QTreeWidgetItem(parents.constLast());
        last->setText(0, title);
        last->setData(0, Qt::UserRole, file);
        // QTextDocument turns the page's HTML into plain text, so searches do not match tags.
        QTextDocument document;
        document.setHtml(ReadPage(file));
        FPages.append({title, file, document.toPlainText()});
    }
    Contents->expandAll();
}

void THelpWindow::ShowPage(const QString& page)
{
    Browser->setSource(QUrl(Root + page));
}

QString THelpWindow::CurrentPage() const
{
    return QFileInfo(Browser->source().path()).fileName();
}

QStringList THelpWindow::Search(const QString& query) const
{
    // A query of only spaces splits to no words and finds nothing.
    const QStringList words = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList pages;
    if (words.isEmpty())
        return pages;
    // A page matches when every word occurs, in any case, in its title or text. Results keep the
    // contents order.
    for (const TPage& page : FPages) {
        const QString text = page.Title + QLatin1Char('\n') + page.Text;
        if (std::all_of(words.begin(), words.end(),
                        [&](const QString& w) { return text.contains(w, Qt::CaseInsensitive); }))
            pages.append(page.File);
    }
    return pages;
}

void THelpWindow::showFound()
{
    Found->clear();
    const QStringList pages = Search(FindEdit->text());
    for (const QString& file : pages) {
        // The lookup finds the first FPages entry with this file, and Search returns only files
        // taken from FPages.
        const auto page = std::find_if(FPages.begin(), FPages.end(), [&](const TPage& p) { return p.File == file; });
        auto* item = new QListWidgetItem(page->Title, Found);
        item->setData(Qt::UserRole, file);
    }
    // The notice appears only for a non-blank query. A blank one just leaves the list cleared.
    if (pages.isEmpty() && !FindEdit->text().trimmed().isEmpty())
        new QListWidgetItem(QStringLiteral("没有找到包含这些词的页面"), Found);
}

void THelpWindow::selectInContents(const QString& page)
{
    // Selects the first tree item in tree order for the page. When none matches, the current
    // selection stays as it is.
    for (QTreeWidgetItemIterator it(Contents); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == page) {
            Contents->setCurrentItem(*it);
            return;
        }
}
