// CStdioFile: lines as ReadString gives them, text-mode translation and the buffer's edges.
#include "afx.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using kodrin::test::ReadFileBytes;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

// Builds from pointer and length. Building from the pointer alone would stop at the first NUL and
// hide lost or added bytes after it.
std::string Bytes(const CString& s)
{
    return std::string(static_cast<LPCTSTR>(s), static_cast<size_t>(s.GetLength()));
}

// Every line ReadString returns, and checks that the read that ends it is FALSE with an empty
// string, and stays so.
std::vector<std::string> ReadAllLines(
    const std::string& path, UINT flags = CFile::modeRead | CFile::shareDenyNone)
{
    CStdioFile file(path.c_str(), flags);
    std::vector<std::string> lines;
    CString line;
    while (file.ReadString(line)) {
        lines.push_back(Bytes(line));
        // Puts text in the string so that the failing read has to clear it. Without this, a last
        // line that was empty would leave the string empty and the check after the loop would
        // prove nothing.
        line = "left over";
    }
    EXPECT_TRUE(line.IsEmpty()) << "the final read empties the string";
    // A second read past the end guards against a reader that reports the end once and then starts
    // to return data again.
    EXPECT_FALSE(file.ReadString(line));
    EXPECT_TRUE(line.IsEmpty());
    return lines;
}

