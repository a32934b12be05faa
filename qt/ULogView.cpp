/*
 * A plain-text log editor on QAbstractScrollArea that keeps its text as UTF-8 bytes rather than in
 * a QTextDocument. TLogText holds the bytes, the byte offset where each line starts and a running
 * count of UTF-16 units; the view lays out only the lines it needs with QTextLayout, caching at
 * most KeptLayouts of them, and scrolls by line and wrapped row while the scroll bar counts lines.
 * Cursor and anchor are byte offsets; Qt, input methods and screen readers use UTF-16, converted
 * by ToUtf16Offset, FromUtf16Offset, ToColumn and FromColumn. Clear, Append and SetText drop the
 * undo history; user edits go through Replace and ApplyEdit, which record undo steps and tell a
 * screen reader.
 */
#include "qt/ULogView.h"

#include "commands/UResultLines.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cstring>

// ---- the text ----

namespace {

// UTF-16 units of the UTF-8 bytes [from, to): one per lead byte, two for a four-byte one.
std::size_t Utf16Units(const char* from, const char* to)
{
    // Only bytes that are not continuation bytes (10xxxxxx) are counted; a lead byte of F0 or
    // above starts a four-byte character, which UTF-16 stores as a surrogate pair. Example: "a",
    // "é" and one four-byte character give 1 + 1 + 2 = 4 units.
    std::size_t units = 0;
    for (; from != to; ++from) {
        const auto b = static_cast<unsigned char>(*from);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::size_t Utf16Units(std::string_view text)
{
    return Utf16Units(text.data(), text.data() + text.size());
}

// The byte offset in text[from, end) after the whole characters of at most units UTF-16 units.
std::size_t Utf8After(const std::string& text, std::size_t from, std::size_t end, int units)
{
    // Stops before a character that would pass units, so a column inside a surrogate pair falls
    // back to that character's start. Example: "a" then a four-byte character with units 2: after
    // "a" counted is 1, the next width 2 would make 3, so the result is byte 1.
    std::size_t pos = from;
    for (int counted = 0; pos < end;) {
        const int width = static_cast<unsigned char>(text[pos]) >= 0xF0 ? 2 : 1;
        if (counted + width > units)
            break;
        counted += width;
        ++pos;
        // Skips the continuation bytes so pos always lands on a character boundary.
        while (pos < end && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
            ++pos;
    }
    return pos;
}

} // namespace

void TLogText::Clear()
{
    FText.clear();
    // FStarts always holds at least the 0 of the first line, so an empty log has one line and
    // LineOf never goes below 0.
    FStarts.assign(1, 0);
    FUtf16Size = 0;
}

void TLogText::Append(std::string_view text)
{
    const std::size_t from = FText.size();
    FText.append(text);
    FUtf16Size += Utf16Units(text);
    // Scanning starts at the old end: breaks before it are already recorded, each one in the new
    // text adds the start of the line after it.
    AddStartsFrom(from);
}

void TLogText::Insert(std::size_t pos, std::string_view text)
{
    if (text.empty())
        return;
    // The line is found with the old starts, before they change.
    const std::size_t line = LineOf(pos);
    FText.insert(pos, text);
    FUtf16Size += Utf16Units(text);
    // Only later lines move; the line holding pos keeps its start, because LineOf gives a pos
    // equal to a start to the line it starts.
    for (std::size_t k = line + 1; k < FStarts.size(); ++k)
        FStarts[k] += text.size();
    // Each '\n' in the new text starts a line right after it; they go in after line, in order, so
    // FStarts stays sorted. Example: starts {0, 6}, inserting "x\ny" at 2 gives {0, 4, 9}.
    std::vector<std::size_t> added;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            added.push_back(pos + i + 1);
    FStarts.insert(FStarts.begin() + static_cast<std::ptrdiff_t>(line + 1), added.begin(), added.end());
}

void TLogText::Remove(std::size_t from, std::size_t to)
{
    if (to <= from)
        return;
    // The starts of lines first+1 to last lie in (from, to], so each follows a '\n' inside the
    // removed range and is erased; the rest move back by the removed length.
    const std::size_t first = LineOf(from);
    const std::size_t last = LineOf(to);
    // The units are counted before the erase, while the bytes are still there.
    FUtf16Size -= Utf16Units(FText.data() + from, FText.data() + to);
    FText.erase(from, to - from);
    FStarts.erase(FStarts.begin() + static_cast<std::ptrdiff_t>(first + 1),
                  FStarts.begin() + static_cast<std::ptrdiff_t>(last + 1));
    for (std::size_t k = first + 1; k < FStarts.size(); ++k)
        FStarts[k] -= to - from;
}

void TLogText::Assign(std::string text)
{
    FText = std::move(text);
    // shrink_to_fit gives back the spare capacity of the moved-in string, which can be large for a
    // loaded record.
    FText.shrink_to_fit();
    FUtf16Size = Utf16Units(FText);
    FStarts.assign(1, 0);
    AddStartsFrom(0);
}

// The start of the line after each line break at `from` or later, found with memchr.
void TLogText::AddStartsFrom(std::size_t from)
{
    const char* begin = FText.data();
    // memchr finds each '\n' in what is left, and the scan goes on right after it.
    for (const char *at = begin + from, *end = begin + FText.size();
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr; ++at)
        FStarts.push_back(static_cast<std::size_t>(at - begin) + 1);
}

std::size_t TLogText::LineEnd(std::size_t line) const
{
    // A line ends at its '\n' (one byte before the next start), or at the text's end for the last
    // line: the break itself is never part of the line.
    return line + 1 < FStarts.size() ? FStarts[line + 1] - 1 : FText.size();
}

std::size_t TLogText::LineOf(std::size_t pos) const
{
    // upper_bound finds the first start after pos; the line before it holds pos. pos on a line
    // start belongs to that line, and Size() to the last line.
    return static_cast<std::size_t>(std::upper_bound(FStarts.begin(), FStarts.end(), pos) - FStarts.begin()) - 1;
}

QString TLogText::LineText(std::size_t line) const
{
    const std::size_t start = FStarts[line];
    // Without the '\n', so QTextLayout sees a single paragraph.
    return QString::fromUtf8(FText.data() + start, static_cast<qsizetype>(LineEnd(line) - start));
}

int TLogText::ToColumn(std::size_t line, std::size_t pos) const
{
    // Columns are UTF-16 units from the line start, as QTextLayout counts positions.
    return static_cast<int>(Utf16Units(FText.data() + FStarts[line], FText.data() + pos));
}

std::size_t TLogText::FromColumn(std::size_t line, int column) const
{
    // The inverse of ToColumn, held within the line: a column past its end gives LineEnd.
    return Utf8After(FText, FStarts[line], LineEnd(line), column);
}

// ---- the screen reader's view of the log ----

namespace {

// The word of a line's text at column (a double click's, a screen reader's), as [start, end).
void WordAround(const QString& text, int column, int& start, int& end)
{
    // At a word boundary the word starts at column, else at the previous boundary
    // (toPreviousBoundary gives -1 when there is none, hence the max with 0); it ends at the next
    // boundary, or at column when column is at the line's end.
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(column);
    start = words.isAtBoundary() ? column : std::max<int>(0, words.toPreviousBoundary());
    words.setPosition(column);
    end = column >= text.size() ? column : std::max<int>(column, words.toNextBoundary());
}

// Shows the log to screen readers as editable multi-line text; every offset here is in UTF-16
// units over the whole log and is turned into a byte position through the view.
class TLogAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TLogAccessible(TLogView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    TLogView* View() const { return static_cast<TLogView*>(widget()); }

    // Without returning this for TextInterface, a screen reader would see a plain widget with no
    // text to read.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        // The Value text is the whole log.
        if (t == QAccessible::Value)
            return text(0, characterCount());
        return QAccessibleWidget::text(t);
    }

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index != 0 || !View()->HasSelection())
            return;
        // The selection runs from the smaller to the larger of cursor and anchor, whichever way it
        // was made.
        const std::size_t a = std::min(View()->CursorPosition(), View()->AnchorPosition());
        const std::size_t b = std::max(View()->CursorPosition(), View()->AnchorPosition());
        *start = View()->ToUtf16Offset(a);
        *end = View()->ToUtf16Offset(b);
    }
    int selectionCount() const override { return View()->HasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    // Removing the selection collapses it at the cursor.
    void removeSelection(int) override { View()->SetCursorPosition(View()->CursorPosition()); }
    void setSelection(int, int start, int end) override
    {
        View()->SetCursorPosition(View()->FromUtf16Offset(start));
        // The second call keeps the anchor, so the selection runs from start to end with the
        // cursor at end.
        View()->SetCursorPosition(View()->FromUtf16Offset(end), true);
    }
    int cursorPosition() const override { return View()->ToUtf16Offset(View()->CursorPosition()); }
    void setCursorPosition(int position) override { View()->SetCursorPosition(View()->FromUtf16Offset(position)); }
    QString text(int startOffset, int endOffset) const override
    {
        const std::size_t from = View()->FromUtf16Offset(startOffset);
        const std::size_t to = View()->FromUtf16Offset(endOffset);
        if (to <= from)
            return QString();
        // Offsets beyond the log come back from FromUtf16Offset as its end, so the slice never
        // runs past the bytes.
        return QString::fromUtf8(View()->Log().Bytes().data() + from, static_cast<qsizetype>(to - from));
    }
    int characterCount() const override { return View()->CharacterCount(); }
    QRect characterRect(int offset) const override
    {
        const QRect r = View()->CharacterRect(View()->FromUtf16Offset(offset));
        // CharacterRect is in viewport coordinates; the interface wants screen coordinates.
        return QRect(View()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return View()->ToUtf16Offset(View()->PositionAt(View()->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int startIndex, int) override
    {
        View()->SetCursorPosition(View()->FromUtf16Offset(startIndex));
    }
    // The log has no text attributes: an empty run at offset.
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

    // The piece of text of the given kind around offset: a character, a word, or the log's
    // line (which also serves for sentences and paragraphs).
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        const int count = characterCount();
        // Offsets outside the text are clamped to it.
        offset = std::clamp(offset, 0, count);
        if (type == QAccessible::NoBoundary) {
            *start = 0;
            *end = count;
            return text(0, count);
        }
        const TLogText& log = View()->Log();
        const std::size_t pos = View()->FromUtf16Offset(offset);
        const std::size_t line = log.LineOf(pos);
        // The line's start in UTF-16 units comes from subtracting the column within the line,
        // without counting from the log's beginning.
        const int lineStart = offset - log.ToColumn(line, pos);
        const QString lineText = log.LineText(line);
        const int column = offset - lineStart;
        // A character is two units when it starts with a high surrogate, so a pair is never split.
        // A word comes from WordAround within the line. Any other kind gets the whole line with
        // its break, except the last line. Example: line "ab" at offset 10 gives [10, 13).
        if (type == QAccessible::CharBoundary) {
            *start = offset;
            *end = std::min(count, offset + (column < lineText.size() && lineText.at(column).isHighSurrogate() ? 2 : 1));
        } else if (type == QAccessible::WordBoundary) {
            int wordStart = 0, wordEnd = 0;
            WordAround(lineText, column, wordStart, wordEnd);
            *start = lineStart + wordStart;
            *end = lineStart + wordEnd;
        } else {
            *start = lineStart;
            *end = std::min(count, lineStart + static_cast<int>(lineText.size()) + 1);
        }
        return text(*start, *end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        int s = 0, e = 0;
        textAtOffset(offset, type, &s, &e);
        // The piece before is the one holding the unit just before the current piece's start; at
        // the log's start there is none.
        if (s <= 0) {
            *start = *end = 0;
            return QString();
        }
        return textAtOffset(s - 1, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        int s = 0, e = 0;
        textAtOffset(offset, type, &s, &e);
        // The piece after starts where the current piece ends; at the log's end there is none.
        if (e >= characterCount()) {
            *start = *end = characterCount();
            return QString();
        }
        return textAtOffset(e, type, start, end);
    }
};

QAccessibleInterface* LogAccessibleFactory(const QString& className, QObject* object)
{
    // Qt asks each installed factory by class name; anything that is not a TLogView gets nullptr
    // and so Qt's own interface.
    if (className == QLatin1String("TLogView") && object && object->isWidgetType())
        return new TLogAccessible(static_cast<TLogView*>(object));
    return nullptr;
}

// Pixels left free on every side of the text: painting, hit testing and row counting all subtract
// it.
constexpr qreal Margin = 4;
// Laid-out lines kept at most; the view shows a few dozen.
constexpr std::size_t KeptLayouts = 512;

std::string Utf8(const QString& text)
{
    // Text from Qt is made into the log's form: LF breaks only, separators included.
    return LogLines(text.toStdString());
}

} // namespace

std::string LogLines(std::string_view text)
{
    // Every kind of break becomes LF first, then the UTF-8 forms of the line and paragraph
    // separators become LF too.
    std::string lf = NormalizeLineBreaks(text, "\n");
    // The line and paragraph separators are rare: looked for, then replaced in one pass.
    const auto separatorAt = [&lf](std::size_t at) {
        // Near the end compare takes a shorter piece and fails, and the at + 2 check guards the
        // index.
        return lf.compare(at, 2, "\xE2\x80") == 0 && at + 2 < lf.size() && (lf[at + 2] == '\xA8' || lf[at + 2] == '\xA9');
    };
    // find gives npos when absent, so min picks the earlier separator, or npos when neither
    // occurs.
    const std::size_t first = std::min(lf.find("\xE2\x80\xA8"), lf.find("\xE2\x80\xA9"));
    if (first == std::string::npos)
        return lf;
    // Compacting in place: each three-byte separator becomes one byte, so to never passes from.
    // Example: "a", a line separator, "b" becomes "a\nb".
    std::size_t to = first;
    for (std::size_t from = first; from < lf.size();) {
        if (separatorAt(from)) {
            lf[to++] = '\n';
            from += 3;
        } else {
            lf[to++] = lf[from++];
        }
    }
    lf.resize(to);
    return lf;
}

// ---- the view ----

TLogView::TLogView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // The static initializer runs once per process, so the factory is installed before the first
    // view however many views are made.
    static const bool factory = [] {
        QAccessible::installFactory(LogAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factory);
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute input methods would not send inputMethodEvent to the view.
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // The scroll bar counts lines, so one step is one line.
    verticalScrollBar()->setSingleStep(1);
    // Lines wrap to the view's width, so there is never anything to scroll sideways.
    horizontalScrollBar()->setRange(0, 0);
}

TLogView::~TLogView() = default;

// -- what the program does to the log

void TLogView::Clear()
{
    // The removal is told before the text goes, because TellRemoved needs the old bytes to form
    // its event.
    TellRemoved(0, FLog.Bytes());
    FLog.Clear();
    FCursor = FAnchor = 0;
    FTopLine = 0;
    FTopRow = 0;
    // Undo steps hold byte positions, which would not match the new text.
    ProgramChanged();
    DropLayouts();
    UpdateScrollBar();
    viewport()->update();
    // A cleared log counts as unmodified; Append leaves the flag as it is.
    setModified(false);
    emit textChanged();
}

void TLogView::Append(std::string_view text)
{
    const std::size_t pos = FLog.Size();
    // Taken before the append: lines added after it are laid out when first needed.
    const std::size_t lastLine = FLog.LineCount() - 1;
    FLog.Append(text);
    FLayouts.erase(lastLine); // only the old last line can have changed
    ProgramChanged();
    // Told after the append; pos lies in text that did not change, so its UTF-16 offset is the
    // same.
    TellInserted(pos, text);
    UpdateScrollBar();
    viewport()->update();
    emit textChanged();
}

void TLogView::SetText(std::string text)
{
    // The screen reader hears the whole old text removed and then the whole new text inserted.
    TellRemoved(0, FLog.Bytes());
    FLog.Assign(std::move(text));
    FCursor = FAnchor = 0;
    FTopLine = 0;
    FTopRow = 0;
    ProgramChanged();
    DropLayouts();
    TellInserted(0, FLog.Bytes());
    UpdateScrollBar();
    viewport()->update();
    emit textChanged();
}

void TLogView::ShowEnd()
{
    FCursor = FAnchor = FLog.Size();
    // -1 means no remembered x for up and down moves.
    FDesiredX = -1;
    EnsureCursorVisible();
    TellCursor();
    RestartBlink();
}

void TLogView::ProgramChanged()
{
    // shrink_to_fit also frees the history's memory.
    FUndo.clear();
    FUndo.shrink_to_fit();
    FRedo.clear();
    FRedo.shrink_to_fit();
    FTyping = false;
}

void TLogView::setPlainText(const QString& text)
{
    // Text set from outside counts as unmodified.
    SetText(Utf8(text));
    setModified(false);
}

QString TLogView::toPlainText() const
{
    // The stored LF text as it is.
    return QString::fromStdString(FLog.Bytes());
}

void TLogView::insertPlainText(const QString& text)
{
    const std::size_t from = std::min(FCursor, FAnchor);
    Replace(from, std::max(FCursor, FAnchor), Utf8(text));
}

void TLogView::setModified(bool modified)
{
    if (FModified == modified)
        return;
    FModified = modified;
    emit modificationChanged(modified);
}

void TLogView::SetCursorPosition(std::size_t pos, bool keepAnchor)
{
    // A position past the end is held at the end; keepAnchor extends the selection instead of
    // collapsing it.
    FCursor = std::min(pos, FLog.Size());
    if (!keepAnchor)
        FAnchor = FCursor;
    FDesiredX = -1;
    // Any cursor move ends typing, so the next typed text starts a new undo step.
    FTyping = false;
    EnsureCursorVisible();
    viewport()->update();
    TellCursor();
    RestartBlink();
}

QString TLogView::SelectedText() const
{
    const std::size_t from = std::min(FCursor, FAnchor);
    const std::size_t to = std::max(FCursor, FAnchor);
    return QString::fromUtf8(FLog.Bytes().data() + from, static_cast<qsizetype>(to - from));
}

// -- the user's edits

void TLogView::Replace(std::size_t from, std::size_t to, std::string_view text, bool mergeTyping)
{
    if (from == to && text.empty())
        return;
    // Typing merges into the previous step only when that step removed nothing and its inserted
    // text ends exactly at from. Example: "a" typed at 5 and "b" at 6 become one step {5, "",
    // "ab"}, undone together.
    const bool merge = mergeTyping && FTyping && from == to && !FUndo.empty() && FUndo.back().Removed.empty() &&
                       FUndo.back().Pos + FUndo.back().Inserted.size() == from;
    if (merge) {
        FUndo.back().Inserted.append(text);
    } else {
        // The removed bytes are copied before the edit; with the inserted text they are enough to
        // undo or redo the step.
        FUndo.push_back(TEdit{from, FLog.Bytes().substr(from, to - from), std::string(text)});
    }
    // A new edit makes the redo history meaningless.
    FRedo.clear();
    ApplyEdit(from, to - from, text);
    FCursor = FAnchor = from + text.size();
    // Only typed text leaves FTyping set, so a paste or a deletion never merges with what follows
    // it.
    FTyping = mergeTyping;
    FDesiredX = -1;
    EnsureCursorVisible();
    TellCursor();
    RestartBlink();
    setModified(true);
}

void TLogView::ApplyEdit(std::size_t pos, std::size_t removeBytes, std::string_view insert)
{
    // Removal is told before the bytes go and insertion after they arrive, so each event's offsets
    // are counted on the matching text.
    TellRemoved(pos, std::string_view(FLog.Bytes()).substr(pos, removeBytes));
    FLog.Remove(pos, pos + removeBytes);
    FLog.Insert(pos, insert);
    TellInserted(pos, insert);
    // Lines after pos may have moved, so every cached layout is dropped.
    DropLayouts();
    UpdateScrollBar();
    viewport()->update();
    emit textChanged();
}

void TLogView::undo()
{
    StepHistory(FUndo, FRedo, true);
}

void TLogView::redo()
{
    StepHistory(FRedo, FUndo, false);
}

// Takes the newest edit of one history, undoes or redoes it, and keeps it in the other.
void TLogView::StepHistory(std::vector<TEdit>& from, std::vector<TEdit>& to, bool undoing)
{
    if (from.empty())
        return;
    TEdit e = std::move(from.back());
    from.pop_back();
    // Undo removes what the step inserted and puts back what it removed; redo the reverse. The
    // cursor lands after the restored text.
    const std::string& gone = undoing ? e.Inserted : e.Removed;
    const std::string& back = undoing ? e.Removed : e.Inserted;
    ApplyEdit(e.Pos, gone.size(), back);
    FCursor = FAnchor = e.Pos + back.size();
    // Kept in the other history so the step can be reversed again.
    to.push_back(std::move(e));
    FTyping = false;
    EnsureCursorVisible();
    setModified(true);
}

void TLogView::copy() const
{
    if (HasSelection())
        QApplication::clipboard()->setText(SelectedText());
}

void TLogView::cut()
{
    if (!HasSelection())
        return;
    // Copy then delete: the deletion is one undo step.
    copy();
    clearSelectionText();
}

void TLogView::clearSelectionText()
{
    Replace(std::min(FCursor, FAnchor), std::max(FCursor, FAnchor), std::string_view());
}

void TLogView::paste()
{
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty())
        insertPlainText(text);
}

void TLogView::selectAll()
{
    FAnchor = 0;
    FCursor = FLog.Size();
    FTyping = false;
    viewport()->update();
    TellCursor();
    // Where the platform has a selection clipboard, selecting fills it, as other editors do.
    if (QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(SelectedText(), QClipboard::Selection);
}

void TLogView::InsertTyped(const QString& text)
{
    // mergeTyping true: consecutive typed text joins into one undo step.
    Replace(std::min(FCursor, FAnchor), std::max(FCursor, FAnchor), Utf8(text), true);
}

// -- telling a screen reader

void TLogView::TellInserted(std::size_t pos, std::string_view text)
{
    // Events are built only when an accessibility client is listening; the offset conversion costs
    // a scan of the text.
    if (!QAccessible::isActive() || text.empty())
        return;
    QAccessibleTextInsertEvent event(this, ToUtf16Offset(pos),
                                     QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    QAccessible::updateAccessibility(&event);
}

void TLogView::TellRemoved(std::size_t pos, std::string_view text)
{
    if (!QAccessible::isActive() || text.empty())
        return;
    QAccessibleTextRemoveEvent event(this, ToUtf16Offset(pos),
                                     QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    QAccessible::updateAccessibility(&event);
}

void TLogView::TellCursor()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent event(this, ToUtf16Offset(FCursor));
    QAccessible::updateAccessibility(&event);
}

int TLogView::CharacterCount() const
{
    return static_cast<int>(FLog.Utf16Size());
}

// Counted from the nearer end: a new report at the end of a long log costs only its own length.
int TLogView::ToUtf16Offset(std::size_t pos) const
{
    const char* text = FLog.Bytes().data();
    pos = std::min(pos, FLog.Size());
    // From the nearer end: past the middle, the units from pos to the end are subtracted from the
    // total. Example: with 1000 bytes and pos 990, only 10 bytes are scanned.
    if (pos > FLog.Size() / 2)
        return static_cast<int>(FLog.Utf16Size() - Utf16Units(text + pos, text + FLog.Size()));
    return static_cast<int>(Utf16Units(text, text + pos));
}

std::size_t TLogView::FromUtf16Offset(int offset) const
{
    // Always counted from the start of the log.
    return Utf8After(FLog.Bytes(), 0, FLog.Size(), offset);
}

// -- laying out what is shown

qreal TLogView::TextWidth() const
{
    // At least 1, so a tiny viewport still gives a positive width to lay out against.
    return std::max<qreal>(1, viewport()->width() - 2 * Margin);
}

QTextLayout* TLogView::Layout(std::size_t line) const
{
    // Wrapping depends on the width, so a new width makes every cached layout stale.
    if (FLayoutWidth != TextWidth()) {
        FLayouts.clear();
        FLayoutWidth = TextWidth();
    }
    if (auto found = FLayouts.find(line); found != FLayouts.end())
        return found->second.get();
    // A full cache is emptied at once rather than one entry at a time; a pointer returned earlier
    // lasts only until a call that lays out a new line.
    if (FLayouts.size() >= KeptLayouts)
        FLayouts.clear();
    // The viewport is the paint device whose font metrics the layout uses.
    auto layout = std::make_unique<QTextLayout>(FLog.LineText(line), font(), viewport());
    QTextOption option;
    // Rows break at word boundaries, and inside a word only when the word alone is too long.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    // The input method's text being composed appears inline at the cursor's column, underlined;
    // the log's bytes are not touched.
    if (!FPreedit.isEmpty() && line == FLog.LineOf(FCursor)) {
        const int column = FLog.ToColumn(line, FCursor);
        layout->setPreeditArea(column, FPreedit);
        QTextLayout::FormatRange underline;
        underline.start = column;
        underline.length = static_cast<int>(FPreedit.size());
        underline.format.setFontUnderline(true);
        layout->setFormats({underline});
    }
    layout->beginLayout();
    qreal y = 0;
    // Each row gets the full width and is placed under the one before; y adds up their heights.
    for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
        row.setLineWidth(FLayoutWidth);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    layout->endLayout();
    QTextLayout* made = layout.get();
    FLayouts.emplace(line, std::move(layout));
    return made;
}

void TLogView::DropLayouts()
{
    FLayouts.clear();
}

qreal TLogView::LineHeight(std::size_t line) const
{
    const QTextLayout* layout = Layout(line);
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    // A line's height is the bottom of its last row.
    return last.y() + last.height();
}

int TLogView::LineRows(std::size_t line) const
{
    return Layout(line)->lineCount();
}

void TLogView::RowOf(std::size_t pos, std::size_t& line, int& row) const
{
    line = FLog.LineOf(pos);
    const QTextLayout* layout = Layout(line);
    const QTextLine at = layout->lineForTextPosition(FLog.ToColumn(line, pos));
    // A position the layout cannot place is put on the last row.
    row = at.isValid() ? at.lineNumber() : layout->lineCount() - 1;
}

int TLogView::VisibleRows() const
{
    // A row count from the font's height, at least 1, for paging and for the scroll bar's page
    // step.
    return std::max(1, static_cast<int>((viewport()->height() - 2 * Margin) / fontMetrics().height()));
}

// The top row that shows the given row at the bottom: rows taken upwards until the view is full.
void TLogView::TopForBottom(std::size_t& line, int& row) const
{
    // Walks up one row at a time, into the last row of the line above when needed, adding heights
    // until the next row would not fit; line and row are left at the top row. Example: 100 pixels
    // of room and 20-pixel rows give the given row and four above it.
    const qreal room = viewport()->height() - 2 * Margin;
    qreal height = Layout(line)->lineAt(row).height();
    while (true) {
        std::size_t upLine = line;
        int upRow = row - 1;
        if (upRow < 0) {
            if (line == 0)
                break;
            upLine = line - 1;
            upRow = LineRows(upLine) - 1;
        }
        const qreal h = Layout(upLine)->lineAt(upRow).height();
        if (height + h > room)
            break;
        height += h;
        line = upLine;
        row = upRow;
    }
}

// The scroll bar's last value shows the last row at the bottom: found from the end, laying
// out only the last page.
void TLogView::UpdateScrollBar()
{
    // FEndLine and FEndRow become the furthest top position: the one that shows the last row at
    // the bottom.
    FEndLine = FLog.LineCount() - 1;
    FEndRow = LineRows(FEndLine) - 1;
    TopForBottom(FEndLine, FEndRow);
    const std::size_t last = FEndLine;
    // The flag stops scrollContentsBy, called by setValue, from overwriting FTopRow.
    FSettingScroll = true;
    QScrollBar* bar = verticalScrollBar();
    // The scroll bar's value is the top line, so its range ends at FEndLine; QScrollBar takes int,
    // hence the cap at INT_MAX.
    bar->setRange(0, static_cast<int>(std::min<std::size_t>(last, INT_MAX)));
    bar->setPageStep(VisibleRows());
    // A top past the furthest position (after a removal or a resize) is pulled back to it.
    if (FTopLine > last || (FTopLine == last && FTopRow > FEndRow)) {
        FTopLine = FEndLine;
        FTopRow = FEndRow;
    }
    bar->setValue(static_cast<int>(FTopLine));
    FSettingScroll = false;
}

void TLogView::ScrollTo(std::size_t line, int row)
{
    FTopLine = line;
    FTopRow = row;
    // The same limit as in UpdateScrollBar: the view never scrolls past a full last page.
    if (FTopLine > FEndLine || (FTopLine == FEndLine && FTopRow > FEndRow)) {
        FTopLine = FEndLine;
        FTopRow = FEndRow;
    }
    FSettingScroll = true;
    verticalScrollBar()->setValue(static_cast<int>(FTopLine));
    FSettingScroll = false;
    viewport()->update();
}

void TLogView::scrollContentsBy(int, int)
{
    if (!FSettingScroll) {
        FTopLine = static_cast<std::size_t>(verticalScrollBar()->value());
        // The scroll bar gives only a line: its first row, except on the end line, where the end
        // row keeps the last page full.
        FTopRow = FTopLine == FEndLine ? FEndRow : 0;
    }
    viewport()->update();
}

void TLogView::EnsureCursorVisible()
{
    std::size_t line = 0;
    int row = 0;
    RowOf(FCursor, line, row);
    // A cursor above the top is scrolled to, with its row at the top.
    if (line < FTopLine || (line == FTopLine && row < FTopRow)) {
        ScrollTo(line, row);
        return;
    }
    const qreal room = viewport()->height() - 2 * Margin;
    // A cursor more lines below the top than the view has rows cannot be on screen, so it is not
    // measured.
    if (line - FTopLine <= static_cast<std::size_t>(VisibleRows()) + 1) {
        // y starts at minus the top row's offset within its line, so it measures from the top of
        // the view.
        qreal y = -Layout(FTopLine)->lineAt(std::min(FTopRow, LineRows(FTopLine) - 1)).y();
        for (std::size_t l = FTopLine; l < line; ++l)
            y += LineHeight(l);
        const QTextLine at = Layout(line)->lineAt(row);
        // If the bottom of the cursor's row fits, the view stays and is only repainted.
        if (y + at.y() + at.height() <= room) {
            viewport()->update();
            return;
        }
    }
    // Otherwise the cursor's row goes to the bottom.
    TopForBottom(line, row);
    ScrollTo(line, row);
}

void TLogView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new size changes both the wrapping and the number of rows shown.
    DropLayouts();
    UpdateScrollBar();
}

void TLogView::changeEvent(QEvent* event)
{
    // A new font changes every row's height and wrapping.
    if (event->type() == QEvent::FontChange) {
        DropLayouts();
        UpdateScrollBar();
    }
    QAbstractScrollArea::changeEvent(event);
}

void TLogView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    const std::size_t lines = FLog.LineCount();
    // A log always has at least one line, so lines - 1 is valid.
    std::size_t line = std::min(FTopLine, lines - 1);
    const QTextLayout* top = Layout(line);
    // The top line starts above the margin by its top row's offset, so its earlier rows lie off
    // the view.
    qreal y = Margin - top->lineAt(std::min(FTopRow, top->lineCount() - 1)).y();
    const std::size_t selFrom = std::min(FCursor, FAnchor);
    const std::size_t selTo = std::max(FCursor, FAnchor);
    const std::size_t cursorLine = FLog.LineOf(FCursor);
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    // Stops once y is below the area to paint.
    for (; line < lines && y < area.bottom() + 1; ++line) {
        QTextLayout* layout = Layout(line);
        const qreal height = LineHeight(line);
        // Lines wholly above the area are not drawn, but their heights still count.
        if (y + height >= area.top()) {
            QList<QTextLayout::FormatRange> selections;
            const std::size_t start = FLog.LineStart(line);
            const std::size_t end = FLog.LineEnd(line);
            // The part of the selection on this line; selFrom may equal end when the selection
            // starts at the line's break, which gives an empty range that is not added.
            if (selFrom != selTo && selFrom <= end && selTo > start) {
                QTextLayout::FormatRange range;
                range.start = FLog.ToColumn(line, std::max(selFrom, start));
                range.length = FLog.ToColumn(line, std::min(selTo, end)) - range.start;
                range.format = selected;
                if (range.length > 0)
                    selections.append(range);
            }
            layout->draw(&painter, QPointF(Margin, y), selections);
            // The cursor shows only while the blink is on and the view has the focus;
            // FPreeditCursor puts it inside the text being composed.
            if (line == cursorLine && FCursorOn && hasFocus())
                layout->drawCursor(&painter, QPointF(Margin, y), FLog.ToColumn(line, FCursor) + FPreeditCursor);
        }
        y += height;
    }
}

QRect TLogView::CharacterRect(std::size_t pos) const
{
    std::size_t line = 0;
    int row = 0;
    RowOf(pos, line, row);
    // Lines outside about a page from the top give an empty rectangle, which cursorRect passes on
    // unchanged.
    if (line < FTopLine || line - FTopLine > static_cast<std::size_t>(VisibleRows()) + 1)
        return QRect();
    qreal y = Margin - Layout(FTopLine)->lineAt(std::min(FTopRow, LineRows(FTopLine) - 1)).y();
    for (std::size_t l = FTopLine; l < line; ++l)
        y += LineHeight(l);
    const QTextLine at = Layout(line)->lineAt(row);
    const int column = FLog.ToColumn(line, pos);
    const qreal x = at.cursorToX(column);
    // Width to the next position, or one pixel at the end of a row.
    const qreal next = column < at.textStart() + at.textLength() ? at.cursorToX(column + 1) : x + 1;
    return QRectF(Margin + x, y + at.y(), std::max<qreal>(1, next - x), at.height()).toAlignedRect();
}

QRect TLogView::cursorRect() const
{
    QRect r = CharacterRect(FCursor);
    // The cursor is a one-pixel-wide bar.
    if (r.isValid())
        r.setWidth(1);
    return r;
}

std::size_t TLogView::PositionAt(const QPoint& point) const
{
    const std::size_t lines = FLog.LineCount();
    std::size_t line = std::min(FTopLine, lines - 1);
    qreal y = Margin - Layout(line)->lineAt(std::min(FTopRow, LineRows(line) - 1)).y();
    // A point in the top margin hits the top row shown.
    if (point.y() < Margin) {
        const QTextLine at = Layout(line)->lineAt(std::min(FTopRow, LineRows(line) - 1));
        return FLog.FromColumn(line, at.xToCursor(point.x() - Margin));
    }
    for (;; ++line) {
        const qreal height = LineHeight(line);
        // A point below all the text hits the last line's last row, so the loop always returns.
        if (point.y() < y + height || line + 1 == lines) {
            const QTextLayout* layout = Layout(line);
            for (int row = 0; row < layout->lineCount(); ++row) {
                const QTextLine at = layout->lineAt(row);
                if (point.y() < y + at.y() + at.height() || row + 1 == layout->lineCount())
                    return FLog.FromColumn(line, at.xToCursor(point.x() - Margin));
            }
        }
        y += height;
    }
}

// -- moving the cursor

// A character (or a word) on: within a line as its layout moves, over a line break by one byte.
std::size_t TLogView::Next(std::size_t pos, QTextLayout::CursorMode mode) const
{
    const std::size_t line = FLog.LineOf(pos);
    // At a line's end, one byte on passes the '\n' to the next line's start; at the log's end the
    // position stays.
    if (pos >= FLog.LineEnd(line))
        return std::min(pos + 1, FLog.Size());
    return FLog.FromColumn(line, Layout(line)->nextCursorPosition(FLog.ToColumn(line, pos), mode));
}

std::size_t TLogView::Previous(std::size_t pos, QTextLayout::CursorMode mode) const
{
    const std::size_t line = FLog.LineOf(pos);
    // At a line's start, one byte back lands on the previous line's '\n', its end.
    if (pos <= FLog.LineStart(line))
        return pos == 0 ? 0 : pos - 1;
    return FLog.FromColumn(line, Layout(line)->previousCursorPosition(FLog.ToColumn(line, pos), mode));
}

std::size_t TLogView::MoveVertically(std::size_t pos, int rows) const
{
    std::size_t line = 0;
    int row = 0;
    RowOf(pos, line, row);
    // The x kept from earlier vertical moves, so passing shorter rows does not lose the column.
    const qreal x = FDesiredX >= 0 ? FDesiredX : Layout(line)->lineAt(row).cursorToX(FLog.ToColumn(line, pos));
    for (; rows > 0; --rows) {
        if (row + 1 < LineRows(line)) {
            ++row;
        } else if (line + 1 < FLog.LineCount()) {
            ++line;
            row = 0;
        } else {
            // Moving past the last row goes to the end of the log; past the first row, to 0 below.
            return FLog.Size();
        }
    }
    for (; rows < 0; ++rows) {
        if (row > 0) {
            --row;
        } else if (line > 0) {
            --line;
            row = LineRows(line) - 1;
        } else {
            return 0;
        }
    }
    return FLog.FromColumn(line, Layout(line)->lineAt(row).xToCursor(x));
}

bool TLogView::MoveKey(QKeyEvent* event)
{
    enum TMove { ForwardChar, BackChar, ForwardWord, BackWord, Down, Up, PageDown, PageUp, RowStart, RowEnd,
                 LineStart, LineEnd, Start, End };
    struct TKey {
        QKeySequence::StandardKey Move;
        QKeySequence::StandardKey Select;
        TMove How;
    };
    // The platform's standard keys for each move, one for moving and one for selecting.
    static const TKey keys[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, ForwardChar},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, BackChar},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, ForwardWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, BackWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Down},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Up},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, PageDown},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, PageUp},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, RowStart},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, RowEnd},
        {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock, LineStart},
        {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock, LineEnd},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Start},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, End},
    };
    for (const TKey& key : keys) {
        // When the selecting key matches, the anchor stays where it is.
        const bool select = event->matches(key.Select);
        if (!select && !event->matches(key.Move))
            continue;
        std::size_t pos = FCursor;
        const qreal desiredX = FDesiredX;
        std::size_t line = 0;
        int row = 0;
        bool vertical = false;
        switch (key.How) {
        case ForwardChar: pos = Next(pos); break;
        case BackChar: pos = Previous(pos); break;
        case ForwardWord: pos = Next(pos, QTextLayout::SkipWords); break;
        case BackWord: pos = Previous(pos, QTextLayout::SkipWords); break;
        case Down: pos = MoveVertically(pos, 1); vertical = true; break;
        case Up: pos = MoveVertically(pos, -1); vertical = true; break;
        case PageDown: pos = MoveVertically(pos, VisibleRows()); vertical = true; break;
        case PageUp: pos = MoveVertically(pos, -VisibleRows()); vertical = true; break;
        case RowStart:
        case RowEnd: {
            RowOf(pos, line, row);
            const QTextLine at = Layout(line)->lineAt(row);
            if (key.How == RowStart) {
                pos = FLog.FromColumn(line, at.textStart());
            } else {
                pos = FLog.FromColumn(line, at.textStart() + at.textLength());
                // The end of a wrapped row before its break stays on that row.
                if (row + 1 < LineRows(line) && pos > FLog.LineStart(line))
                    pos = Previous(pos);
            }
            break;
        }
        case LineStart: pos = FLog.LineStart(FLog.LineOf(pos)); break;
        case LineEnd: pos = FLog.LineEnd(FLog.LineOf(pos)); break;
        case Start: pos = 0; break;
        case End: pos = FLog.Size(); break;
        }
        // The first of a run of vertical moves records the x where the cursor stands before it
        // moves.
        if (vertical && desiredX < 0) {
            RowOf(FCursor, line, row);
            FDesiredX = Layout(line)->lineAt(row).cursorToX(FLog.ToColumn(line, FCursor));
        }
        // SetCursorPosition clears FDesiredX; vertical moves put it back so the next one keeps the
        // column, others leave it cleared.
        const qreal keepX = vertical ? FDesiredX : -1;
        SetCursorPosition(pos, select);
        FDesiredX = keepX;
        if (select && QApplication::clipboard()->supportsSelection())
            QApplication::clipboard()->setText(SelectedText(), QClipboard::Selection);
        return true;
    }
    return false;
}

