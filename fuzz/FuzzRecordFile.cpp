// Record files: any bytes open without a crash, and what opened saves and opens back unchanged.

#include "FuzzCheck.h"

#include "text/URecordFile.h"
#include "commands/UResultLines.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Open: undecodable bytes become U+FFFD, so the log always holds valid UTF-8.
    const std::string decoded = DecodeRecord(bytes);
    FuzzCheck(IsValidUtf8(decoded), "a decoded record is valid UTF-8");
    TStringLines opened;
    opened.SetText(decoded);

    // Save and open again: the same log, whatever the first file held.
    const std::string saved = RecordBytes(opened.Text());
    TStringLines reopened;
    reopened.SetText(DecodeRecord(saved));
    FuzzCheck(reopened.Text() == opened.Text(), "a saved record opens as the log that was saved");

    // The bytes as a text typed into the log: saved and opened, still the same text.
    if (IsValidUtf8(bytes))
        FuzzCheck(DecodeRecord(RecordBytes(bytes)) == bytes, "any text survives save and open");
    return 0;
}
