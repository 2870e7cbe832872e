// CFile: opening with its flags, the failures and their causes, status and the read-only bit.
#include "afx.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using kodrin::test::ReadFileBytes;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

// Works on real files in a temporary folder and checks both of CFile's ways to report trouble: a
// false return with a filled-in exception object, and a thrown CFileException pointer. Failures to
// open are table-driven: a row's function prepares the folder and returns the name, and the test
// then opens it by Open and by the constructor. The remaining tests follow a file through sharing,
// reading, writing and seeking, its status, renaming and removal. Results are often read back by a
// separate route, so that a value kept only in memory would not pass.
struct OpenFailure {
    const char* name;
    std::function<std::string(const TempDir&)> prepare; // returns the name to open
    UINT flags;
    int cause;
    LONG osError;
};

class CFileOpenFailure : public testing::TestWithParam<OpenFailure> { };

// GoogleTest finds this overload by the argument's namespace and prints the row's name in place of
// its raw bytes.
void PrintTo(const OpenFailure& c, std::ostream* os)
{
    *os << c.name;
}

TEST_P(CFileOpenFailure, ReportsTheCauseAndTheName)
{
    const OpenFailure& c = GetParam();
    TempDir dir;
    std::string name = c.prepare(dir);

    CFile file;
    CFileException error;
    // Open does not throw: it returns FALSE and puts the cause, the system error and the name into
    // the object passed in.
    EXPECT_FALSE(file.Open(name.c_str(), c.flags, &error));
    EXPECT_EQ(error.m_cause, c.cause);
    EXPECT_EQ(error.m_lOsError, c.osError);
    EXPECT_STREQ(error.m_strFileName, name.c_str());
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);

    // The constructor throws the same.
    try {
        // Tries the same name again, which works because a refused open leaves the prepared file
        // or folder as it was.
        CFile thrown(name.c_str(), c.flags);
        ADD_FAILURE() << "the constructor did not throw";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, c.cause);
        EXPECT_STREQ(e->m_strFileName, name.c_str());
        char message[256];
        EXPECT_TRUE(e->GetErrorMessage(message, sizeof message));
        EXPECT_NE(std::string(message).find(name), std::string::npos) << message;
        // MFC throws pointers to exception objects, and the handler that ends the exception must
        // free it with Delete.
        e->Delete();
    }
}

// A missing last part of the path gives fileNotFound, while a missing folder on the way gives
// badPath. The two read-only rows differ in their flags: one opens the existing file for writing,
// the other would create it anew, and both are denied.
const OpenFailure kOpenFailures[] = {
    {"missing_file", [](const TempDir& d) { return d.file("missing.txt"); }, CFile::modeRead,
        CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
    {"missing_folder", [](const TempDir& d) { return d.file("nowhere/missing.txt"); }, CFile::modeRead,
        CFileException::badPath, ERROR_PATH_NOT_FOUND},
    {"read_only_file_for_writing",
        [](const TempDir& d) {
            std::string name = d.file("locked.txt");
            // The file has to exist before it is marked, so that the refusal comes from the
            // attribute and not from a missing file.
            WriteFileBytes(name, "text");
            SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_READONLY);
            return name;
        },
        CFile::modeWrite | CFile::shareDenyNone, CFileException::accessDenied, ERROR_ACCESS_DENIED},
    {"read_only_file_created_again",
        [](const TempDir& d) {
            std::string name = d.file("locked.txt");
            WriteFileBytes(name, "text");
            SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_READONLY);
            return name;
        },
        CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied, ERROR_ACCESS_DENIED},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CFileOpenFailure, testing::ValuesIn(kOpenFailures),
    [](const testing::TestParamInfo<OpenFailure>& info) { return std::string(info.param.name); });

TEST(CFileTest, ExclusiveOpenRefusesOthersWithASharingViolation)
{
    TempDir dir;
    std::string name = dir.file("shared.txt");
    WriteFileBytes(name, "text");

    // Sharing is checked both ways. In the first row the open file lets nobody else in; in the
    // second the newcomer asks for sole use of a file already open. Only the last row has both
    // sides sharing, so only there does the second open succeed.
    struct {
        UINT first;
        UINT second;
        bool secondOpens;
    } cases[] = {
        {CFile::modeRead | CFile::shareExclusive, CFile::modeRead | CFile::shareDenyNone, false},
        {CFile::modeRead | CFile::shareDenyNone, CFile::modeReadWrite | CFile::shareExclusive, false},
        {CFile::modeRead, CFile::modeRead | CFile::shareDenyNone, false}, // compatibility mode is exclusive
        {CFile::modeRead | CFile::shareDenyNone, CFile::modeReadWrite | CFile::shareDenyNone, true},
    };
    for (const auto& c : cases) {
        // Both files are local to the loop body and close at its end, so no open handle from one
        // row can affect the next.
        CFile first;
        ASSERT_TRUE(first.Open(name.c_str(), c.first));
        CFile second;
        CFileException error;
        EXPECT_EQ(second.Open(name.c_str(), c.second, &error), c.secondOpens)
            << c.first << " then " << c.second;
        if (!c.secondOpens) {
            EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
            EXPECT_EQ(error.m_lOsError, ERROR_SHARING_VIOLATION);
            EXPECT_STREQ(error.m_strFileName, name.c_str());
        }
    }
}

