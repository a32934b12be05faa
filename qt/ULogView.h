#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <QTextLayout>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QMenu;

// The result log's text held once: UTF-8 with LF between lines and the start of every line.
// About the size of the text itself; a line's characters are decoded only when it is shown.
class TLogText {
public:
    TLogText() { Clear(); }
    void Clear();
    void Append(std::string_view text); // text with LF line breaks only
    void Insert(std::size_t pos, std::string_view text);
    void Remove(std::size_t from, std::size_t to);
    void Assign(std::string text);

    const std::string& Bytes() const { return FText; }
    std::size_t Size() const { return FText.size(); }
    std::size_t LineCount() const { return FStarts.size(); }
    // The text's length in UTF-16 units, as Qt and screen readers count characters.
    std::size_t Utf16Size() const { return FUtf16Size; }
    std::size_t LineStart(std::size_t line) const { return FStarts[line]; }
    // Where the line's text ends, before its LF.
    std::size_t LineEnd(std::size_t line) const;
    std::size_t LineOf(std::size_t pos) const;
    QString LineText(std::size_t line) const;
    // A position in a line's decoded text and its byte offset, both ways.
    int ToColumn(std::size_t line, std::size_t pos) const;
    std::size_t FromColumn(std::size_t line, int column) const;

private:
    void AddStartsFrom(std::size_t from);
    std::string FText;
    std::vector<std::size_t> FStarts;
    std::size_t FUtf16Size = 0;
};

// Text with every line break as LF: CR LF, CR, and the line and paragraph separators of pasted
// text, which are line breaks in a record too.
std::string LogLines(std::string_view text);

// The result log's view: a plain-text editor that lays out only the lines it shows, so a log of
// millions of lines costs little more than its text. The vertical scroll bar counts lines (as
// Qt's plain-text editor does), which it can know without laying out the lines it does not show.
class TLogView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TLogView(QWidget* parent = nullptr);
    ~TLogView() override;

    const TLogText& Log() const { return FLog; }
    // The program's changes: not undoable, and they start a new undo history.
    void Clear();
    void Append(std::string_view text); // LF line breaks; the view follows it
    void SetText(std::string text);     // LF line breaks; shown from the top
    void ShowEnd();

    // As Qt's plain-text editor has them, for the user and for tests.
    void setPlainText(const QString& text);
    QString toPlainText() const;
    void insertPlainText(const QString& text);
    bool isModified() const { return FModified; }
    void setModified(bool modified);
    bool isUndoAvailable() const { return !FUndo.empty(); }
    bool isRedoAvailable() const { return !FRedo.empty(); }
    std::size_t CursorPosition() const { return FCursor; }
    std::size_t AnchorPosition() const { return FAnchor; }
    void SetCursorPosition(std::size_t pos, bool keepAnchor = false);
    bool HasSelection() const { return FCursor != FAnchor; }
    QString SelectedText() const;
    QRect cursorRect() const;
    QMenu* createStandardContextMenu();
    // The laid-out lines, kept only for what is shown: for tests and benchmarks.
    std::size_t LaidOutLines() const { return FLayouts.size(); }
    // How many rows a line takes at the view's width.
    int LineRows(std::size_t line) const;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Accessibility: offsets in UTF-16 units over the whole text.
    int CharacterCount() const;
    std::size_t FromUtf16Offset(int offset) const;
    int ToUtf16Offset(std::size_t pos) const;
    QRect CharacterRect(std::size_t pos) const;
    std::size_t PositionAt(const QPoint& viewportPoint) const;

public slots:
    void undo();
    void redo();
    void cut();
    void copy() const;
    void paste();
    void selectAll();
    void clearSelectionText(); // Delete of the context menu

signals:
    void textChanged();
    void modificationChanged(bool modified);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct TEdit {
        std::size_t Pos;
        std::string Removed;
        std::string Inserted;
    };
    // The user's edit: replaces the selection (or from..to) with text, undoably.
    void Replace(std::size_t from, std::size_t to, std::string_view text, bool mergeTyping = false);
    void ApplyEdit(std::size_t pos, std::size_t removeBytes, std::string_view insert);
    void StepHistory(std::vector<TEdit>& from, std::vector<TEdit>& to, bool undoing);
    void ProgramChanged();
    void Changed(bool modified);
    void TellInserted(std::size_t pos, std::string_view text);
    void TellRemoved(std::size_t pos, std::string_view text);
    void TellCursor();
    void InsertTyped(const QString& text);

    QTextLayout* Layout(std::size_t line) const;
    void DropLayouts();
    qreal LineHeight(std::size_t line) const;
    qreal TextWidth() const;
    // The row of the cursor or of a position: its line and its row in that line.
    void RowOf(std::size_t pos, std::size_t& line, int& row) const;
    void UpdateScrollBar();
    void TopForBottom(std::size_t& line, int& row) const;
    void ScrollTo(std::size_t line, int row);
    void EnsureCursorVisible();
    int VisibleRows() const;
    std::size_t MoveVertically(std::size_t pos, int rows) const;
    std::size_t Next(std::size_t pos, QTextLayout::CursorMode mode = QTextLayout::SkipCharacters) const;
    std::size_t Previous(std::size_t pos, QTextLayout::CursorMode mode = QTextLayout::SkipCharacters) const;
    void RestartBlink();
    bool MoveKey(QKeyEvent* event);

    TLogText FLog;
    std::size_t FCursor = 0;
    std::size_t FAnchor = 0;
    qreal FDesiredX = -1;
    std::size_t FTopLine = 0;
    int FTopRow = 0;
    // The top that shows the last row at the bottom: the scroll bar's maximum.
    std::size_t FEndLine = 0;
    int FEndRow = 0;
    bool FSettingScroll = false;
    bool FModified = false;
    bool FCursorOn = false;
    bool FDragging = false;
    bool FTyping = false; // the last edit was typing, which the next keys join in one undo step
    int FPreeditCursor = 0;
    QString FPreedit;
    QBasicTimer FBlink;
    std::vector<TEdit> FUndo;
    std::vector<TEdit> FRedo;
    mutable std::unordered_map<std::size_t, std::unique_ptr<QTextLayout>> FLayouts;
    mutable qreal FLayoutWidth = -1;
};
