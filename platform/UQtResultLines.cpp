#include "platform/UQtResultLines.h"

#include "platform/URecordFile.h"

#include <QPlainTextEdit>
#include <algorithm>
#include <QStringEncoder>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

void TEditLines::Clear()
{
    FEdit->clear();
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
        ShowEnd();
        return;
    }
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(atLineStart ? t + QLatin1Char('\n') : QLatin1Char('\n') + t);
    ShowEnd();
}

namespace {

// The raw text keeps every character as typed; only the block separators
// become CR LF, in one pass into a string of its final size (QString::replace
// by a longer text is far slower on a large log).
QString CrLfText(const QPlainTextEdit* edit)
{
    const QString raw = edit->document()->toRawText();
    const auto isBreak = [](QChar c) { return c == QChar::ParagraphSeparator || c == QChar::LineSeparator; };
    const qsizetype breaks = std::count_if(raw.cbegin(), raw.cend(), isBreak);
    QString text(raw.size() + breaks, Qt::Uninitialized);
    QChar* to = text.data();
    for (QChar c : raw) {
        if (isBreak(c)) {
            *to++ = QLatin1Char('\r');
            *to++ = QLatin1Char('\n');
        } else {
            *to++ = c;
        }
    }
    return text;
}

} // namespace

std::string TEditLines::Text() const
{
    return CrLfText(FEdit).toStdString();
}

void TEditLines::SaveToFile(const std::string& path) const
{
    const QString text = CrLfText(FEdit);
    QStringEncoder encoder("GB18030");
    const QByteArray encoded = encoder.encode(text);
    const std::string_view bytes(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    // Rarely GB18030 bytes are valid UTF-8 that reads as other text; the core decides that case.
    if (IsValidUtf8(bytes) && bytes != text.toStdString())
        WriteFileAtomic(path, RecordBytes(text.toStdString()));
    else
        WriteFileAtomic(path, bytes);
}

void TEditLines::SetText(const std::string& text)
{
    FEdit->setPlainText(QString::fromStdString(NormalizeLineBreaks(text, "\n")));
    ShowEnd();
}

void TEditLines::ShowEnd()
{
    FEdit->moveCursor(QTextCursor::End);
    FEdit->verticalScrollBar()->setValue(FEdit->verticalScrollBar()->maximum());
}
