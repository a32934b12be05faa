/*
 * Turns record text into file bytes and back, and writes files so a failed save leaves the old
 * file as it was. Reading tries a UTF-8 byte-order mark, then UTF-16 marks, then plain valid
 * UTF-8, and only then GB18030 through iconv. Writing streams the pieces through TRecordEncoder
 * into a TAtomicFile, a temporary file that is fsynced and renamed over the target on Commit. If
 * the GB18030 bytes would not read back as the same text, the pieces are written again as UTF-8
 * with a mark. Opening first checks the file size against the memory that AvailableMemory reports.
 */
#include "text/URecordFile.h"

#include "text/UException.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Put in place of each byte that cannot be read, by SanitizeUtf8, DecodeUtf16 and the GB18030
// decoding in DecodeRecord.
const char Replacement[] = "\xEF\xBF\xBD"; // U+FFFD

// Length of the valid UTF-8 sequence at s[i], or 0.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80)
        return 1;
    // lo and hi bound the second byte only: E0 and F0 exclude overlong forms, ED excludes
    // surrogates (ED A0 80 fails, A0 > 9F), F4 caps at U+10FFFF; C0, C1, F5..FF and bare
    // continuation bytes return 0.
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else
        return 0;
    // A sequence cut short by the end of s counts as invalid.
    if (i + len > s.size())
        return 0;
    if (b(i + 1) < lo || b(i + 1) > hi)
        return 0;
    for (std::size_t k = 2; k < len; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF)
            return 0;
    return len;
}

// The end of the run of ASCII bytes from i, eight bytes at a time.
std::size_t AsciiRun(std::string_view s, std::size_t i)
{
    constexpr std::uint64_t High = 0x8080808080808080ull;
    for (std::uint64_t word; i + 8 <= s.size(); i += 8) {
        // memcpy reads the eight bytes without an unaligned load; a set high bit in any of them
        // stops the word loop, and the byte loop below finds where.
        std::memcpy(&word, s.data() + i, 8);
        if (word & High)
            break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    return i;
}

// Valid UTF-8 kept, every invalid byte replaced.
std::string SanitizeUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = Utf8SequenceLength(s, i);
        // One replacement per bad byte and scanning restarts at the next byte, so a lone C3 before
        // 'A' gives U+FFFD then 'A'.
        if (len == 0) {
            out += Replacement;
            ++i;
        } else {
            out.append(s, i, len);
            i += len;
        }
    }
    return out;
}

// Callers pass code points up to U+10FFFF that are not surrogates; DecodeUtf16 replaces lone
// surrogates before calling.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 without its byte-order mark -> UTF-8; a surrogate without its partner and an odd
// last byte become U+FFFD.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    const auto unit = [&](std::size_t k) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[2 * k]);
        const auto second = static_cast<unsigned char>(bytes[2 * k + 1]);
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };
    const std::size_t units = bytes.size() / 2;
    std::string out;
    // Three bytes per unit covers the worst case: a BMP unit needs at most three, and a pair of
    // two units needs four.
    out.reserve(units * 3);
    for (std::size_t k = 0; k < units; ++k) {
        const char32_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
            ++k;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out += Replacement;
        } else {
            AppendUtf8(out, u);
        }
    }
    // units = size / 2 left the odd byte out; it is marked here.
    if (bytes.size() % 2 != 0)
        out += Replacement;
    return out;
}

