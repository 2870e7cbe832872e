// Windows paths resolved on the host: both separators, and case-insensitive lookup where the path
// does not exist as spelled.
#include "kodrin_host.h"
#include "kodrin_test.h"
#include "winbase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using kodrin::HostPath;
using kodrin::test::TempDir;

std::string Upper(std::string s)
{
    std::transform(
        s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(toupper(c)); });
    return s;
}

std::string Backslashed(std::string s)
{
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::string& dir)
    {
        char* previous = getcwd(nullptr, 0);
        m_previous = previous;
        free(previous);
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~ScopedCurrentDirectory() { EXPECT_EQ(chdir(m_previous.c_str()), 0); }

private:
    std::string m_previous;
};

class HostPathTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mkdir(m_dir.file("BookMarks").c_str(), 0777), 0);
        ASSERT_EQ(mkdir(m_dir.file("VC98").c_str(), 0777), 0);
        ASSERT_EQ(mkdir(m_dir.file("VC98/Include").c_str(), 0777), 0);
        kodrin::test::WriteFileBytes(m_dir.file("VC98/Include/stdio.h"), "int x;\n");
        kodrin::test::WriteFileBytes(m_dir.file("BookMarks/Main.cpp.bmk"), "");
    }

    TempDir m_dir;
};

TEST_F(HostPathTest, FindsMixedCaseNamesFromOtherSpellings)
{
    const std::string& root = m_dir.path();
    struct Case {
        std::string given;
        std::string expected;
    } cases[] = {
        {root + "/VC98/Include/stdio.h", root + "/VC98/Include/stdio.h"},
        {Backslashed(root + "/VC98/Include/stdio.h"), root + "/VC98/Include/stdio.h"},
        {root + "/vc98/include/STDIO.H", root + "/VC98/Include/stdio.h"},
        {Upper(root) + "/VC98\\Include\\stdio.h", root + "/VC98/Include/stdio.h"},
        {root + "\\bookmarks\\MAIN.CPP.BMK", root + "/BookMarks/Main.cpp.bmk"},
        {root + "/vc98/include/", root + "/VC98/Include/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostPath(c.given), c.expected) << c.given;
}

TEST_F(HostPathTest, KeepsWhatDoesNotExistAsSpelled)
{
    const std::string& root = m_dir.path();
    struct Case {
        std::string given;
        std::string expected;
    } cases[] = {
        {root + "\\BOOKMARKS\\New.cpp.bmk", root + "/BookMarks/New.cpp.bmk"},
        {root + "/vc98/Missing/STDIO.H", root + "/VC98/Missing/STDIO.H"},
        {root + "/Other\\Dir", root + "/Other/Dir"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostPath(c.given), c.expected) << c.given;
}

TEST_F(HostPathTest, ResolvesRelativePathsAgainstTheCurrentDirectory)
{
    ScopedCurrentDirectory cwd(m_dir.path());
    EXPECT_EQ(HostPath("BookMarks\\Main.cpp.bmk"), "BookMarks/Main.cpp.bmk");
    EXPECT_EQ(HostPath("BOOKMARKS\\main.cpp.bmk"), "BookMarks/Main.cpp.bmk");
    EXPECT_EQ(HostPath("bookmarks\\Other.cpp.bmk"), "BookMarks/Other.cpp.bmk");
    EXPECT_EQ(HostPath("vc98\\..\\VC98\\INCLUDE"), "VC98/../VC98/Include");
}

TEST_F(HostPathTest, PrefersTheExactNameThenTheFirstInOrder)
{
    kodrin::test::WriteFileBytes(m_dir.file("a.txt"), "lower");
    kodrin::test::WriteFileBytes(m_dir.file("A.txt"), "upper");
    EXPECT_EQ(HostPath(m_dir.file("a.txt")), m_dir.file("a.txt"));
    EXPECT_EQ(HostPath(m_dir.file("A.txt")), m_dir.file("A.txt"));
    EXPECT_EQ(HostPath(m_dir.file("a.TXT")), m_dir.file("A.txt"));
}

// The lookup only ever changes the case of ASCII letters: every resolved name spells the same bytes
// as the given one otherwise, "." and ".." stay as given, and no other folding (non-ASCII letters,
// look-alikes of ASCII ones) leads to a different entry.
TEST_F(HostPathTest, ResolvesOnlyToCaseVariantsOfThePathGiven)
{
    const std::string& root = m_dir.path();
    kodrin::test::WriteFileBytes(m_dir.file("BookMarks/\xC3\xA4.bmk"), ""); // a with diaeresis
    kodrin::test::WriteFileBytes(m_dir.file("BookMarks/k.bmk"), "");
    kodrin::test::WriteFileBytes(m_dir.file("BookMarks/s.bmk"), "");
    struct Case {
        std::string given;
        std::string expected;
    } cases[] = {
        {root + "/BOOKMARKS/../vc98/INCLUDE", root + "/BookMarks/../VC98/Include"},
        {root + "/bookmarks/./MAIN.cpp.bmk", root + "/BookMarks/./Main.cpp.bmk"},
        {root + "/bookmarks/...", root + "/BookMarks/..."},
        {root + "/bookmarks/\xC3\x84.bmk", root + "/BookMarks/\xC3\x84.bmk"}, // capital A with diaeresis
        {root + "/bookmarks/\xE2\x84\xAA.bmk", root + "/BookMarks/\xE2\x84\xAA.bmk"}, // the Kelvin sign
        {root + "/bookmarks/\xC5\xBF.bmk", root + "/BookMarks/\xC5\xBF.bmk"}, // the long s
        {root + "/bookmarks\\..\\..\\", root + "/BookMarks/../../"},
    };
    for (const Case& c : cases) {
        std::string resolved = HostPath(c.given);
        EXPECT_EQ(resolved, c.expected) << c.given;
        std::string given = c.given;
        std::replace(given.begin(), given.end(), '\\', '/');
        EXPECT_EQ(Upper(resolved), Upper(given)) << c.given;
    }
}

TEST_F(HostPathTest, FileFunctionsTakeWindowsPaths)
{
    std::string upper = Upper(m_dir.path()) + "\\vc98\\INCLUDE\\Stdio.H";
    EXPECT_EQ(GetFileAttributesA(upper.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));

    std::string created = m_dir.path() + "\\bookmarks\\Fresh.bmk";
    HANDLE file = CreateFileA(created.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    struct stat st;
    EXPECT_EQ(stat(m_dir.file("BookMarks/Fresh.bmk").c_str(), &st), 0);
}

} // namespace
