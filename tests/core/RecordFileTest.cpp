/*
 * Tests the record layer. It covers TStringLines line handling and file load and save, and the
 * code page 936 / GB18030 encoder with a decoder that also detects UTF-8 and UTF-16. It also
 * covers atomic file replacement, piecewise UTF-8 checking and encoding, the refusal messages of
 * reads and writes, and the memory estimate that caps how large a record may be read. Where
 * possible, encoder output is checked against the system's iconv. File tests run in a TempDirTest
 * directory; the TempDir fixture turns a thrown EInOutError into a string to compare.
 */
#include "lattice/Ucrystalnodes.h"
#include "text/UException.h"
#include "text/URecordFile.h"
#include "commands/UResultLines.h"

#include "TestSupport.h"
#include "tests/TempDirTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <cstdint>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// --- the log's Add rule ----------------------------------------------------------------

struct AddCase {
    // Name becomes the test's name through the instantiation's name generator, so it must be
    // unique and consist only of letters, digits and underscores.
    const char* Name;
    const char* Before; // set as the log's whole content
    std::vector<std::string> Added;
    const char* After;
};

void PrintTo(const AddCase& c, std::ostream* os) { *os << c.Name; }

class LogAdd : public ::testing::TestWithParam<AddCase> {};

// Before is loaded with SetText, each Added text goes through Add in order, and the whole text
// must then equal After.
TEST_P(LogAdd, PutsTextOnANewLine)
{
    const AddCase& c = GetParam();
    TStringLines log;
    log.SetText(c.Before);
    for (const std::string& text : c.Added)
        log.Add(text);
    EXPECT_EQ(log.Text(), c.After);
}

// Add ends each added text with CRLF and turns a lone LF into CRLF. A text that already ends in
// CRLF keeps it, which leaves an empty line. When the log ends without a break, as typed text
// does, Add puts a break first and none after. So typed plus b gives typed, CRLF, b, and a further
// Add of c again breaks first.
INSTANTIATE_TEST_SUITE_P(
    Table, LogAdd,
    ::testing::Values(AddCase{"EmptyLog", "", {"a"}, "a\r\n"},
                      AddCase{"TwoAdds", "", {"a", "b"}, "a\r\nb\r\n"},
                      AddCase{"TextEndingInCrLfLeavesEmptyLine", "", {"a\r\n", "b"}, "a\r\n\r\nb\r\n"},
                      AddCase{"EmptyTextIsABareLineBreak", "", {""}, "\r\n"},
                      AddCase{"SeveralLines", "x\r\n", {"a\r\nb"}, "x\r\na\r\nb\r\n"},
                      AddCase{"LoneLfBecomesCrLf", "", {"a\nb"}, "a\r\nb\r\n"},
                      AddCase{"TypedLastLineGetsBreakFirst", "typed", {"b"}, "typed\r\nb"},
                      AddCase{"TypedThenTwoAdds", "typed", {"b", "c"}, "typed\r\nb\r\nc"}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.Name); });

// SetText turns a lone LF and a lone CR alike into CRLF, so a\nb\rc gains two breaks. Clear leaves
// an empty text.
TEST(Log, SetTextAndClear)
{
    TStringLines log;
    log.SetText("a\nb\rc\r\n");
    EXPECT_EQ(log.Text(), "a\r\nb\r\nc\r\n");
    log.Clear();
    EXPECT_EQ(log.Text(), "");
}

// --- code page 936 / GB18030 ---------------------------------------------------------

// Code page 936 bytes from the system's own converter, as a second opinion.
std::string Cp936(const std::string& utf8)
{
    // Returns an empty string when the converter is missing or refuses the input. The
    // byte-for-byte test asserts a non-empty result, so a missing converter fails that test rather
    // than passing silently.
    iconv_t cd = iconv_open("CP936", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "";
    // Code page 936 uses at most two bytes per character, and each input character takes at least
    // one byte. So twice the input length plus slack always suffices.
    std::string out(utf8.size() * 2 + 8, '\0');
    // iconv takes a non-const char** for its input, hence the cast; it only reads through it.
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1))
        return "";
    // dstLeft counts the unused room, so trimming it leaves exactly the converted bytes.
    out.resize(out.size() - dstLeft);
    return out;
}

