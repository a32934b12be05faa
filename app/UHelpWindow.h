#pragma once

// The user guide in the program's own window: the pages of help/ compiled in as resources,
// the contents of toc.hhc, back and forward, and a search over the pages.

#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);

    // Shows a page of the guide by its file name ("index.html").
    void ShowPage(const QString& page);
    // The file name of the page shown.
    QString CurrentPage() const;
    // The pages (file names) whose text holds every word of the query, in the contents' order.
    QStringList Search(const QString& query) const;

    QTextBrowser* Browser = nullptr;
    QTreeWidget* Contents = nullptr;
    QLineEdit* FindEdit = nullptr;
    QListWidget* Found = nullptr;

private:
    struct TPage {
        QString Title;
        QString File;
        QString Text; // plain text, for the search
    };
    QList<TPage> FPages;

    void loadContents();
    void showFound();
    void selectInContents(const QString& page);
};
