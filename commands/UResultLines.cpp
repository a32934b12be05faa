/*
 * Handles line breaks for the result log. NormalizeLineBreaks rewrites every break to a single
 * ending, and TStringLines keeps its content in CR LF through Add and SetText. The TLines file
 * methods pass text through the record-file encoding, saving it in pieces of one mebibyte.
 */
#include "commands/UResultLines.h"

#include "lattice/UProgress.h"
#include "text/URecordFile.h"

#include <algorithm>
#include <cstring>

std::string NormalizeLineBreaks(std::string_view text, std::string_view eol)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    if (text.find('\r') == std::string_view::npos) {
        // The common case, LF only: sized once and filled with memchr and memcpy.
        const std::size_t breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        // The exact output size: each one-byte LF becomes eol.size() bytes, so "a\nb" with CR LF
        // gives 3 - 1 + 2 = 4.
        out.resize(text.size() - breaks + breaks * eol.size());
        char* to = out.data();
        const char* from = text.data();
        const char* const end = from + text.size();
        while (const void* hit = std::memchr(from, '\n', static_cast<std::size_t>(end - from))) {
            const char* lf = static_cast<const char*>(hit);
            std::memcpy(to, from, static_cast<std::size_t>(lf - from));
            to += lf - from;
            std::memcpy(to, eol.data(), eol.size());
            to += eol.size();
            from = lf + 1;
        }
        std::memcpy(to, from, static_cast<std::size_t>(end - from));
        to += end - from;
        out.resize(static_cast<std::size_t>(to - out.data()));
        return out;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        out.append(text.data() + start, i - start);
        out.append(eol);
        // A CR followed by LF is one break, so "a\r\nb" gets one eol and "a\r\rb" gets two.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
    return out;
}

void TLines::Add(const std::string& text, TProgress& progress)
{
    Add(text);
    // Runs after the text is in and reports 1 of 1, so progress reaches its total in one step.
    progress.Step(1, 1);
}

void TLines::LoadFromFile(const std::string& path)
{
    // The file's bytes go before the editor takes its copy of the text.
    const std::string text = DecodeRecord(ReadRecordFile(path));
    SetText(text);
}

void TLines::SaveToFile(const std::string& path, TProgress* progress) const
{
    const std::string text = Text();
    // In pieces, as the window saves: the same encoder sees the same cuts.
    constexpr std::size_t PieceBytes = 1 << 20;
    // Whole pieces plus one: 2.5 MiB gives 3, and empty text gives 1.
    const auto pieces = static_cast<long long>(text.size() / PieceBytes + 1);
    WriteRecordFile(path, [&](std::size_t k, std::string_view& piece) {
        if (progress)
            progress->Step(std::min(static_cast<long long>(k), pieces), pieces);
        // Stops once k pieces cover the text. Since k = 0 always writes, empty text still writes
        // one empty piece.
        if (k > 0 && k * PieceBytes >= text.size())
            return false;
        piece = std::string_view(text).substr(std::min(k * PieceBytes, text.size()), PieceBytes);
        return true;
    });
}

void TStringLines::Clear()
{
    FContent.clear();
}

void TStringLines::Add(const std::string& text)
{
    // Where the break goes depends on the last byte: "a" followed by Add("b") gives "a\r\nb",
    // while "a\r\n" followed by Add("b") gives "a\r\nb\r\n".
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
