// kodrin-outline as its users run it: the three formats byte for byte, colour only on a terminal,
// the user's settings, and the exit status of each kind of failure.
#include "stdafx.h"

#include "outline/KeywordTable.h"

#include "kodrin_test.h"
#include "kodrin_test_env.h"
#include "outline_process.h"
#include "stored_rules.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

std::vector<char*> Argv(std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

int WaitFor(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Runs kodrin-outline with its standard output on a terminal and returns what the terminal got.
std::string RunOnTerminal(const std::vector<std::string>& arguments, bool noColor)
{
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (noColor)
            setenv("NO_COLOR", "1", 1);
        else
            unsetenv("NO_COLOR");
        std::vector<std::string> all = arguments;
        all.insert(all.begin(), KODRIN_OUTLINE_PATH);
        std::vector<char*> argv = Argv(all);
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::string seen;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(master, buffer, sizeof(buffer));
        if (n <= 0)
            break; // EIO once the child has closed the terminal
        seen.append(buffer, static_cast<size_t>(n));
    }
    close(master);
    WaitFor(pid);
    return seen;
}

// Each line chosen for one rule: includes (one with a tab in its name), a comment, a define, a
// class, a function head with a tab, and a struct line with a byte above 0x7F, quotes and a backslash.
const char SOURCE[] = "#include \"a.h\"\n"
                      "#include <b\tc.h>\n"
                      "// comment\n"
                      "#define X 1\n"
                      "class CFoo\n"
                      "{\n"
                      "};\n"
                      "void CFoo::Bar(int\ta)\n"
                      "{\n"
                      "}\n"
                      "struct Caf\xE9 \"q\" \\\n";

class OutlineCommand : public testing::Test {
protected:
    void SetUp() override
    {
        m_source = m_dir.file("source.cpp");
        WriteFileBytes(m_source, SOURCE);
    }
    TempDir m_dir;
    std::string m_source;
};

TEST_F(OutlineCommand, TsvIsExactlyTheRecordsOfTheOutline)
{
    OutlineRun run = RunOutline({"--format", "tsv", m_source});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
        "lines\t12\t10\n"
        "entry\t4\t0x0000007F\t#define X 1\n"
        "entry\t5\t0x007F0000\tclass CFoo\n"
        "entry\t8\t0x00FF0000\tvoid CFoo::Bar(int   a)\n"
        "entry\t11\t0x00A01E00\tstruct Caf\xE9 \"q\" \\\\\n"
        "include\t1\ta.h\n"
        "include\t2\tb c.h\n");
}

TEST_F(OutlineCommand, JsonKeepsEveryByteAsACharacter)
{
    OutlineRun run = RunOutline({"--format=json", m_source});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
        "{\"path\":\"" + m_source
            + "\",\"totalLines\":12,\"programLines\":10,\"entries\":["
              "{\"line\":4,\"color\":\"#7F0000\",\"text\":\"#define X 1\"},"
              "{\"line\":5,\"color\":\"#00007F\",\"text\":\"class CFoo\"},"
              "{\"line\":8,\"color\":\"#0000FF\",\"text\":\"void CFoo::Bar(int   a)\"},"
              "{\"line\":11,\"color\":\"#001EA0\",\"text\":\"struct Caf\xC3\xA9 \\\"q\\\" \\\\\"}],"
              "\"includes\":[{\"line\":1,\"name\":\"a.h\"},{\"line\":2,\"name\":\"b\\u0009c.h\"}]}\n");
}

