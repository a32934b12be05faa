#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Record files larger than this are refused: the editor needs about twelve
// times a record's size in memory and seconds per 50 MB to show it.
constexpr std::size_t MaxRecordBytes = 64u * 1024 * 1024;

// UTF-8 text -> GB18030 bytes. GB18030 is byte for byte code page 936 for every
// character that 936 has and keeps every other character too.
std::string EncodeRecord(std::string_view utf8);
// Bytes -> UTF-8: a UTF-8 byte-order mark or valid UTF-8 is read as UTF-8,
// anything else as GB18030; undecodable bytes become U+FFFD.
std::string DecodeRecord(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);
// The bytes a record file holds for a UTF-8 text: its GB18030 bytes, unless those
// would read back as another text (GB18030 bytes can also be valid UTF-8: "摹" is
// C4 A1, which UTF-8 reads as "ġ"); such a text is written as UTF-8 with a byte-order mark.
std::string RecordBytes(std::string_view utf8);

// Throw EInOutError "Cannot open file %s".
std::string ReadRecordFile(const std::string& path, std::size_t maxBytes = MaxRecordBytes);
// Written to a temporary file beside the target and renamed over it, so a failed
// save never destroys the old record. Throws EInOutError "Cannot create file %s".
void WriteFileAtomic(const std::string& path, std::string_view bytes);
