#pragma once

#include <string>
#include <string_view>

class TProgress;

// The result log as the commands see it: a list of lines with exactly these
// operations. Text() separates lines with CR LF.
class TLines {
public:
    virtual ~TLines() = default;

    virtual void Clear() = 0;
    // Puts text on a new line at the end. An empty log, or one ending in a line
    // break, gets text + CR LF; a last line left without a break gets CR LF + text.
    virtual void Add(const std::string& text) = 0;
    // The same, telling progress how far the text has gone in; it ends at its total once the
    // text is all in the log.
    virtual void Add(const std::string& text, TProgress& progress);
    virtual std::string Text() const = 0;
    // Replaces the whole content; any of CR LF, LF or CR ends a line.
    virtual void SetText(const std::string& text) = 0;

    // Record files: GB18030 (code page 936 for every text the program writes) with CR LF.
    virtual void LoadFromFile(const std::string& path);
    // progress, when given, is told of every piece written and may stop the save (the old file stays).
    virtual void SaveToFile(const std::string& path, TProgress* progress = nullptr) const;
};

// Every line break (CR LF, LF or a lone CR) written as eol, in one pass.
std::string NormalizeLineBreaks(std::string_view text, std::string_view eol);

// The log held in memory: the command-line tool's log, and the reference for the window's.
class TStringLines : public TLines {
public:
    using TLines::Add;
    void Clear() override;
    void Add(const std::string& text) override;
    std::string Text() const override;
    void SetText(const std::string& text) override;

private:
    std::string FContent; // CR LF line breaks
};
