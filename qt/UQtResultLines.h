#pragma once

#include "commands/UResultLines.h"

class TLogView;

// The result log kept in the window's log view, which holds the only copy of the text.
// Only the user's own edits can be undone. The view's modified flag tells whether the log
// has changed since it was opened or saved (or cleared).
class TEditLines : public TLines {
public:
    explicit TEditLines(TLogView* view) : FView(view) {}

    void Clear() override;
    using TLines::Add;
    void Add(const std::string& text) override;
    std::string Text() const override;
    void SetText(const std::string& text) override;
    // Encoded from the view's text a piece at a time while the pieces already made are on
    // their way to the disk.
    void SaveToFile(const std::string& path, TProgress* progress = nullptr) const override;
    // The start of Text(), at most maxBytes and whole characters, read without copying the log.
    std::string TextStart(std::size_t maxBytes) const;

private:
    TLogView* FView;
};