// Under a UTF-8 locale a string of valid UTF-8 is that text; a string with any other byte keeps the
// mapping of every byte to one character, as under any other locale.
TEST_F(OutlineCommand, JsonWritesValidUtf8AsTextUnderAUtf8Locale)
{
    std::string source = m_dir.file("caf\xC3\xA9.c");
    WriteFileBytes(source,
        "struct Caf\xC3\xA9 \xE2\x82\xAC {};\n"
        "struct Caf\xE9 {};\n"
        "#include \"\xE4\xB8\xAD.h\"\n"
        "#include \"\xC3\xA9\xE9.h\"\n");
    const std::string utf8Head
        = "{\"path\":\"" + source + "\",\"totalLines\":5,\"programLines\":4,\"entries\":[";
    const std::string utf8 = utf8Head
        + "{\"line\":1,\"color\":\"#001EA0\",\"text\":\"struct Caf\xC3\xA9 \xE2\x82\xAC {};\"},"
          "{\"line\":2,\"color\":\"#001EA0\",\"text\":\"struct Caf\xC3\xA9 {};\"}],"
          "\"includes\":[{\"line\":3,\"name\":\"\xE4\xB8\xAD.h\"},{\"line\":4,\"name\":\"\xC3\x83\xC2\xA9\xC3\xA9.h\"}]}\n";
    kodrin::test::EnvGuard env;
    env.Set("KODRIN_CODEPAGE", nullptr);
    env.Set("LC_ALL", "C.UTF-8");
    OutlineRun run = RunOutline({"--format", "json", source});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, utf8);

    // Every string by its bytes under the C locale.
    env.Set("LC_ALL", "C");
    run = RunOutline({"--format", "json", source});
    std::string bytes = "{\"path\":\"" + m_dir.file("caf\xC3\x83\xC2\xA9.c") + "\"";
    EXPECT_EQ(run.out.substr(0, bytes.size()), bytes);
    // The byte 0x82 is the C1 control U+0082, written as an escape so that no terminal acts on it.
    EXPECT_NE(run.out.find("\"text\":\"struct Caf\xC3\x83\xC2\xA9 \xC3\xA2\\u0082\xC2\xAC {};\""),
        std::string::npos)
        << run.out;
}

TEST_F(OutlineCommand, TextIsPlainUnlessStandardOutputIsATerminal)
{
    OutlineRun run = RunOutline({m_source});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
        "Total lines: 12   Program lines: 10\n"
        "  #include a.h\n"
        "  #include b\tc.h\n"
        "      4  #define X 1\n"
        "      5  class CFoo\n"
        "      8  void CFoo::Bar(int   a)\n"
        "     11  struct Caf\xE9 \"q\" \\\n");

    std::string coloured = RunOnTerminal({m_source}, false);
    EXPECT_NE(coloured.find("\x1b[38;2;127;0;0m#define X 1\x1b[0m"), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("\x1b[38;2;0;0;255mvoid CFoo::Bar(int   a)\x1b[0m"), std::string::npos);

    std::string plain = RunOnTerminal({m_source}, true);
    EXPECT_NE(plain.find("#define X 1"), std::string::npos) << plain;
    EXPECT_EQ(plain.find('\x1b'), std::string::npos) << plain;
}

// Indented entries keep their blanks in every format; a tab in an include name is a byte of it,
// except in tsv, whose records it would split.
TEST_F(OutlineCommand, EntriesKeepTheirLeadingBlanksAndNamesTheirBytes)
{
    WriteFileBytes(m_source, "#include <x\ty.h>\n{\n\tcase 1:\n  case 2:\n}\n");
    OutlineRun text = RunOutline({m_source});
    EXPECT_EQ(text.out,
        "Total lines: 6   Program lines: 5\n"
        "  #include x\ty.h\n"
        "      3     case 1:\n"
        "      4    case 2:\n");
    OutlineRun tsv = RunOutline({"--format", "tsv", m_source});
    EXPECT_EQ(tsv.out,
        "lines\t6\t5\n"
        "entry\t3\t0x00A0BE1E\t   case 1:\n"
        "entry\t4\t0x00A0BE1E\t  case 2:\n"
        "include\t1\tx y.h\n");
}