// Combines lattice and number-field report text with Chinese text and full-width punctuation, so
// one sample mixes ASCII lines with double-byte characters.
std::string SampleReport()
{
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(TUnitCell());
    T3DValueNum f;
    f.Set(-1.5e-11, 2.5e9, 3, -1);
    return nodes.CellsText() + f.FqTotalText() + f.FgTotalText() +
           "当前输入的序号不能大于晶格元胞的数量！\r\n系统终止计算！\r\n";
}

TEST(RecordEncoding, KnownBytes)
{
    // Fixed byte expectations that do not depend on iconv. ASCII such as X, (m) and the line break
    // passes through byte for byte.
    EXPECT_EQ(EncodeRecord("粒子"), "\xC1\xA3\xD7\xD3");
    EXPECT_EQ(EncodeRecord("计算"), "\xBC\xC6\xCB\xE3");
    EXPECT_EQ(EncodeRecord("：！（"), "\xA3\xBA\xA3\xA1\xA3\xA8");
    EXPECT_EQ(EncodeRecord("X位置(m):1E-8\r\n"), "X\xCE\xBB\xD6\xC3(m):1E-8\r\n");
}

TEST(RecordEncoding, ReportsAreCodePage936ByteForByte)
{
    const std::string report = SampleReport();
    // EncodeRecord must match the system converter exactly, and DecodeRecord must undo it.
    const std::string reference = Cp936(report);
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(EncodeRecord(report), reference);
    EXPECT_EQ(DecodeRecord(reference), report);
}

TEST(RecordEncoding, CharactersBeyondCodePage936Survive)
{
    // A character beyond code page 936 must take the four-byte GB18030 form searched for here, and
    // decode back unchanged.
    const std::string text = "粒子😀 €\r\n";
    const std::string bytes = EncodeRecord(text);
    EXPECT_NE(bytes.find("\x94\x39\xFC\x36"), std::string::npos);
    EXPECT_EQ(DecodeRecord(bytes), text);
}

// GB18030 bytes that are valid UTF-8 too would open as other characters ("廿" is D8 A5, "إ" in
// UTF-8); such texts are saved as UTF-8 with a byte-order mark, everything else stays GB18030.
TEST(RecordEncoding, EveryTextOpensAsSaved)
{
    // Each text must reopen from RecordBytes unchanged. The bytes are UTF-8 behind a byte-order
    // mark exactly when the GB18030 bytes are valid UTF-8 yet differ from the text; otherwise they
    // are the GB18030 bytes. ASCII and the empty text encode to themselves and stay unmarked.
    for (const std::string text : {"廿", "摹\r\n", "x廿摹y\r\n", "ġ", "粒子😀", "plain\r\n", ""}) {
        SCOPED_TRACE(text);
        const std::string bytes = RecordBytes(text);
        EXPECT_EQ(DecodeRecord(bytes), text);
        const bool gbLooksLikeUtf8 = IsValidUtf8(EncodeRecord(text)) && EncodeRecord(text) != text;
        EXPECT_EQ(bytes, gbLooksLikeUtf8 ? "\xEF\xBB\xBF" + text : EncodeRecord(text));
    }
    // A report with no such ambiguity is written with no mark, byte for byte as iconv gives it.
    EXPECT_EQ(RecordBytes(SampleReport()), Cp936(SampleReport()));
}

struct Utf16Case {
    const char* Name;
    std::string Bytes;
    std::string Text;
};

void PrintTo(const Utf16Case& c, std::ostream* os) { *os << c.Name; }

class Utf16Record : public ::testing::TestWithParam<Utf16Case> {};

// The mark is consumed and the remaining byte pairs decode in its byte order. The cases cover
// surrogate pairs in both orders, each way a pair can break, an odd trailing byte, a NUL that must
// survive inside the std::string, and a second mark kept as U+FEFF text.
TEST_P(Utf16Record, OpensAsUtf16)
{
    EXPECT_EQ(DecodeRecord(GetParam().Bytes), GetParam().Text);
}