void TLogView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (MoveKey(event)) {
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        // With a selection the selection goes; otherwise everything from the previous word's start
        // to the cursor.
        Replace(HasSelection() ? std::min(FCursor, FAnchor) : Previous(FCursor, QTextLayout::SkipWords), std::max(FCursor, FAnchor), {});
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        Replace(std::min(FCursor, FAnchor), HasSelection() ? std::max(FCursor, FAnchor) : Next(FCursor, QTextLayout::SkipWords), {});
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
        if (HasSelection()) {
            clearSelectionText();
        } else if (FCursor > 0) {
            // One code point back, as editors do, so that a combined character can be taken apart.
            std::size_t from = FCursor - 1;
            // Steps back over continuation bytes to the code point's first byte. Example: after
            // "é" (C3 A9), from moves from A9 to C3 and two bytes go.
            while (from > 0 && (static_cast<unsigned char>(FLog.Bytes()[from]) & 0xC0) == 0x80)
                --from;
            Replace(from, FCursor, {});
        }
    } else if (event->matches(QKeySequence::Delete)) {
        // Delete without a selection removes one layout step forward (a whole character), or the
        // line break at a line's end.
        if (HasSelection())
            clearSelectionText();
        else if (FCursor < FLog.Size())
            Replace(FCursor, Next(FCursor), {});
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return and Enter type an LF, merging with the typing around them.
        InsertTyped(QStringLiteral("\n"));
    } else {
        const QString text = event->text();
        // Tab and surrogate halves count as typing along with printable characters; control
        // characters do not.
        const bool printable = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
            return c.isPrint() || c == QLatin1Char('\t') || c.isSurrogate();
        });
        // Ctrl or Alt with a letter is a shortcut, not typing; both together are AltGr on some systems.
        const Qt::KeyboardModifiers chord = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        // Text that is not typing is passed to QAbstractScrollArea, which may use it or leave it
        // to the parents.
        if (!printable || (chord && chord != (Qt::ControlModifier | Qt::AltModifier))) {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        InsertTyped(text);
    }
    event->accept();
}