TEST(CFileTest, ADirectoryFailsOnItsFirstRead)
{
    TempDir dir;
    CFile file;
    CFileException error;
    // Two outcomes are accepted: the folder is refused on opening, or it opens and then the first
    // Read throws. Either way a cause must be set.
    if (!file.Open(dir.path().c_str(), CFile::modeRead | CFile::shareDenyNone, &error)) {
        // Refused at once is a file error too.
        EXPECT_NE(error.m_cause, CFileException::none);
        return;
    }
    char buffer[16];
    try {
        file.Read(buffer, sizeof buffer);
        ADD_FAILURE() << "reading a directory did not throw";
    } catch (CFileException* e) {
        EXPECT_NE(e->m_cause, CFileException::none);
        EXPECT_EQ(e->m_strFileName, file.GetFilePath());
        e->Delete();
    }
}

TEST(CFileTest, ReadsWritesAndSeeks)
{
    TempDir dir;
    std::string name = dir.file("data.bin");
    {
        CFile file(name.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        file.Write("0123456789", 10);
        EXPECT_EQ(file.GetLength(), 10u);
        EXPECT_EQ(file.GetPosition(), 10u);
        // Four back from the end of ten bytes is position 6, which is also what Seek returns.
        EXPECT_EQ(file.Seek(-4, CFile::end), 6);
        char tail[8] = {};
        // Asks for 8 bytes and gets the 4 that are left. Read adds no terminator; the zeroed
        // buffer supplies it for the string comparison.
        EXPECT_EQ(file.Read(tail, sizeof tail), 4u);
        EXPECT_STREQ(tail, "6789");
        EXPECT_EQ(file.Read(tail, sizeof tail), 0u) << "nothing after the end";
        file.SeekToBegin();
        // Writes over "01" without inserting, so the length stays 10 and the content is
        // "ab23456789".
        file.Write("ab", 2);
        EXPECT_EQ(file.SeekToEnd(), 10u);
        // Cuts the content to "ab234", the text read back after the file is closed.
        file.SetLength(5);
        EXPECT_EQ(file.GetLength(), 5u);
        file.Flush();
        // Close resets the handle to hFileNull, so the destructor finds nothing left to close.
        file.Close();
        EXPECT_EQ(file.m_hFile, CFile::hFileNull);
    }
    EXPECT_EQ(ReadFileBytes(name), "ab234");

    // Creating again truncates, unless told not to.
    {
        // With modeNoTruncate, modeCreate keeps an existing file, so the 5 bytes are still there.
        // The block closes this file before the next one opens it.
        CFile keep(name.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        EXPECT_EQ(keep.GetLength(), 5u);
    }
    {
        CFile truncate(name.c_str(), CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(truncate.GetLength(), 0u);
    }
}

TEST(CFileTest, FailuresAfterOpeningThrowWithTheName)
{
    TempDir dir;
    std::string name = dir.file("data.bin");
    WriteFileBytes(name, "abc");
    CFile file(name.c_str(), CFile::modeRead);
    try {
        // Opening for reading succeeded, so the refusal comes only with the write, and as an
        // exception because Write has no error result.
        file.Write("x", 1);
        ADD_FAILURE() << "writing a file opened for reading did not throw";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::accessDenied);
        EXPECT_EQ(e->m_strFileName, file.GetFilePath());
        e->Delete();
    }
    try {
        // Ten before the start would be a negative position, which the system refuses.
        file.Seek(-10, CFile::begin);
        ADD_FAILURE() << "seeking before the start did not throw";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::badSeek);
        e->Delete();
    }
}

TEST(CFileTest, NamesTheFile)
{
    TempDir dir;
    std::string name = dir.file("Report.final.TXT");
    WriteFileBytes(name, "");
    CFile file(name.c_str(), CFile::modeRead);
    EXPECT_STREQ(file.GetFilePath(), name.c_str());
    EXPECT_STREQ(file.GetFileName(), "Report.final.TXT");
    // The title loses only the last extension, so the earlier dot and "final" stay.
    EXPECT_STREQ(file.GetFileTitle(), "Report.final");
}

// ---- Status ----------------------------------------------------------------------------------------------

TEST(CFileTest, StatusTellsSizeTimesAndAttributes)
{
    TempDir dir;
    std::string name = dir.file("status.txt");
    // Taken before the file is written, so it is a lower bound for the modification time.
    time_t before = time(nullptr);
    WriteFileBytes(name, "twelve bytes");

    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(name.c_str(), status));
    EXPECT_EQ(status.m_size, 12);
    // Masked, because the system may set other attributes on a new file, such as the archive bit.
    EXPECT_EQ(status.m_attribute & (CFile::readOnly | CFile::directory), 0);
    // CTime counts whole seconds, so a second is allowed on either side for rounding.
    EXPECT_GE(status.m_mtime.GetTime(), before - 1);
    EXPECT_LE(status.m_mtime.GetTime(), time(nullptr) + 1);
    EXPECT_STREQ(status.m_szFullName, name.c_str());

    CFileStatus open;
    CFile file(name.c_str(), CFile::modeRead | CFile::shareDenyNone);
    // This overload asks through the open handle, while the static one above asks by name; both
    // must tell the same size, time and full name.
    ASSERT_TRUE(file.GetStatus(open));
    EXPECT_EQ(open.m_size, 12);
    EXPECT_EQ(open.m_mtime, status.m_mtime);
    EXPECT_STREQ(open.m_szFullName, name.c_str());

    CFileStatus folder;
    ASSERT_TRUE(CFile::GetStatus(dir.path().c_str(), folder));
    EXPECT_TRUE(folder.m_attribute & CFile::directory);

    CFileStatus missing;
    // A missing file is an ordinary FALSE here, whereas SetStatus and Remove throw for it.
    EXPECT_FALSE(CFile::GetStatus(dir.file("missing").c_str(), missing));
}