// A byte-order mark of UTF-16 decides; what cannot be a character becomes U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf16Record,
    ::testing::Values(
        Utf16Case{"LittleEndian", "\xFF\xFE\x92\x7C\x50\x5B\r\0\n\0A\0"s, "粒子\r\nA"},
        Utf16Case{"BigEndian", "\xFE\xFF\x7C\x92\x5B\x50\0\r\0\n\0A"s, "粒子\r\nA"},
        Utf16Case{"MarkOnly", "\xFF\xFE"s, ""},
        Utf16Case{"SurrogatePair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "😀"},
        Utf16Case{"SurrogatePairBigEndian", "\xFE\xFF\xD8\x3D\xDE\x00"s, "😀"},
        Utf16Case{"LoneHighSurrogateAtTheEnd", "\xFF\xFEx\0\x3D\xD8"s, "x\xEF\xBF\xBD"},
        Utf16Case{"HighSurrogateBeforeALetter", "\xFF\xFE\x3D\xD8x\0"s, "\xEF\xBF\xBDx"},
        Utf16Case{"LoneLowSurrogate", "\xFF\xFE\x00\xDEx\0"s, "\xEF\xBF\xBDx"},
        Utf16Case{"OddLastByte", "\xFF\xFEx\0y"s, "x\xEF\xBF\xBD"},
        Utf16Case{"NulCharacter", "\xFF\xFE\0\0"s, "\0"s},
        Utf16Case{"TwoByteUtf8Range", "\xFF\xFE\xE9\x00"s, "é"},
        Utf16Case{"ReplacementCharacterItself", "\xFE\xFF\xFF\xFD"s, "\xEF\xBF\xBD"},
        Utf16Case{"SecondMarkIsKeptAsText", "\xFF\xFE\xFF\xFE"s, "\xEF\xBB\xBF"}),
    [](const ::testing::TestParamInfo<Utf16Case>& info) { return std::string(info.param.Name); });

TEST(RecordEncoding, Utf8IsReadAsUtf8)
{
    // A UTF-8 byte-order mark is dropped, UTF-8 without one is recognised too, and empty input
    // decodes to empty text.
    EXPECT_EQ(DecodeRecord("\xEF\xBB\xBF粒子\r\n"), "粒子\r\n");
    EXPECT_EQ(DecodeRecord("粒子\r\n"), "粒子\r\n");
    EXPECT_EQ(DecodeRecord(""), "");
}

// --- files ------------------------------------------------------------------------------

class TempDir : public TempDirTest {
protected:
    // Runs f and returns the EInOutError message, or no error when nothing was thrown, so a test
    // compares one string. Exceptions of other types still propagate.
    template <typename F>
    static std::string Failure(F f)
    {
        try {
            f();
        } catch (const EInOutError& e) {
            return e.what();
        }
        return "no error";
    }

    // The message and the reason, on two lines as the window shows them.
    template <typename F>
    static std::string FailureWithReason(F f)
    {
        try {
            f();
        } catch (const EInOutError& e) {
            return std::string(e.what()) + "\n" + e.Reason;
        }
        return "no error";
    }
};

TEST_F(TempDir, SaveAndOpenKeepTheText)
{
    TStringLines log;
    log.Add(SampleReport());
    const std::string path = Path("记录.txt");
    log.SaveToFile(path);
    EXPECT_EQ(Read(path), Cp936(log.Text())); // no byte-order mark, no header
    TStringLines opened;
    // The earlier content must be replaced by the loaded text, not kept or appended to.
    opened.SetText("旧的");
    opened.LoadFromFile(path);
    EXPECT_EQ(opened.Text(), log.Text());
}

TEST_F(TempDir, SaveAndOpenKeepATextWhoseGb18030BytesLookLikeUtf8)
{
    TStringLines log;
    // These GB18030 bytes are valid UTF-8, so the save adds the mark and the load must honour it
    // instead of reading different characters.
    log.Add("廿");
    log.SaveToFile(Path("twenty.txt"));
    TStringLines opened;
    opened.LoadFromFile(Path("twenty.txt"));
    EXPECT_EQ(opened.Text(), "廿\r\n");
}

TEST_F(TempDir, SavingAnEmptyLogMakesAnEmptyFile)
{
    TStringLines log;
    // Saving an empty log still creates the file, with no mark and no bytes.
    log.SaveToFile(Path("empty.txt"));
    EXPECT_TRUE(fs::exists(Path("empty.txt")));
    EXPECT_EQ(fs::file_size(Path("empty.txt")), 0u);
}