bool TLogView::event(QEvent* event)
{
    // Tab is typed into the log, as in any editor, rather than moving the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Otherwise Qt would use Tab to move the focus before keyPressEvent ever saw it.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            keyPressEvent(key);
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The editing keys belong to the log while it has the focus.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting ShortcutOverride makes Qt deliver these keys as key presses instead of firing
        // a window action bound to the same keys.
        for (QKeySequence::StandardKey k : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                                            QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo}) {
            if (key->matches(k)) {
                event->accept();
                return true;
            }
        }
    }
    return QAbstractScrollArea::event(event);
}

// -- the mouse

void TLogView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Shift with a click extends the selection.
        const bool extend = event->modifiers() & Qt::ShiftModifier;
        SetCursorPosition(PositionAt(event->position().toPoint()), extend);
        FDragging = true;
    } else if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        const QString text = QApplication::clipboard()->text(QClipboard::Selection);
        if (!text.isEmpty()) {
            SetCursorPosition(PositionAt(event->position().toPoint()));
            // The middle button pastes the selection clipboard at the click; FTyping is cleared so
            // the paste does not merge with later typing.
            InsertTyped(text);
            FTyping = false;
        }
    }
}

void TLogView::mouseMoveEvent(QMouseEvent* event)
{
    if (!FDragging || !(event->buttons() & Qt::LeftButton))
        return;
    // Above the view the drag scrolls up one row per mouse move. Below it, the point is pushed a
    // row past the bottom, so PositionAt lands beyond the view and EnsureCursorVisible scrolls
    // down.
    QPoint at = event->position().toPoint();
    // Dragging past the top or the bottom scrolls a row at a time.
    if (at.y() < 0 && (FTopLine > 0 || FTopRow > 0)) {
        if (FTopRow > 0)
            ScrollTo(FTopLine, FTopRow - 1);
        else
            ScrollTo(FTopLine - 1, LineRows(FTopLine - 1) - 1);
        at.setY(0);
    } else if (at.y() > viewport()->height()) {
        at.setY(viewport()->height() + fontMetrics().height());
    }
    // Only the cursor moves; the anchor stays where the press put it.
    FCursor = PositionAt(at);
    FDesiredX = -1;
    EnsureCursorVisible();
    viewport()->update();
}