TEST(CFileTest, SetStatusWritesTheReadOnlyBit)
{
    TempDir dir;
    std::string name = dir.file("guarded.txt");
    WriteFileBytes(name, "text");
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(name.c_str(), status));

    // Changes one bit of a status just read, so the other attributes are written back as they
    // were.
    status.m_attribute |= CFile::readOnly;
    CFile::SetStatus(name.c_str(), status);
    // Read again from the disk; otherwise the check would only see the bit set in the local
    // structure.
    ASSERT_TRUE(CFile::GetStatus(name.c_str(), status));
    EXPECT_TRUE(status.m_attribute & CFile::readOnly);
    CFile file;
    // Refused when opened for writing, which shows that the bit is really on the file.
    EXPECT_FALSE(file.Open(name.c_str(), CFile::modeWrite));

    // What the add-in does before saving: read the status, clear the bit, write it back.
    status.m_attribute &= ~CFile::readOnly;
    CFile::SetStatus(name.c_str(), status);
    ASSERT_TRUE(CFile::GetStatus(name.c_str(), status));
    EXPECT_FALSE(status.m_attribute & CFile::readOnly);
    EXPECT_TRUE(file.Open(name.c_str(), CFile::modeWrite));
    EXPECT_EQ(ReadFileBytes(name), "text");
}

TEST(CFileTest, SetStatusWritesANewModificationTime)
{
    TempDir dir;
    std::string name = dir.file("dated.txt");
    WriteFileBytes(name, "text");
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(name.c_str(), status));
    // Whole seconds, so the time read back can be compared for equality, without a margin.
    status.m_mtime = CTime(2001, 2, 3, 4, 5, 6);
    CFile::SetStatus(name.c_str(), status);
    // A fresh structure, so the time compared comes from the file and not from the value just
    // written.
    CFileStatus after;
    ASSERT_TRUE(CFile::GetStatus(name.c_str(), after));
    EXPECT_EQ(after.m_mtime, CTime(2001, 2, 3, 4, 5, 6));
}

TEST(CFileTest, SetStatusOfAMissingFileThrows)
{
    TempDir dir;
    std::string name = dir.file("missing.txt");
    // There is no file to read a status from, so a zeroed one is passed; the cause must still name
    // the missing file.
    CFileStatus status = {};
    try {
        CFile::SetStatus(name.c_str(), status);
        ADD_FAILURE() << "SetStatus did not throw";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        EXPECT_STREQ(e->m_strFileName, name.c_str());
        e->Delete();
    }
}

TEST(CFileTest, RenamesAndRemoves)
{
    TempDir dir;
    std::string from = dir.file("from.txt");
    std::string to = dir.file("to.txt");
    WriteFileBytes(from, "moved");
    CFile::Rename(from.c_str(), to.c_str());
    // Reading the text under the new name shows that the content moved with it.
    EXPECT_EQ(ReadFileBytes(to), "moved");
    CFile::Remove(to.c_str());
    CFileStatus status;
    EXPECT_FALSE(CFile::GetStatus(to.c_str(), status));
    try {
        // The first Remove took the file away, so the same call now fails, and the exception names
        // the path it was given.
        CFile::Remove(to.c_str());
        ADD_FAILURE() << "removing a missing file did not throw";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        EXPECT_STREQ(e->m_strFileName, to.c_str());
        e->Delete();
    }
}

} // namespace
