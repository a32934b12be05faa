#include "qt/UQtResultLines.h"

#include "qt/UQtServices.h"
#include "text/URecordFile.h"
#include "text/UUtf8.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstring>
#include <vector>

void TEditLines::Clear()
{
    FEdit->clear();
    FBlocksAtDrop = 0;
}

void TEditLines::Add(const std::string& text)
{
    QTextDocument* doc = FEdit->document();
    // An empty last block means the log ends with a line break (or is empty).
    const bool atLineStart = doc->lastBlock().length() <= 1;
    const QString t = QString::fromStdString(NormalizeLineBreaks(text, "\n"));
    if (doc->isEmpty()) {
        // Much faster than a cursor for a long listing written to a cleared log.
        FEdit->setPlainText(t + QLatin1Char('\n'));
        FBlocksAtDrop = doc->blockCount();
        ShowEnd();
        return;
    }
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(atLineStart ? t + QLatin1Char('\n') : QLatin1Char('\n') + t);
    // A screen reader would hear the whole log inserted again: with one listening, keep the layouts.
    if (doc->blockCount() >= 2 * FBlocksAtDrop + DropLayoutsFrom && !QAccessible::isActive())
        DropLineLayouts();
    ShowEnd();
}

// The editor keeps the line layout of every block it has shown, and a log that follows each new
// report shows every line once: about 80 bytes a line more than the same text opened, for good.
// A fresh document layout frees them all; the editor then lays out again only what it shows.
// It costs a pass over the whole log, so it is done each time the log has doubled: the cost
// per line stays constant, and the layouts kept are at most those of the newer half.
void TEditLines::DropLineLayouts()
{
    const TBusyCursor busy;
    QTextDocument* doc = FEdit->document();
    auto* fresh = new QPlainTextDocumentLayout(doc);
    fresh->setPaintDevice(FEdit->viewport());
    fresh->setCursorWidth(FEdit->cursorWidth());
    doc->setDocumentLayout(fresh); // deletes the old layout and every block's
    // The editor gives a new layout its width when its viewport is resized.
    QResizeEvent resized(FEdit->viewport()->size(), QSize());
    QCoreApplication::sendEvent(FEdit->viewport(), &resized);
    FBlocksAtDrop = doc->blockCount();
}

namespace {

// Long texts go into the editor and out to a file in pieces of about a million
// characters; a surrogate pair is never split.
qsizetype PieceEnd(QStringView text, qsizetype from)
{
    constexpr qsizetype PieceChars = 1 << 20;
    qsizetype to = std::min(text.size(), from + PieceChars);
    if (to < text.size() && text.at(to - 1).isHighSurrogate())
        ++to;
    return to;
}

// The raw text keeps every character as typed; only the block separators
// become CR LF, in one pass into a string of its final size (QString::replace
// by a longer text is far slower on a large log).
QString CrLfText(QStringView raw)
{
    const QChar paragraph = QChar::ParagraphSeparator;
    const qsizetype breaks = raw.count(paragraph);
    if (raw.contains(QChar::LineSeparator)) {
        // Rare (pasted text): character by character.
        QString text;
        text.reserve(raw.size() + breaks + 16);
        for (QChar c : raw) {
            if (c == paragraph || c == QChar::LineSeparator)
                text += QLatin1String("\r\n");
            else
                text += c;
        }
        return text;
    }
    QString text(raw.size() + breaks, Qt::Uninitialized);
    QChar* to = text.data();
    qsizetype from = 0;
    for (qsizetype at; (at = raw.indexOf(paragraph, from)) >= 0; from = at + 1) {
        std::memcpy(to, raw.data() + from, static_cast<std::size_t>(at - from) * sizeof(QChar));
        to += at - from;
        *to++ = QLatin1Char('\r');
        *to++ = QLatin1Char('\n');
    }
    std::memcpy(to, raw.data() + from, static_cast<std::size_t>(raw.size() - from) * sizeof(QChar));
    return text;
}

// A piece of the log as its record holds it, into text (reused): block and line
// separators become CR LF, in one pass.
void CrLfPiece(QStringView raw, QString& text)
{
    text.resize(2 * raw.size());
    char16_t* to = reinterpret_cast<char16_t*>(text.data());
    for (const char16_t *from = raw.utf16(), *end = from + raw.size(); from != end; ++from) {
        if (*from == 0x2029 || *from == 0x2028) {
            *to++ = u'\r';
            *to++ = u'\n';
        } else {
            *to++ = *from;
        }
    }
    text.resize(to - reinterpret_cast<char16_t*>(text.data()));
}

} // namespace

std::string TEditLines::Text() const
{
    return CrLfText(FEdit->document()->toRawText()).toStdString();
}

std::string TEditLines::TextStart(std::size_t maxBytes) const
{
    std::string start;
    const QTextDocument* doc = FEdit->document();
    for (QTextBlock block = doc->begin(); block.isValid() && start.size() <= maxBytes; block = block.next()) {
        if (block != doc->begin())
            start += "\r\n";
        start += CrLfText(block.text()).toStdString();
    }
    return start.substr(0, Utf8Prefix(start, maxBytes));
}

void TEditLines::SaveToFile(const std::string& path) const
{
    // The core's encoder, a piece at a time: neither a whole CR LF copy nor a whole
    // encoded copy of the log sits beside the editor's text.
    const QString raw = FEdit->document()->toRawText();
    std::vector<qsizetype> starts{0};
    while (starts.back() < raw.size())
        starts.push_back(PieceEnd(raw, starts.back()));
    // One buffer each for the text and the bytes of every piece: fresh ones would cost
    // a page fault per 4 KiB each time.
    QString text;
    QByteArray utf8;
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    WriteRecordFile(path, [&](std::size_t k, std::string_view& piece) {
        if (k + 1 >= starts.size())
            return false;
        CrLfPiece(QStringView(raw).mid(starts[k], starts[k + 1] - starts[k]), text);
        utf8.resize(toUtf8.requiredSpace(text.size()));
        utf8.resize(toUtf8.appendToBuffer(utf8.data(), text) - utf8.data());
        piece = std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        return true;
    });
}

void TEditLines::SetText(const std::string& text)
{
    const QString t = QString::fromStdString(NormalizeLineBreaks(text, "\n"));
    // A record of tens of megabytes takes seconds: it goes in a piece at a time behind a
    // progress dialog, which together costs no more than one setPlainText.
    FEdit->clear();
    QTextCursor cursor(FEdit->document());
    TQtProgress progress(FEdit->window(), QStringLiteral("正在打开记录文件……"), LongText);
    for (qsizetype from = 0; from < t.size();) {
        const qsizetype to = PieceEnd(t, from);
        cursor.insertText(QStringView(t).mid(from, to - from).toString());
        progress.Step(to, t.size());
        from = to;
    }
    // Shown from the top, as an editor shows a file: scrolling a large record to its
    // end would lay out every line on the way.
    FEdit->moveCursor(QTextCursor::Start);
    FBlocksAtDrop = FEdit->document()->blockCount();
}

void TEditLines::ShowEnd()
{
    FEdit->moveCursor(QTextCursor::End);
    FEdit->verticalScrollBar()->setValue(FEdit->verticalScrollBar()->maximum());
}