// A file that cannot be read costs one line on stderr, as cat and grep write it.
TEST_F(OutlineCommand, AFileThatCannotBeReadIsOneLineOfItsName)
{
    mkdir(m_dir.file("folder").c_str(), 0755);
    std::string locked = m_dir.file("locked.c");
    WriteFileBytes(locked, "int f(void)\n");
    int holder = open(locked.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);

    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {"nonexist.c", "No such file or directory"},
        {m_dir.file("no/such/folder.c"), "No such file or directory"},
        {m_dir.file("folder"), "Is a directory"},
        {locked, "In use by another program"},
    };
    for (const Case& c : cases) {
        OutlineRun run = RunOutline({c.path}, m_dir.path());
        EXPECT_EQ(run.status, 1) << c.path;
        EXPECT_EQ(run.err, "kodrin-outline: " + c.path + ": " + c.reason + "\n");
        EXPECT_EQ(run.out, "");
    }
    close(holder);
}

TEST_F(OutlineCommand, FollowsTheRulesStoredInTheRegistry)
{
    // The class row turned off in the stored table, as the options sheet stores it.
    kodrin::test::ScopedRegistryDir registry;
    ASSERT_NO_FATAL_FAILURE(StoreRulesWithout(g_keywordTable, ROW_CLASS));

    OutlineRun run = RunOutline({"--format", "tsv", m_source});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
        "lines\t12\t10\n"
        "entry\t4\t0x0000007F\t#define X 1\n"
        "entry\t8\t0x00FF0000\tvoid CFoo::Bar(int   a)\n"
        "entry\t11\t0x00A01E00\tstruct Caf\xE9 \"q\" \\\\\n"
        "include\t1\ta.h\n"
        "include\t2\tb c.h\n");
}

