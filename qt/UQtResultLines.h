#pragma once

#include "commands/UResultLines.h"

class QPlainTextEdit;

// The result log kept in the window's editor. The editor holds the only copy
// of the text; appending goes to the end of the document without rebuilding it.
class TEditLines : public TLines {
public:
    explicit TEditLines(QPlainTextEdit* edit) : FEdit(edit) {}

    void Clear() override;
    void Add(const std::string& text) override;
    std::string Text() const override;
    void SetText(const std::string& text) override;
    // Encoded from the editor's text a piece at a time while the pieces already
    // made are on their way to the disk.
    void SaveToFile(const std::string& path) const override;
    // The start of Text(), at most maxBytes and whole characters, read without copying the log.
    std::string TextStart(std::size_t maxBytes) const;

    // Appending frees the line layouts of the log's shown lines when it has grown to
    // twice its size at the last time, and at least this many blocks.
    static constexpr int DropLayoutsFrom = 10000;
    // Setting a text of this many characters or more shows a progress dialog.
    static constexpr long long LongText = 4 * 1024 * 1024;

private:
    void ShowEnd();
    void DropLineLayouts();
    QPlainTextEdit* FEdit;
    int FBlocksAtDrop = 0;
};