// One input file and the lines expected from it. The name becomes part of the test's name, so it
// has to be unique and made of letters, digits and underscores.
struct LineCase {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages instead
// of dumping the structure's bytes.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class CStdioFileLines : public testing::TestWithParam<LineCase> { };

TEST_P(CStdioFileLines, ReadStringReturnsEachLineWithoutItsEnd)
{
    TempDir dir;
    std::string path = dir.file("lines.txt");
    WriteFileBytes(path, GetParam().content);
    EXPECT_EQ(ReadAllLines(path), GetParam().lines);
}

// Only a single CR directly before an LF belongs to the line end. In "a\r\r\nb" the second CR goes
// with the LF and the first stays, giving "a\r" and "b"; a CR at the end of the file stays too. A
// final LF starts no further line, so "\n\r\n\n" gives three empty lines, not four. Contents with
// a NUL need the s suffix, or the string would end there.
const LineCase kLineCases[] = {
    {"lf", "a\nb\n", {"a", "b"}},
    {"crlf", "a\r\nb\r\n", {"a", "b"}},
    {"mixed", "a\r\nb\nc\r\n", {"a", "b", "c"}},
    {"lone_cr_stays", "a\rb\n", {"a\rb"}},
    {"cr_before_crlf", "a\r\r\nb", {"a\r", "b"}},
    {"no_final_line_end", "a\nb", {"a", "b"}},
    {"cr_at_the_end", "a\nb\r", {"a", "b\r"}},
    {"empty_file", "", {}},
    {"empty_lines", "\n\r\n\n", {"", "", ""}},
    {"nul_bytes", "a\0b\nc\0"s, {"a\0b"s, "c\0"s}},
    {"high_bytes", "\xe9t\xe9\r\n\xff", {"\xe9t\xe9", "\xff"}},
};

INSTANTIATE_TEST_SUITE_P(Table, CStdioFileLines, testing::ValuesIn(kLineCases),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// LF still splits the lines in binary mode; what changes is that the CR before it stays in the
// text.
TEST(CStdioFileTest, BinaryModeKeepsTheCarriageReturn)
{
    TempDir dir;
    std::string path = dir.file("binary.txt");
    WriteFileBytes(path, "a\r\nb");
    std::vector<std::string> expected = {"a\r", "b"};
    EXPECT_EQ(ReadAllLines(path, CFile::modeRead | CFile::typeBinary), expected);
}

TEST(CStdioFileTest, LineEndsAcrossTheBlockBoundary)
{
    // Blocks are 64 KB: put the CR of a CR LF, and a lone LF, on each side of the boundaries.
    const size_t block = 64 * 1024;
    TempDir dir;
    std::string path = dir.file("boundary.txt");
    std::string first(block - 1, 'x');
    std::string second(block - 1, 'y');
    // With 65536-byte blocks, the first text fills offsets 0 to 65534, the CR is the last byte of
    // block one at 65535, and its LF opens block two at 65536. The second text ends at 131071, so
    // the lone LF opens block three at 131072. A reader has to look into the next block before it
    // can decide what the CR means.
    WriteFileBytes(path, first + "\r\n" + second + "\nlast");
    std::vector<std::string> expected = {first, second, "last"};
    EXPECT_EQ(ReadAllLines(path), expected);
}

TEST(CStdioFileTest, ReadsALineOfOneMegabyte)
{
    TempDir dir;
    std::string path = dir.file("long.txt");
    std::string line;
    // The pattern of 26 letters does not divide a 64 KB block evenly (65536 leaves 16), so a block
    // that was dropped, repeated or swapped would shift the letters and fail the comparison.
    for (int i = 0; line.size() < 1024 * 1024; i++)
        line += static_cast<char>('a' + i % 26);
    WriteFileBytes(path, line + "\r\nshort\n" + line);
    std::vector<std::string> expected = {line, "short", line};
    EXPECT_EQ(ReadAllLines(path), expected);
}

TEST(CStdioFileTest, ReusedStringKeepsItsBuffer)
{
    TempDir dir;
    std::string path = dir.file("reuse.txt");
    // The first line is the longest: 300 characters against at most 199 later. Its buffer can
    // therefore hold the rest, and no later read has a reason to allocate.
    std::string content = std::string(300, 'w') + "\n";
    for (int i = 0; i < 1000; i++)
        content += std::string(static_cast<size_t>(i % 200), 'v') + (i % 2 ? "\n" : "\r\n");
    WriteFileBytes(path, content);

    CStdioFile file(path.c_str(), CFile::modeRead);
    CString line;
    ASSERT_TRUE(file.ReadString(line));
    // Holds the address for comparison only. No CString copy is taken in the loop, since a shared
    // buffer could not be overwritten in place.
    LPCTSTR buffer = line;
    int lines = 0;
    while (file.ReadString(line)) {
        EXPECT_EQ(static_cast<LPCTSTR>(line), buffer) << "line " << lines;
        lines++;
    }
    EXPECT_EQ(lines, 1000);
}

TEST(CStdioFileTest, ACopyOfTheLineIsNotOverwritten)
{
    TempDir dir;
    std::string path = dir.file("copies.txt");
    WriteFileBytes(path, "first\nsecond\n");
    CStdioFile file(path.c_str(), CFile::modeRead);
    CString line;
    ASSERT_TRUE(file.ReadString(line));
    // The copy may share the text with the line, so the next read must give the line a new buffer
    // here, unlike in the reuse test, where it has to keep the old one.
    CString kept = line;
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(Bytes(kept), "first");
    EXPECT_EQ(Bytes(line), "second");
}

TEST(CStdioFileTest, ReadStringIntoABufferKeepsTheLineEnd)
{
    TempDir dir;
    std::string path = dir.file("fgets.txt");
    WriteFileBytes(path, "ab\r\ncdef\rg");
    CStdioFile file(path.c_str(), CFile::modeRead);
    // Room for three characters and the terminator. The CR LF counts as one character after
    // translation, so "ab\n" fits whole. Then "cdef" is cut after "cde", and the last piece is
    // "f\rg", with its lone CR kept and no line end.
    char buffer[4];
    std::vector<std::string> pieces;
    while (file.ReadString(buffer, sizeof buffer))
        pieces.push_back(buffer);
    std::vector<std::string> expected = {"ab\n", "cde", "f\rg"};
    EXPECT_EQ(pieces, expected);
}

TEST(CStdioFileTest, TextModeWritesCarriageReturnLineFeed)
{
    TempDir dir;
    std::string text = dir.file("text.txt");
    std::string binary = dir.file("binary.txt");
    {
        CStdioFile file(text.c_str(), CFile::modeCreate | CFile::modeWrite);
        file.WriteString("one\ntwo\n");
        file.WriteString("three");
        // The position counts bytes as stored: "one\r\ntwo\r\n" is 10 and "three" adds 5. Counting
        // characters as passed in would give 13.
        EXPECT_EQ(file.GetPosition(), 15u);
        file.Close();
    }
    {
        CStdioFile file(binary.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        // No Close() here: the destructor at the end of the block has to write out and close the
        // file before its bytes are read below.
        file.WriteString("one\ntwo\n");
    }
    EXPECT_EQ(ReadFileBytes(text), "one\r\ntwo\r\nthree");
    EXPECT_EQ(ReadFileBytes(binary), "one\ntwo\n");
}

TEST(CStdioFileTest, ReadTranslatesAndTracksThePosition)
{
    TempDir dir;
    std::string path = dir.file("mixed.txt");
    WriteFileBytes(path, "a\r\nb\rc\r\nrest");
    CStdioFile file(path.c_str(), CFile::modeReadWrite);
    CString line;
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(file.GetPosition(), 3u) << "after the CR LF, not after the block read";
    char buffer[16] = {};
    // Five characters after translation take six bytes from the file, because the CR LF after "c"
    // arrives as one LF.
    EXPECT_EQ(file.Read(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "b\rc\nr");
    // The test seeks at each switch between reading and writing, as C streams require. The write
    // must land at the real end of the file, not where the read-ahead stopped; its leading "\n"
    // ends the "rest" line, so "added" comes back as a line of its own.
    file.Seek(0, CFile::end);
    file.WriteString("\nadded");
    file.SeekToBegin();
    std::vector<std::string> lines;
    while (file.ReadString(line))
        lines.push_back(Bytes(line));
    std::vector<std::string> expected = {"a", "b\rc", "rest", "added"};
    EXPECT_EQ(lines, expected);
}

TEST(CStdioFileTest, ADirectoryFailsOnTheFirstRead)
{
    TempDir dir;
    CStdioFile file;
    CFileException error;
    // On Linux a directory can be opened for reading, and the error comes only from the read
    // itself. That is why Open has to succeed here and ReadString has to throw.
    ASSERT_TRUE(file.Open(dir.path().c_str(), CFile::modeRead | CFile::shareDenyNone, &error));
    CString line;
    try {
        file.ReadString(line);
        ADD_FAILURE() << "reading a directory did not throw";
    } catch (CFileException* e) {
        EXPECT_NE(e->m_cause, CFileException::none);
        EXPECT_EQ(e->m_strFileName, file.GetFilePath());
        // MFC exceptions are thrown as pointers, and the handler that ends one has to call
        // Delete() on it, after the last use of its fields.
        e->Delete();
    }
}

TEST(CStdioFileTest, AReadErrorThrows)
{
    TempDir dir;
    std::string path = dir.file("writeonly.txt");
    WriteFileBytes(path, "text\n");
    // Without modeCreate the existing text stays in the file, so the failure comes from the access
    // mode and not from an empty file.
    CStdioFile file(path.c_str(), CFile::modeWrite);
    CString line;
    try {
        file.ReadString(line);
        ADD_FAILURE() << "reading a file opened for writing did not throw";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::accessDenied);
        e->Delete();
    }
}

TEST(CStdioFileTest, OpenFailureThrowsFromTheConstructor)
{
    TempDir dir;
    std::string path = dir.file("missing.txt");
    try {
        // The constructor has no return value to report a failure with, so it throws, whereas Open
        // in the directory test returns a result and fills an exception object passed in.
        CStdioFile file(path.c_str(), CFile::modeRead | CFile::typeText);
        ADD_FAILURE() << "opening a missing file did not throw";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        EXPECT_STREQ(e->m_strFileName, path.c_str());
        e->Delete();
    }
}

} // namespace
