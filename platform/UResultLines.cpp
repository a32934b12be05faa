/*
 * Line-break normalisation and the record-file round trip for line containers. TLines loads
 * through DecodeRecord and saves through RecordBytes and WriteFileAtomic; TStringLines keeps its
 * text in memory with CR LF breaks.
 */
#include "platform/UResultLines.h"

#include "platform/URecordFile.h"

std::string NormalizeLineBreaks(std::string_view text, std::string_view eol)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        out.append(text, start, i - start);
        out.append(eol);
        // CR LF is one break, a lone CR or LF is another; each becomes eol. Example: "a\r\nb\rc"
        // with "\n" gives "a\nb\nc".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    out.append(text, start, std::string_view::npos);
    return out;
}

void TLines::LoadFromFile(const std::string& path)
{
    SetText(DecodeRecord(ReadRecordFile(path)));
}

void TLines::SaveToFile(const std::string& path) const
{
    WriteFileAtomic(path, RecordBytes(Text()));
}

void TStringLines::Clear()
{
    FContent.clear();
}

void TStringLines::Add(const std::string& text)
{
    // Add keeps each text on its own line: after a break (or in empty content) it appends the text
    // and then CR LF; otherwise the break comes first and the content ends without one.
    const bool atLineStart = FContent.empty() || FContent.back() == '\n' || FContent.back() == '\r';
    if (atLineStart) {
        FContent += NormalizeLineBreaks(text, "\r\n");
        FContent += "\r\n";
    } else {
        FContent += "\r\n";
        FContent += NormalizeLineBreaks(text, "\r\n");
    }
}

std::string TStringLines::Text() const
{
    return FContent;
}

void TStringLines::SetText(const std::string& text)
{
    FContent = NormalizeLineBreaks(text, "\r\n");
}