void TLogView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        FDragging = false;
        if (HasSelection() && QApplication::clipboard()->supportsSelection())
            QApplication::clipboard()->setText(SelectedText(), QClipboard::Selection);
        // The screen reader hears the cursor once, at release, not on each drag step.
        TellCursor();
    }
}

void TLogView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::size_t pos = PositionAt(event->position().toPoint());
    const std::size_t line = FLog.LineOf(pos);
    const QString text = FLog.LineText(line);
    int start = 0, end = 0;
    // WordAround's range becomes the selection: anchor at its start, cursor at its end.
    WordAround(text, FLog.ToColumn(line, pos), start, end);
    FAnchor = FLog.FromColumn(line, start);
    FCursor = FLog.FromColumn(line, end);
    FTyping = false;
    viewport()->update();
    if (HasSelection() && QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(SelectedText(), QClipboard::Selection);
}

QMenu* TLogView::createStandardContextMenu()
{
    // Qt's own words for an editor's menu, so that its translations apply.
    const auto tr = [](const char* text) { return QCoreApplication::translate("QWidgetTextControl", text); };
    const auto withKey = [](const QString& text, QKeySequence::StandardKey key) {
        return text + QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
    };
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("LogContextMenu"));
    QAction* a = menu->addAction(withKey(tr("&Undo"), QKeySequence::Undo), this, &TLogView::undo);
    a->setEnabled(isUndoAvailable());
    a = menu->addAction(withKey(tr("&Redo"), QKeySequence::Redo), this, &TLogView::redo);
    a->setEnabled(isRedoAvailable());
    menu->addSeparator();
    a = menu->addAction(withKey(tr("Cu&t"), QKeySequence::Cut), this, &TLogView::cut);
    a->setEnabled(HasSelection());
    a = menu->addAction(withKey(tr("&Copy"), QKeySequence::Copy), this, &TLogView::copy);
    a->setEnabled(HasSelection());
    a = menu->addAction(withKey(tr("&Paste"), QKeySequence::Paste), this, &TLogView::paste);
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // Paste is enabled only when the clipboard holds text.
    a->setEnabled(clip && clip->hasText());
    a = menu->addAction(tr("Delete"), this, &TLogView::clearSelectionText);
    a->setEnabled(HasSelection());
    menu->addSeparator();
    a = menu->addAction(withKey(tr("Select All"), QKeySequence::SelectAll), this, &TLogView::selectAll);
    a->setEnabled(FLog.Size() > 0);
    return menu;
}

