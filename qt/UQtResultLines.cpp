#include "qt/UQtResultLines.h"

#include "lattice/UProgress.h"
#include "qt/ULogView.h"
#include "text/URecordFile.h"
#include "text/UUtf8.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The view's lines end in LF; a record's and Text()'s in CR LF.
void AppendCrLf(std::string_view text, std::string& out)
{
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find('\n', from);
        if (at == std::string_view::npos) {
            out.append(text.substr(from));
            return;
        }
        out.append(text.substr(from, at - from));
        out.append("\r\n");
        from = at + 1;
    }
}

} // namespace

void TEditLines::Clear()
{
    FView->Clear();
}

void TEditLines::Add(const std::string& text)
{
    const TLogText& log = FView->Log();
    // An empty last line means the log ends with a line break (or is empty).
    const bool atLineStart = log.LineStart(log.LineCount() - 1) == log.Size();
    std::string added = LogLines(text);
    if (atLineStart)
        added += '\n';
    else
        added.insert(0, 1, '\n');
    FView->Append(added);
    FView->ShowEnd();
    // A report the user has not saved would be lost on closing.
    FView->setModified(true);
}

std::string TEditLines::Text() const
{
    const std::string& bytes = FView->Log().Bytes();
    std::string text;
    text.reserve(bytes.size() + FView->Log().LineCount());
    AppendCrLf(bytes, text);
    return text;
}

std::string TEditLines::TextStart(std::size_t maxBytes) const
{
    const std::string& bytes = FView->Log().Bytes();
    std::string start;
    AppendCrLf(std::string_view(bytes).substr(0, std::min(bytes.size(), maxBytes + 1)), start);
    return start.substr(0, Utf8Prefix(start, maxBytes));
}

void TEditLines::SaveToFile(const std::string& path, TProgress* progress) const
{
    // The core's encoder, a piece of about a megabyte at a time, each cut at a line break
    // (or a character's start), into one reused buffer: no whole CR LF copy of the log.
    const std::string_view bytes = FView->Log().Bytes();
    constexpr std::size_t PieceBytes = 1 << 20;
    std::vector<std::size_t> starts{0};
    while (starts.back() < bytes.size())
        starts.push_back(starts.back() + std::max<std::size_t>(1, Utf8Prefix(bytes.substr(starts.back()), PieceBytes)));
    std::string piece;
    const auto pieces = static_cast<long long>(starts.size() - 1);
    WriteRecordFile(path, [&](std::size_t k, std::string_view& out) {
        if (progress)
            progress->Step(std::min(static_cast<long long>(k), pieces), pieces);
        if (k + 1 >= starts.size())
            return false;
        piece.clear();
        AppendCrLf(bytes.substr(starts[k], starts[k + 1] - starts[k]), piece);
        out = piece;
        return true;
    });
}

void TEditLines::SetText(const std::string& text)
{
    // Shown from the top, as an editor shows a file, and as opened: nothing to lose yet.
    FView->SetText(LogLines(text));
    FView->setModified(false);
}