TEST_F(TempDir, OpensOtherLineBreaksAndUtf8)
{
    // One case per input form: GB18030 with LF breaks, UTF-8 with a mark, and UTF-8 without one.
    // Loading turns every break into CRLF.
    struct {
        const char* Bytes;
        const char* Text;
    } cases[] = {
        {"\xC1\xA3\xD7\xD3\na\n", "粒子\r\na\r\n"},
        {"\xEF\xBB\xBF粒子\r\n", "粒子\r\n"},
        {"粒子\nb", "粒子\r\nb"},
    };
    for (const auto& c : cases) {
        Write(Path("in.dat"), c.Bytes);
        TStringLines log;
        log.LoadFromFile(Path("in.dat"));
        EXPECT_EQ(log.Text(), c.Text);
    }
}

TEST_F(TempDir, WriteCreatesAndReplaces)
{
    const std::string path = Path("a.txt");
    WriteFileAtomic(path, "first");
    EXPECT_EQ(Read(path), "first");
    ::chmod(path.c_str(), 0640);
    // The file was given mode 0640 just before, and replacing it must keep that mode rather than
    // take the temporary file's mode.
    WriteFileAtomic(path, "second\r\n");
    EXPECT_EQ(Read(path), "second\r\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(EntriesInDir(), 1u); // no temporary file left behind
}

TEST_F(TempDir, FileInPiecesReplacesOnlyWhenCommitted)
{
    const std::string path = Path("log.txt");
    Write(path, "old record");
    {
        // TAtomicFile collects writes apart from the target, which stays as it was until Commit.
        // An empty Write is allowed.
        TAtomicFile file(path);
        file.Write("new ");
        file.Write("");
        EXPECT_EQ(Read(path), "old record"); // nothing replaced before the commit
        file.Write("record\r\n");
        file.Commit();
    }
    EXPECT_EQ(Read(path), "new record\r\n");
    {
        TAtomicFile abandoned(path); // a writer that gives up part-way
        abandoned.Write("half");
    }
    // Destroying the writer without Commit keeps the committed content, and the entry count shows
    // that no temporary file is left over.
    EXPECT_EQ(Read(path), "new record\r\n");
    EXPECT_EQ(EntriesInDir(), 1u);
}

// Bytes handed over in pieces are judged as the whole would be, wherever the pieces are cut:
// "\xE4\xB8" "\xAD\x41" are two GB18030 characters and, joined, the UTF-8 of "中A".
TEST(Utf8InPieces, AgreesWithTheWholeAtEveryCut)
{
    // Samples mix valid UTF-8, GB18030 bytes, sequences cut short at the end and byte strings that
    // IsValidUtf8 refuses. The literal "a\x80" "b" is split because the hex escape would otherwise
    // take in the b.
    const std::vector<std::string> samples = {
        "", "ascii only", "\xE4\xB8\xAD\x41", "名称：粒子😀€", EncodeRecord("名称：粒子"), "\xE4\xB8", "\xF0\x9F\x98",
        "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\x80" "b", "\xC4\xA1\xC4", "\xFF\xFE\xFD\xFC",
    };
    for (const std::string& whole : samples) {
        const bool expected = IsValidUtf8(whole);
        // Every pair of cuts with i <= j splits the sample into three pieces, empty pieces
        // included. A 4-byte sample gives 5 + 4 + 3 + 2 + 1 = 15 splits, each checked by a fresh
        // TUtf8Check.
        for (std::size_t i = 0; i <= whole.size(); ++i)
            for (std::size_t j = i; j <= whole.size(); ++j) {
                TUtf8Check check;
                check.Add(std::string_view(whole).substr(0, i));
                check.Add(std::string_view(whole).substr(i, j - i));
                check.Add(std::string_view(whole).substr(j));
                EXPECT_EQ(check.Valid(), expected) << testing::PrintToString(whole) << " cut at " << i << ", " << j;
            }
        // Feeding single bytes splits every multi-byte sequence at each of its byte boundaries.
        TUtf8Check bytewise;
        for (char c : whole)
            bytewise.Add(std::string_view(&c, 1));
        EXPECT_EQ(bytewise.Valid(), expected) << testing::PrintToString(whole) << " byte by byte";
    }
}

// The encoder given a text in three pieces, cut anywhere (inside a character too), makes the
// bytes and the verdict it makes of the whole.
TEST(RecordEncoderInPieces, AgreesWithTheWholeAtEveryCut)
{
    // Samples include texts whose GB18030 bytes read as UTF-8 and input that is not valid UTF-8 at
    // all, so both branches of the verdict are cut.
    const std::vector<std::string> samples = {
        "", "ascii\r\n", "名称：粒子😀€", "摹", "x廿摹y\r\n", "龴", "a\xE4\xB8", "\xC4\xA1\xC4", "中\x80文",
    };
    for (const std::string& whole : samples) {
        const std::string expected = RecordBytes(whole);
        for (std::size_t i = 0; i <= whole.size(); ++i)
            for (std::size_t j = i; j <= whole.size(); ++j) {
                TRecordEncoder encoder;
                std::string bytes, piece;
                for (const std::string_view part : {std::string_view(whole).substr(0, i),
                                                    std::string_view(whole).substr(i, j - i),
                                                    std::string_view(whole).substr(j)}) {
                    // piece carries the bytes for the part just given. Joined, the pieces must
                    // equal what RecordBytes makes of the whole text.
                    encoder.Encode(part, piece);
                    bytes += piece;
                }
                // ReadsBack gives the verdict for the whole text only after Finish. When the bytes
                // would not reopen as written, the record falls back to the mark and the original
                // UTF-8, as RecordBytes does.
                encoder.Finish();
                const std::string record = encoder.ReadsBack() ? bytes : "\xEF\xBB\xBF" + whole;
                EXPECT_EQ(record, expected) << testing::PrintToString(whole) << " cut at " << i << ", " << j;
            }
    }
}

TEST_F(TempDir, WriteRefusalsKeepTheOldFile)
{
    // A directory in the target's place and a missing parent folder are both refused as creation
    // failures, and the directory survives.
    fs::create_directory(Dir / "folder");
    EXPECT_EQ(Failure([&] { WriteFileAtomic(Path("folder"), "x"); }), "Cannot create file " + Path("folder"));
    EXPECT_TRUE(fs::is_directory(Dir / "folder"));
    const std::string missing = Path("missing/a.txt");
    EXPECT_EQ(Failure([&] { WriteFileAtomic(missing, "x"); }), "Cannot create file " + missing);

    // A name at the length limit leaves no room for the temporary file beside it: the
    // write fails after the old file was found, and the old file must stay whole.
    const std::string longName = Path(std::string(250, 'r'));
    Write(longName, "old record");
    EXPECT_EQ(Failure([&] { WriteFileAtomic(longName, "new"); }), "Cannot create file " + longName);
    EXPECT_EQ(Read(longName), "old record");
    // Two entries: the folder and the long-named file. No temporary file is left after the
    // failure.
    EXPECT_EQ(EntriesInDir(), 2u);

    TStringLines log;
    log.Add("粒子");
    // SaveToFile reports a failed write with the same message.
    EXPECT_EQ(Failure([&] { log.SaveToFile(missing); }), "Cannot create file " + missing);
}

TEST_F(TempDir, ReadRefusalsSayWhy)
{
    const std::string missing = Path("nope.txt");
    // The reasons tell apart a missing file and a folder. A path that runs through a regular file
    // counts as missing.
    EXPECT_EQ(FailureWithReason([&] { ReadRecordFile(missing); }), "Cannot open file " + missing + "\n文件不存在。");
    EXPECT_EQ(FailureWithReason([&] { ReadRecordFile(Dir.string()); }),
              "Cannot open file " + Dir.string() + "\n这是一个文件夹，不是文件。");
    Write(Path("five.txt"), "12345");
    EXPECT_EQ(FailureWithReason([&] { ReadRecordFile(Path("five.txt") + "/x"); }),
              "Cannot open file " + Path("five.txt") + "/x\n文件不存在。");
    // The optional second argument caps the size. A 5-byte file against a cap of 4 is refused with
    // both sizes in the reason, while a cap of 5 reads it, so the cap is inclusive.
    EXPECT_EQ(FailureWithReason([&] { ReadRecordFile(Path("five.txt"), 4); }),
              "Cannot open file " + Path("five.txt") + "\n文件有5 字节，内存不够打开它：现在最多能打开4 字节的记录文件。");
    EXPECT_EQ(ReadRecordFile(Path("five.txt"), 5), "12345");
    // A named pipe is refused at once instead of waiting for a writer.
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    EXPECT_EQ(FailureWithReason([&] { ReadRecordFile(Path("pipe")); }),
              "Cannot open file " + Path("pipe") + "\n这不是一个普通文件。");

    // A failed LoadFromFile leaves the log's earlier text untouched.
    TStringLines log;
    log.SetText("bleibt");
    EXPECT_EQ(Failure([&] { log.LoadFromFile(missing); }), "Cannot open file " + missing);
    EXPECT_EQ(log.Text(), "bleibt");
}

// A record far beyond what memory holds is refused with the sizes; every record Save wrote
// from a log the window held (tens of megabytes) opens.
TEST_F(TempDir, OnlyARecordThatMemoryCannotHoldIsRefused)
{
    const std::size_t limit = MaxRecordBytes();
    // The cap must allow at least 256 million bytes, well above the tens of megabytes a log
    // reaches.
    EXPECT_GE(limit, std::size_t{256} * 1000 * 1000);
    const std::string huge = Path("huge.txt");
    Write(huge, "");
    std::error_code error;
    fs::resize_file(huge, std::uintmax_t{1} << 40, error); // 1 TiB, sparse: no real disk space
    // Filesystems that cannot hold a sparse file of that size skip the test instead of failing it.
    if (error)
        GTEST_SKIP() << "no sparse file of 1 TiB here: " << error.message();
    const std::string failure = FailureWithReason([&] { ReadRecordFile(huge); });
    EXPECT_EQ(failure.substr(0, failure.find('\n')), "Cannot open file " + huge);
    // The size is given in decimal megabytes with one decimal: 2^40 = 1099511627776 bytes is
    // 1099511.6 MB.
    EXPECT_NE(failure.find("\n文件有1099511.6 MB，内存不够打开它：现在最多能打开"), std::string::npos) << failure;
}

// Meminfo is the text of a meminfo file, AddressSpaceLeft the room the process still has, and
// Available the expected result in bytes.
struct MemoryCase {
    const char* Name;
    const char* Meminfo;
    std::size_t AddressSpaceLeft;
    std::size_t Available;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.Name; }

class Memory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(Memory, AvailableToTheProcess)
{
    EXPECT_EQ(AvailableMemory(GetParam().Meminfo, GetParam().AddressSpaceLeft), GetParam().Available);
}

// The estimate is MemAvailable plus SwapFree, converted from kB at 1024 bytes each, and capped by
// the address space left. For example, 1000 + 24 kB gives 1024 * 1024 bytes. MemFree, MemTotal and
// SwapTotal are ignored, and a name inside a longer one does not count. With no MemAvailable the
// cap alone, or SIZE_MAX, is the answer.
INSTANTIATE_TEST_SUITE_P(
    Table, Memory,
    ::testing::Values(
        MemoryCase{"AvailablePlusFreeSwap",
                   "MemTotal:       24683612 kB\nMemFree:  100 kB\nMemAvailable:   1000 kB\nSwapTotal: 9 kB\n"
                   "SwapFree:  24 kB\n",
                   SIZE_MAX, 1024 * 1024},
        MemoryCase{"NoSwapLine", "MemAvailable: 2 kB\n", SIZE_MAX, 2048},
        MemoryCase{"AddressSpaceLimitIsLower", "MemAvailable: 2000 kB\nSwapFree: 0 kB\n", 5000, 5000},
        MemoryCase{"SystemSaysNothing", "", SIZE_MAX, SIZE_MAX},
        MemoryCase{"OnlyTheLimitIsKnown", "MemFree: 7 kB\n", 4096, 4096},
        MemoryCase{"NameInsideAnotherIsNotIt", "XMemAvailable: 9 kB\nMemAvailable: 3 kB\n", SIZE_MAX, 3072}),
    [](const ::testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.Name); });

} // namespace