void TLogView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    // WA_DeleteOnClose frees the menu once it closes, since popup returns at once.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// -- the cursor's blinking and the focus

void TLogView::RestartBlink()
{
    // The cursor shows at once; the timer flips it every half of the flash time, a full on-off
    // cycle per flash time, and a flash time of 0 means no blinking.
    FCursorOn = true;
    const int flash = QApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0)
        FBlink.start(flash / 2, this);
    else
        FBlink.stop();
    viewport()->update();
}

void TLogView::timerEvent(QTimerEvent* event)
{
    // Only the blink timer is handled here; others go to the base class.
    if (event->timerId() == FBlink.timerId()) {
        FCursorOn = !FCursorOn;
        viewport()->update();
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

void TLogView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
}

void TLogView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    FBlink.stop();
    // The cursor is hidden while the view has no focus.
    FCursorOn = false;
    viewport()->update();
}

// -- input methods: the text being composed is shown in place, the committed text typed

void TLogView::inputMethodEvent(QInputMethodEvent* event)
{
    const std::size_t line = FLog.LineOf(FCursor);
    // A commit or a replacement ends the composition: the preedit is cleared, and the replacement,
    // given in UTF-16 relative to the cursor's column, is selected for InsertTyped to replace.
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        FPreedit.clear();
        FLayouts.erase(line);
        if (event->replacementLength() > 0) {
            const int column = FLog.ToColumn(line, FCursor);
            const std::size_t from = FLog.FromColumn(line, column + event->replacementStart());
            const std::size_t to = FLog.FromColumn(line, column + event->replacementStart() + event->replacementLength());
            SetCursorPosition(from);
            FAnchor = to;
        }
        // An empty commit over a selected replacement deletes the selection.
        if (!event->commitString().isEmpty() || HasSelection())
            InsertTyped(event->commitString());
    }
    FPreedit = event->preeditString();
    // The composing cursor is at the end of the preedit unless a Cursor attribute places it.
    FPreeditCursor = static_cast<int>(FPreedit.size());
    for (const QInputMethodEvent::Attribute& a : event->attributes())
        if (a.type == QInputMethodEvent::Cursor)
            FPreeditCursor = a.start;
    // The cursor's line is laid out again at the next paint, with the new preedit.
    FLayouts.erase(FLog.LineOf(FCursor));
    viewport()->update();
    event->accept();
}

QVariant TLogView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const std::size_t line = FLog.LineOf(FCursor);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImCursorRectangle:
        return cursorRect();
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        // Positions are columns within the cursor's line, matching ImSurroundingText, which is
        // that line.
        return FLog.ToColumn(line, FCursor);
    case Qt::ImAnchorPosition:
        // An anchor on another line is reported as the cursor's column, since it lies outside the
        // surrounding text.
        return FLog.LineOf(FAnchor) == line ? FLog.ToColumn(line, FAnchor) : FLog.ToColumn(line, FCursor);
    case Qt::ImSurroundingText:
        return FLog.LineText(line);
    case Qt::ImCurrentSelection:
        return SelectedText();
    case Qt::ImMaximumTextLength:
        // An empty QVariant: no length limit.
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