// Lets a unique_ptr close the converter on every way out of Convert, throws included.
struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// Converts with iconv; a byte that cannot be converted is replaced and skipped.
std::string Convert(std::string_view in, const char* to, const char* from, std::string_view replacement)
{
    iconv_t raw = iconv_open(to, from);
    if (raw == reinterpret_cast<iconv_t>(-1))
        throw Exception(std::string("No converter from ") + from + " to " + to);
    std::unique_ptr<void, IconvCloser> cd(raw);

    std::string out;
    // A first guess; E2BIG doubles the buffer, so dst is rebuilt from used on each pass in case
    // resize moved the data.
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t used = 0;
    while (srcLeft > 0) {
        char* dst = out.data() + used;
        std::size_t dstLeft = out.size() - used;
        const std::size_t rc = iconv(raw, &src, &srcLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        // A call that does not fail has taken all the input.
        if (rc != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {
            // EILSEQ or EINVAL (truncated sequence at the end): replace one byte and go on.
            iconv(raw, nullptr, nullptr, nullptr, nullptr);
            // Keeps room so the replace below only overwrites spare bytes and never grows the
            // string by itself.
            if (out.size() - used < replacement.size() + 16)
                out.resize(out.size() * 2);
            out.replace(used, replacement.size(), replacement);
            used += replacement.size();
            // Skips exactly one input byte, so a bad two-byte sequence can give two replacements.
            ++src;
            --srcLeft;
        }
    }
    out.resize(used);
    return out;
}

} // namespace

bool IsAscii(std::string_view bytes)
{
    // An empty string counts as ASCII.
    return AsciiRun(bytes, 0) == bytes.size();
}

bool IsValidUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        // Plain ASCII runs are the common case.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            i = AsciiRun(bytes, i);
            continue;
        }
        const std::size_t len = Utf8SequenceLength(bytes, i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string EncodeRecord(std::string_view utf8)
{
    // Bytes that are not UTF-8 or have no GB18030 form come out as '?'.
    return Convert(utf8, "GB18030", "UTF-8", "?");
}

std::string DecodeRecord(std::string_view bytes)
{
    // The marks are tested before the UTF-8 test, so a UTF-8 mark is stripped rather than kept as
    // text.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return SanitizeUtf8(bytes.substr(3));
    // Neither FF nor FE followed by FF starts a GB18030 character, so these marks are never text.
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE")
        return DecodeUtf16(bytes.substr(2), false);
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF")
        return DecodeUtf16(bytes.substr(2), true);
    // Valid UTF-8 wins over GB18030, which is why TRecordEncoder::ReadsBack must check for GB18030
    // output that happens to be valid UTF-8.
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return Convert(bytes, "UTF-8", "GB18030", Replacement);
}

// State carried from one Encode call to the next; Cd is owned and closed by the destructor.
struct TRecordEncoder::TState {
    iconv_t Cd = reinterpret_cast<iconv_t>(-1);
    TUtf8Check Utf8;     // of the bytes made
    bool NonAscii = false;
    bool Invalid = false; // the text itself was no valid UTF-8
    std::string Tail;     // a character cut off by the end of the last piece
};

TRecordEncoder::TRecordEncoder() : F(std::make_unique<TState>())
{
    F->Cd = iconv_open("GB18030", "UTF-8");
    if (F->Cd == reinterpret_cast<iconv_t>(-1))
        throw Exception("No converter from UTF-8 to GB18030");
}

TRecordEncoder::~TRecordEncoder()
{
    iconv_close(F->Cd);
}

void TRecordEncoder::Encode(std::string_view piece, std::string& out)
{
    out.clear();
    std::string joined;
    // Completes a character split across pieces: if 中 (E4 B8 AD) was cut after E4 B8, Tail holds
    // those two and this piece begins with AD.
    if (!F->Tail.empty()) {
        joined = F->Tail + std::string(piece);
        piece = joined;
        F->Tail.clear();
    }
    // GB18030 takes at most four bytes for a character that UTF-8 writes in two to four.
    out.resize(2 * piece.size() + 16);
    char* src = const_cast<char*>(piece.data());
    std::size_t srcLeft = piece.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    while (srcLeft > 0) {
        // Success means the whole piece was converted.
        if (iconv(F->Cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1))
            break;
        // EINVAL is an incomplete sequence at the end of the piece, not a bad one.
        if (errno == EINVAL) {
            F->Tail.assign(src, srcLeft); // finished by the next piece
            break;
        }
        // Not UTF-8: such a text is saved as it is, with a BOM; these bytes are not used.
        iconv(F->Cd, nullptr, nullptr, nullptr, nullptr);
        // Invalid makes ReadsBack false, so the text is saved as UTF-8 with a mark instead.
        F->Invalid = true;
        ++src;
        --srcLeft;
    }
    out.resize(out.size() - dstLeft);
    // Sticky: once any output byte is non-ASCII it stays true.
    if (!F->NonAscii)
        F->NonAscii = !IsAscii(out);
    // Judges all output so far as UTF-8, including characters split between pieces.
    F->Utf8.Add(out);
}

void TRecordEncoder::Finish()
{
    // A character still unfinished when the text ends means the text was not valid UTF-8.
    if (!F->Tail.empty())
        F->Invalid = true;
    F->Tail.clear();
}

bool TRecordEncoder::ReadsBack() const
{
    // Bytes that are valid UTF-8 open as UTF-8, which is the same text only when it is all ASCII.
    return !F->Invalid && !(F->Utf8.Valid() && F->NonAscii);
}

// The one-piece, in-memory form of WriteRecordFile's choice between GB18030 and marked UTF-8.
std::string RecordBytes(std::string_view utf8)
{
    TRecordEncoder encoder;
    std::string bytes;
    encoder.Encode(utf8, bytes);
    encoder.Finish();
    if (!encoder.ReadsBack())
        bytes = "\xEF\xBB\xBF" + std::string(utf8);
    return bytes;
}

void WriteRecordFile(const std::string& path, const TTextPieces& pieces)
{
    std::string_view text;
    std::string bytes;
    {
        // Whether GB18030 will do is known only after Finish, so this attempt goes to a temporary
        // file first.
        TAtomicFile file(path);
        TRecordEncoder encoder;
        // pieces fills text and returns false past the last piece.
        for (std::size_t k = 0; pieces(k, text); ++k) {
            encoder.Encode(text, bytes);
            file.Write(bytes);
        }
        encoder.Finish();
        // Otherwise the block closes and the TAtomicFile destructor deletes the temporary file.
        if (encoder.ReadsBack()) {
            file.Commit();
            return;
        }
    } // the GB18030 attempt is dropped, the old file untouched
    TAtomicFile file(path);
    file.Write("\xEF\xBB\xBF");
    // The pieces are asked for a second time from index 0, so the source must be able to give them
    // again.
    for (std::size_t k = 0; pieces(k, text); ++k)
        file.Write(text);
    file.Commit();
}

namespace {

// "4.2 MB", or bytes below a megabyte.
std::string SizeText(unsigned long long bytes)
{
    // The threshold is decimal: 4200000 bytes prints as "4.2 MB", 999999 as a count of bytes.
    if (bytes < 1000000)
        return std::to_string(bytes) + " 字节";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

std::string OpenFailureReason(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "文件不存在。";
    case EACCES:
    case EPERM:
        return "没有读取这个文件的权限。";
    default:
        return std::string("系统的说明：") + std::strerror(error) + "。";
    }
}

// A number of kB from a /proc/meminfo line "Name:   123 kB", or -1.
long long MeminfoKb(std::string_view meminfo, std::string_view name)
{
    for (std::size_t at = meminfo.find(name); at != std::string_view::npos; at = meminfo.find(name, at + 1)) {
        // Only a match at the start of a line counts, so the name inside another line is skipped.
        if (at != 0 && meminfo[at - 1] != '\n')
            continue;
        std::size_t i = at + name.size();
        while (i < meminfo.size() && meminfo[i] == ' ')
            ++i;
        long long kb = 0;
        bool digits = false;
        for (; i < meminfo.size() && meminfo[i] >= '0' && meminfo[i] <= '9'; ++i, digits = true)
            kb = kb * 10 + (meminfo[i] - '0');
        // The first match at the start of a line decides; a name with no digits after it gives -1.
        return digits ? kb : -1;
    }
    return -1;
}

} // namespace

std::size_t AvailableMemory(std::string_view meminfo, std::size_t addressSpaceLeft)
{
    const long long available = MeminfoKb(meminfo, "MemAvailable:");
    // Without a MemAvailable line only the address-space limit applies, SIZE_MAX meaning none.
    if (available < 0)
        return addressSpaceLeft;
    const long long swap = std::max(0LL, MeminfoKb(meminfo, "SwapFree:"));
    // kB to bytes, free swap included, then capped by the room left under RLIMIT_AS.
    const auto bytes = static_cast<unsigned long long>(available + swap) * 1024;
    return static_cast<std::size_t>(std::min<unsigned long long>(bytes, addressSpaceLeft));
}

std::size_t AvailableMemory()
{
    std::size_t addressSpaceLeft = SIZE_MAX;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        unsigned long long pages = 0;
        // The first statm field is the process size in pages; a failed read leaves 0.
        std::ifstream("/proc/self/statm") >> pages;
        const unsigned long long used = pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
        // A process already past its limit has no room left.
        addressSpaceLeft = used < limit.rlim_cur ? static_cast<std::size_t>(limit.rlim_cur - used) : 0;
    }
    std::ifstream file("/proc/meminfo");
    const std::string meminfo((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return AvailableMemory(meminfo, addressSpaceLeft);
}

std::size_t MaxRecordBytes()
{
    const std::size_t memory = AvailableMemory();
    // SIZE_MAX stays SIZE_MAX, meaning no limit known; any other figure is divided by the memory
    // opening takes per file byte.
    return memory == SIZE_MAX ? SIZE_MAX : memory / OpenBytesPerRecordByte;
}

std::string ReadRecordFile(const std::string& path)
{
    return ReadRecordFile(path, MaxRecordBytes());
}

std::string ReadRecordFile(const std::string& path, std::size_t maxBytes)
{
    const std::string message = "Cannot open file " + path;
    // Non-blocking, so that a named pipe is refused at once instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw EInOutError(message, OpenFailureReason(errno));
    // Closes the descriptor and returns the error, so each throw after open releases it.
    const auto fail = [&](const std::string& reason) {
        ::close(fd);
        return EInOutError(message, reason);
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw fail(OpenFailureReason(errno));
    if (S_ISDIR(st.st_mode))
        throw fail("这是一个文件夹，不是文件。");
    if (!S_ISREG(st.st_mode))
        throw fail("这不是一个普通文件。");
    const auto size = static_cast<unsigned long long>(st.st_size);
    // Checked before any allocation: a 5 MB file with 2 MB allowed is refused with both sizes in
    // the reason.
    if (size > maxBytes)
        throw fail("文件有" + SizeText(size) + "，内存不够打开它：现在最多能打开" + SizeText(maxBytes) + "的记录文件。");
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw fail(OpenFailureReason(errno));
        // The file ended early, for example because it shrank; the resize below drops the unread
        // part.
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

void WriteFileAtomic(const std::string& path, std::string_view bytes)
{
    TAtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

// The temporary file sits next to the target, so rename stays on one filesystem; mkstemp replaces
// the XXXXXX.
TAtomicFile::TAtomicFile(const std::string& path) : FPath(path), FTemp(path + ".XXXXXX")
{
    struct stat target {};
    const bool exists = ::stat(path.c_str(), &target) == 0;
    // A directory or other special file as target is refused before anything is created.
    if (exists && !S_ISREG(target.st_mode))
        throw EInOutError("Cannot create file " + FPath);

    FFd = ::mkstemp(FTemp.data());
    if (FFd < 0)
        throw EInOutError("Cannot create file " + FPath);

    // Keep the old file's permissions; a new file gets the usual ones.
    mode_t mode = 0;
    if (exists) {
        mode = target.st_mode & 07777;
    } else {
        // umask has no read-only form, so it is set and restored straight away.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(FFd, mode) != 0)
        Fail();
}

TAtomicFile::~TAtomicFile()
{
    // A file that was never committed is closed and its temporary removed; after Commit FFd is -1
    // and nothing happens.
    if (FFd >= 0) {
        ::close(FFd);
        ::unlink(FTemp.c_str());
    }
}

void TAtomicFile::Fail()
{
    ::close(FFd);
    // Setting -1 first keeps the destructor from closing or removing the file a second time.
    FFd = -1;
    ::unlink(FTemp.c_str());
    throw EInOutError("Cannot create file " + FPath);
}

void TAtomicFile::Write(std::string_view bytes)
{
    // Writing after a failure or after Commit throws.
    if (FFd < 0)
        Fail();
    const unsigned long long start = FWritten;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(FFd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure so the loop cannot spin.
        if (n <= 0)
            Fail();
        done += static_cast<std::size_t>(n);
    }
    FWritten += done;
#ifdef SYNC_FILE_RANGE_WRITE
    // Start writing this piece to the disk while the next one is being made.
    if (done > 0)
        ::sync_file_range(FFd, static_cast<off_t>(start), static_cast<off_t>(done), SYNC_FILE_RANGE_WRITE);
#else
    (void)start;
#endif
}

void TAtomicFile::Commit()
{
    if (FFd < 0)
        Fail();
    // The data reaches the disk before rename makes the path point at it.
    if (::fsync(FFd) != 0)
        Fail();
    const int fd = FFd;
    // Cleared before close so the destructor does nothing more whatever happens next.
    FFd = -1;
    if (::close(fd) != 0 || ::rename(FTemp.c_str(), FPath.c_str()) != 0) {
        ::unlink(FTemp.c_str());
        throw EInOutError("Cannot create file " + FPath);
    }
}

namespace {

// The length a lead byte announces (0 for a continuation byte).
std::size_t LeadLength(unsigned char c)
{
    // Bytes F8..FF also report 4; IsValidUtf8 rejects them later.
    return c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
}

} // namespace

void TUtf8Check::Add(std::string_view piece)
{
    // Once invalid, always invalid; later pieces are not looked at.
    if (!FValid)
        return;
    if (!FTail.empty()) {
        // Fills the held sequence from the start of this piece and waits again if the piece is
        // still too short.
        const std::size_t want = LeadLength(static_cast<unsigned char>(FTail[0]));
        const std::size_t take = std::min(want - FTail.size(), piece.size());
        FTail.append(piece.substr(0, take));
        piece.remove_prefix(take);
        if (FTail.size() < want)
            return;
        FValid = IsValidUtf8(FTail);
        FTail.clear();
        if (!FValid)
            return;
    }
    // A sequence cut off by the end of the piece waits for the next one.
    std::size_t end = piece.size();
    // Looks back at most three bytes for a lead byte whose sequence runs past the end: a piece
    // ending E4 B8 finds E4 two back, length 3 > 2, and holds both.
    for (std::size_t back = 1; back <= 3 && back <= piece.size(); ++back) {
        const auto c = static_cast<unsigned char>(piece[piece.size() - back]);
        if (c < 0x80)
            break;
        if (c >= 0xC0) {
            if (LeadLength(c) > back)
                end = piece.size() - back;
            break;
        }
    }
    // Judges the piece without the held bytes; those are checked once the next piece completes
    // them.
    FValid = IsValidUtf8(piece.substr(0, end));
    FTail = std::string(piece.substr(end));
}
