/*
 * Reads and writes record files and converts their text between UTF-8 and GB18030. DecodeRecord
 * picks the encoding from the bytes: a byte-order mark or valid UTF-8 is read as UTF-8, anything
 * else goes through iconv from GB18030. RecordBytes encodes with EncodeRecord, decodes the result
 * and, if that does not give the same text back, writes UTF-8 after a mark instead.
 * Utf8SequenceLength is the one validator that IsValidUtf8 and SanitizeUtf8 share. ReadRecordFile
 * takes only a regular file within maxBytes; WriteFileAtomic writes a temporary file beside the
 * target, flushes it and renames it over the target.
 */
#include "platform/URecordFile.h"

#include "platform/UException.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <iconv.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char Replacement[] = "\xEF\xBF\xBD"; // U+FFFD

// Length of the valid UTF-8 sequence at s[i], or 0.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i)
{
    // Bytes are read as unsigned so that comparisons with 0x80 and above hold whatever the
    // signedness of char.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80)
        return 1;
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 could only start overlong two-byte forms, so they fall to the final else with F5
    // and above and with stray continuation bytes, and give 0.
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        // The second byte's range is narrowed: after E0 it is at least A0 (lower values would be
        // overlong), after ED at most 9F (higher ones encode surrogates), after F0 at least 90,
        // after F4 at most 8F (beyond U+10FFFF).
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
    // A sequence cut off by the end of s counts as invalid, so the checks below never index past
    // it.
    if (i + len > s.size())
        return 0;
    if (b(i + 1) < lo || b(i + 1) > hi)
        return 0;
    for (std::size_t k = 2; k < len; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF)
            return 0;
    return len;
}

// Valid UTF-8 kept, every invalid byte replaced.
std::string SanitizeUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    // Each invalid byte becomes one replacement and the scan resumes at the very next byte.
    // Example: "A\xC3" gives "A" then U+FFFD, since C3 needs a continuation byte that is not
    // there.
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = Utf8SequenceLength(s, i);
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

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// Converts with iconv; a byte that cannot be converted is replaced and skipped.
std::string Convert(std::string_view in, const char* to, const char* from, std::string_view replacement)
{
    // iconv_open reports failure as (iconv_t)-1, not null.
    iconv_t raw = iconv_open(to, from);
    if (raw == reinterpret_cast<iconv_t>(-1))
        throw Exception(std::string("No converter from ") + from + " to " + to);
    // The deleter closes the descriptor on every way out, including a bad_alloc from the resizes
    // below.
    std::unique_ptr<void, IconvCloser> cd(raw);

    std::string out;
    // The first guess is twice the input plus 16 bytes; E2BIG doubles the room. iconv moves src
    // and dst forward itself, so used is recomputed from dstLeft after each call.
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t used = 0;
    while (srcLeft > 0) {
        char* dst = out.data() + used;
        std::size_t dstLeft = out.size() - used;
        const std::size_t rc = iconv(raw, &src, &srcLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        // Any result other than (size_t)-1 means the input was converted to the end.
        if (rc != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {
            // EILSEQ or EINVAL (truncated sequence at the end): replace one byte and go on.
            iconv(raw, nullptr, nullptr, nullptr, nullptr);
            // After the state reset the offending byte is skipped. The room check makes replace
            // overwrite spare bytes rather than run off the end. Example: a lone 0x81 at the end
            // of GB18030 input gives EINVAL, U+FFFD is written, and the loop ends with srcLeft 0.
            if (out.size() - used < replacement.size() + 16)
                out.resize(out.size() * 2);
            out.replace(used, replacement.size(), replacement);
            used += replacement.size();
            ++src;
            --srcLeft;
        }
    }
    // Cuts off the spare room left after the last conversion.
    out.resize(used);
    return out;
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        // Plain ASCII runs are the common case.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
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
    return Convert(utf8, "GB18030", "UTF-8", "?");
}

std::string DecodeRecord(std::string_view bytes)
{
    // With a mark the rest is taken as UTF-8 whatever it holds: invalid bytes become U+FFFD
    // instead of sending the text to GB18030.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return SanitizeUtf8(bytes.substr(3));
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    // Only text that is not valid UTF-8 is read as GB18030; undecodable bytes become U+FFFD here,
    // while EncodeRecord puts "?" for characters it cannot convert.
    return Convert(bytes, "UTF-8", "GB18030", Replacement);
}

std::string RecordBytes(std::string_view utf8)
{
    std::string bytes = EncodeRecord(utf8);
    // The round trip detects GB18030 bytes that DecodeRecord would take as UTF-8, and any text
    // that did not convert; that text is stored as UTF-8 after a mark, which DecodeRecord checks
    // first.
    if (DecodeRecord(bytes) != utf8)
        bytes = "\xEF\xBB\xBF" + std::string(utf8);
    return bytes;
}

std::string ReadRecordFile(const std::string& path, std::size_t maxBytes)
{
    const auto fail = [&] { return EInOutError("Cannot open file " + path); };
    // O_CLOEXEC keeps the descriptor out of any process the program starts.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw fail();
    struct stat st {};
    // The size is checked before allocating, and directories and devices are refused; every
    // failure throws the same message.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > maxBytes) {
        ::close(fd);
        throw fail();
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    // Reads until the size from fstat is filled or the file ends; EINTR is retried, and a file
    // that shrank meanwhile is cut to what was read.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            throw fail();
        }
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
    const auto fail = [&] { return EInOutError("Cannot create file " + path); };

    struct stat target {};
    // A missing target is fine; an existing one that is not a regular file is refused before any
    // temporary file is made.
    const bool exists = ::stat(path.c_str(), &target) == 0;
    if (exists && !S_ISREG(target.st_mode))
        throw fail();

    // mkstemp fills in the XXXXXX in place, so tmp then holds the real name used by rename and
    // unlink.
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        throw fail();

    // Keep the old file's permissions; a new file gets the usual ones.
    mode_t mode = 0;
    if (exists) {
        mode = target.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set to 0 and put back at once.
        // mkstemp makes the file 0600; with umask 022 a new record gets 0644 here.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0;

    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    // fsync comes before rename so the renamed file holds the data; close is always called and its
    // failure counts even after an earlier one.
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    // On any failure the temporary file is removed and the target is left as it was.
    if (!ok) {
        ::unlink(tmp.c_str());
        throw fail();
    }
}