TEST_F(OutlineCommand, EachFailureHasItsExitStatus)
{
    std::string missing = m_dir.file("missing.cpp");
    OutlineRun oneBad = RunOutline({"--format", "tsv", missing, m_source});
    EXPECT_EQ(oneBad.status, 1);
    EXPECT_NE(oneBad.err.find("missing.cpp"), std::string::npos) << oneBad.err;
    EXPECT_NE(oneBad.out.find("file\t" + m_source + "\nlines\t12\t10\n"), std::string::npos) << oneBad.out;
    EXPECT_EQ(oneBad.out.find("missing.cpp"), std::string::npos);

    struct Usage {
        std::vector<std::string> arguments;
        const char* said;
    };
    for (const Usage& usage :
        std::vector<Usage> {{{}, "no file given"}, {{"--format", "xml", "a.cpp"}, "unknown format 'xml'"},
            {{"a.cpp", "--format"}, "--format needs a value"},
            {{"--colour", "a.cpp"}, "unknown option '--colour'"}}) {
        OutlineRun run = RunOutline(usage.arguments);
        EXPECT_EQ(run.status, 2) << usage.said;
        EXPECT_NE(run.err.find(usage.said), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: kodrin-outline"), std::string::npos);
        EXPECT_EQ(run.out, "");
    }

    // Output that cannot be written is a failure, not an outline printed.
    if (access("/dev/full", W_OK) == 0) {
        OutlineRun full = RunOutline({"--format", "tsv", m_source}, "", "/dev/full");
        EXPECT_EQ(full.status, 1);
        EXPECT_NE(
            full.err.find("the outline could not be written: No space left on device"), std::string::npos)
            << full.err;
    }

    OutlineRun help = RunOutline({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"text", "tsv", "json", "Exit status"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

// A file name or a line may hold any byte but NUL. In TSV each field is escaped (backslash, and
// every control character), so no path or line can end a record or start another; the tests read
// the records back by splitting at tabs and line feeds, as any consumer would.
TEST_F(OutlineCommand, TsvEscapesEveryControlCharacterSoNoRecordIsForged)
{
    const std::string forged = m_dir.file("a\nlines\t1\t1\nentry\t1\t0x0\tforged.cpp");
    WriteFileBytes(forged,
        "class A\x1b[2J\x07 \\ \x9b"
        "2K\r\x7f\x01\n#include \"in\tc\x0b.h\"\n");
    OutlineRun run = RunOutline({"--format", "tsv", forged, m_source});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string expected = "file\t" + m_dir.path()
        + "/a\\nlines\\t1\\t1\\nentry\\t1\\t0x0\\tforged.cpp\n"
          "lines\t3\t2\n"
          "entry\t1\t0x007F0000\tclass A\\x1B[2J\\x07 \\\\ \x9b"
          "2K\\r\\x7F\\x01\n"
          "include\t2\tin c\\x0B.h\n";
    ASSERT_EQ(run.out.substr(0, expected.size()), expected);
    // Every record is one of the four kinds with its number of fields.
    size_t start = 0;
    while (start < run.out.size()) {
        size_t end = run.out.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        std::string record = run.out.substr(start, end - start);
        size_t fields = 1 + static_cast<size_t>(std::count(record.begin(), record.end(), '\t'));
        std::string kind = record.substr(0, record.find('\t'));
        size_t wanted = kind == "file" ? 2
            : kind == "lines"          ? 3
            : kind == "entry"          ? 4
            : kind == "include"        ? 3
                                       : 0;
        EXPECT_EQ(fields, wanted) << record;
        start = end + 1;
    }

    // JSON escapes the C1 controls too, which a terminal would otherwise take from their UTF-8 form.
    OutlineRun json = RunOutline({"--format", "json", forged});
    EXPECT_NE(json.out.find("\"text\":\"class A\\u001B[2J\\u0007 \\\\ \\u009B2K\\u000D\\u007F\\u0001\""),
        std::string::npos)
        << json.out;
    // And read as UTF-8, the two bytes of a C1 control are one escape.
    const std::string utf8 = m_dir.file("utf8.cpp");
    WriteFileBytes(utf8,
        "class B \xC2\x9B"
        "2J \xC3\xA9\n");
    kodrin::test::EnvGuard env;
    env.Set("KODRIN_CODEPAGE", nullptr);
    env.Set("LC_ALL", "C.UTF-8");
    OutlineRun text = RunOutline({"--format", "json", utf8});
    EXPECT_NE(text.out.find("\"text\":\"class B \\u009B2J \xC3\xA9\""), std::string::npos) << text.out;
}

// On a terminal an outline shows the control characters of a source as `cat -v` does: an escape
// sequence in a line (a window title, a cleared screen) never reaches the terminal as one. Written
// to a file the text keeps the file's bytes.
TEST_F(OutlineCommand, TextOnATerminalShowsControlCharactersVisibly)
{
    const std::string hostile = m_dir.file("hostile\x1b[2J.cpp");
    WriteFileBytes(hostile,
        "class A\x1b]2Jowned\x07\x1b[2K \xc2\x9b"
        "2J\x7f\n#include \"n\x1b[1m.h\"\n");
    const std::string missing = m_dir.file("gone\x1b]2Jx.cpp");
    setenv("LC_ALL", "C.UTF-8", 1);
    std::string seen = RunOnTerminal({hostile, m_source, missing}, true);
    unsetenv("LC_ALL");
    EXPECT_EQ(seen.find('\x1b'), std::string::npos) << seen;
    EXPECT_EQ(seen.find('\x07'), std::string::npos) << seen;
    EXPECT_EQ(seen.find("\xc2\x9b"), std::string::npos) << seen;
    EXPECT_NE(seen.find("==> " + m_dir.path() + "/hostile^[[2J.cpp <=="), std::string::npos) << seen;
    EXPECT_NE(seen.find("class A^[]2Jowned^G^[[2K M-BM-^[2J^?"), std::string::npos) << seen;
    EXPECT_NE(seen.find("#include n^[[1m.h"), std::string::npos) << seen;
    EXPECT_NE(seen.find(m_dir.path() + "/gone^[]2Jx.cpp"), std::string::npos) << seen;

    OutlineRun toFile = RunOutline({hostile});
    EXPECT_NE(toFile.out.find("class A\x1b]2Jowned\x07\x1b[2K \xc2\x9b"
                              "2J\x7f\n"),
        std::string::npos);
}

// "-" is standard input, a pipe or a file, read from where it stands as `cat -` reads it; "./-" is
// the file of that name.
TEST_F(OutlineCommand, ADashReadsStandardInput)
{
    OutlineRun file = RunOutline({"--format", "tsv", m_source});
    OutlineRun redirected = RunOutline({"--format", "tsv", "-"}, "", "", m_source);
    EXPECT_EQ(redirected.status, 0) << redirected.err;
    EXPECT_EQ(redirected.out, file.out);

    const std::string fifo = m_dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        int fd = open(fifo.c_str(), O_WRONLY);
        bool whole
            = fd >= 0 && write(fd, SOURCE, sizeof(SOURCE) - 1) == static_cast<ssize_t>(sizeof(SOURCE) - 1);
        _exit(whole ? 0 : 1);
    }
    OutlineRun piped = RunOutline({"--format", "tsv", m_source, "-"}, "", "", fifo);
    EXPECT_EQ(WaitFor(writer), 0);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, "file\t" + m_source + "\n" + file.out + "file\t-\n" + file.out);

    WriteFileBytes(m_dir.file("-"), "class Dash\n");
    OutlineRun named = RunOutline({"--format", "tsv", "./-"}, m_dir.path());
    EXPECT_EQ(named.out, "lines\t2\t1\nentry\t1\t0x007F0000\tclass Dash\n");
}

#if !defined(__SANITIZE_ADDRESS__)
// /dev/zero is one line without an end: that file fails with the line's number once the line is
// longer than any the outline takes, and the others are printed. (Two gigabytes: too slow for the
// sanitizer build.)
TEST_F(OutlineCommand, ALineWithNoEndFailsThatFileOnly)
{
    OutlineRun run = RunOutline({"--format", "tsv", "/dev/zero", m_source});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(
        run.err.find("kodrin-outline: /dev/zero: line 1 is longer than 2147483647 bytes, with no line end\n"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "file\t" + m_source + "\n" + RunOutline({"--format", "tsv", m_source}).out);
}

// Under any limit on its memory kodrin-outline prints each file whole or says why it did not, and
// never aborts: threads that cannot start leave their work to the main thread, and memory that runs
// short fails what it must. (The sanitizer's shadow memory does not fit under such limits.)
TEST_F(OutlineCommand, UnderAnyMemoryLimitEachFileIsWholeOrSaidToFail)
{
    std::string large;
    while (large.size() < 400 * 1024)
        large += SOURCE;
    WriteFileBytes(m_dir.file("large.cpp"), large);
    std::vector<std::string> files = {m_dir.file("large.cpp")};
    for (int i = 0; i < 6; ++i)
        files.push_back(m_source);
    std::vector<std::string> arguments = {"--format", "tsv"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    OutlineRun free = RunOutline(arguments);
    ASSERT_EQ(free.status, 0) << free.err;
    std::vector<std::string> blocks;
    for (size_t at = 0; at < free.out.size();) {
        size_t next = free.out.find("\nfile\t", at);
        next = next == std::string::npos ? free.out.size() : next + 1;
        blocks.push_back(free.out.substr(at, next - at));
        at = next;
    }
    ASSERT_EQ(blocks.size(), files.size());

    // The least room in which the program starts at all.
    unsigned long long start = 1 << 20;
    while (start < (64ull << 20) && RunOutline({"--help"}, "", "", "", start).status != 0)
        start += 256 * 1024;
    unsigned long long whole = 0;
    for (unsigned long long limit = start + (1 << 20); limit < start + (48ull << 20); limit += 512 * 1024) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        OutlineRun run = RunOutline(arguments, "", "", "", limit);
        ASSERT_EQ(run.signal, 0) << run.err;
        if (run.status == 0) {
            ASSERT_EQ(run.out, free.out);
            if (!whole)
                whole = limit;
            continue;
        }
        ASSERT_EQ(run.status, 1);
        ASSERT_NE(run.err.find("enough memory"), std::string::npos) << run.err;
        // What was printed is whole files, in order.
        size_t at = 0;
        for (const std::string& block : blocks) {
            if (run.out.compare(at, block.size(), block) == 0)
                at += block.size();
        }
        ASSERT_EQ(at, run.out.size()) << run.out;
    }
    // A helper's stack alone takes eight megabytes: the run that first printed everything did it
    // without the helpers it asked for.
    ASSERT_NE(whole, 0u);
    EXPECT_LT(whole, start + (8ull << 20));
}
#endif

} // namespace
