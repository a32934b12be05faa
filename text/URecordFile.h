#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Opening a record takes about this many times its size in memory at the peak
// (its bytes, the decoded text, the editor's copy and its layout).
constexpr std::size_t OpenBytesPerRecordByte = 12;

// The memory this process can still have: what the system has available, swap
// included, within the process's address-space limit; `meminfo` is /proc/meminfo's
// text, `addressSpaceLeft` what the limit leaves (SIZE_MAX for none).
std::size_t AvailableMemory(std::string_view meminfo, std::size_t addressSpaceLeft);
// The same for this process now; SIZE_MAX when the system does not say.
std::size_t AvailableMemory();
// The largest record that can be opened now without running out of memory.
std::size_t MaxRecordBytes();

// UTF-8 text -> GB18030 bytes. GB18030 is byte for byte code page 936 for every
// character that 936 has and keeps every other character too.
std::string EncodeRecord(std::string_view utf8);
// Bytes -> UTF-8: a UTF-8 byte-order mark or valid UTF-8 is read as UTF-8, a UTF-16
// byte-order mark (FF FE little-endian, FE FF big-endian) as UTF-16, anything else as
// GB18030; undecodable bytes (a lone surrogate, an odd last byte) become U+FFFD.
std::string DecodeRecord(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);
bool IsAscii(std::string_view bytes);
// The bytes a record file holds for a UTF-8 text: its GB18030 bytes, unless those
// would read back as another text (GB18030 bytes can also be valid UTF-8: "摹" is
// C4 A1, which UTF-8 reads as "ġ"); such a text is written as UTF-8 with a byte-order mark.
std::string RecordBytes(std::string_view utf8);

// The one encoder of record files: UTF-8 text given a piece at a time (a character may be
// split between pieces) becomes its GB18030 bytes. After Finish, ReadsBack tells whether
// those bytes open as the same text; when not, the record is the text as UTF-8 with a BOM.
class TRecordEncoder {
public:
    TRecordEncoder();
    ~TRecordEncoder();
    TRecordEncoder(const TRecordEncoder&) = delete;
    TRecordEncoder& operator=(const TRecordEncoder&) = delete;

    // Replaces out by the bytes of piece (out is reused, so its memory is too).
    void Encode(std::string_view piece, std::string& out);
    void Finish();
    bool ReadsBack() const;

private:
    struct TState;
    std::unique_ptr<TState> F;
};

// Saves a text that comes a piece at a time: piece(k, text) points text at piece k (UTF-8, CR LF
// line breaks; valid until the next call) and returns false once there is no piece k. A piece may
// be asked for twice. Atomic as WriteFileAtomic; the bytes are RecordBytes of the pieces joined.
using TTextPieces = std::function<bool(std::size_t index, std::string_view& text)>;
void WriteRecordFile(const std::string& path, const TTextPieces& pieces);

// Throw EInOutError "Cannot open file %s", with the reason where it is known: no such
// file, a folder, no permission, or more than maxBytes (by default what memory allows).
std::string ReadRecordFile(const std::string& path);
std::string ReadRecordFile(const std::string& path, std::size_t maxBytes);
// Written to a temporary file beside the target and renamed over it, so a failed
// save never destroys the old record. Throws EInOutError "Cannot create file %s".
void WriteFileAtomic(const std::string& path, std::string_view bytes);

// The same, for a file written in pieces: nothing replaces the target until Commit, and a
// file dropped before that (an error, or the writer giving up) leaves the old one as it was.
// Each piece starts on its way to the disk at once, so Commit has little left to wait for.
class TAtomicFile {
public:
    explicit TAtomicFile(const std::string& path);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    void Write(std::string_view bytes);
    void Commit();

private:
    [[noreturn]] void Fail();
    std::string FPath;
    std::string FTemp;
    int FFd = -1;
    unsigned long long FWritten = 0;
};

// Whether bytes handed over in pieces are valid UTF-8 as a whole, as IsValidUtf8 of
// them joined would say; a sequence may be split between pieces.
class TUtf8Check {
public:
    void Add(std::string_view piece);
    bool Valid() const { return FValid && FTail.empty(); }

private:
    std::string FTail; // an unfinished sequence at the end of the last piece
    bool FValid = true;
};
