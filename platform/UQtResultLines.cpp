#include "platform/UQtResultLines.h"

#include <QPlainTextEdit>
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
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(atLineStart ? t + QLatin1Char('\n') : QLatin1Char('\n') + t);
    ShowEnd();
}

std::string TEditLines::Text() const
{
    // Raw text keeps every character as typed; only the block separators change.
    QString raw = FEdit->document()->toRawText();
    for (QChar& ch : raw)
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator)
            ch = QLatin1Char('\n');
    return NormalizeLineBreaks(raw.toStdString(), "\r\n");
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
