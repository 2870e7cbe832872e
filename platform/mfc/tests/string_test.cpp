// CString: the operations as a table of cases, sharing between copies, and the buffer calls.
#include "afx.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::string_literals;

// Passes the length explicitly, so bytes after a NUL get into the CString. The pointer-only
// constructor would stop at the NUL.
CString Make(const std::string& bytes)
{
    return CString(bytes.data(), static_cast<int>(bytes.size()));
}

// The way back from Make: the length comes from GetLength(), not from a search for the terminator,
// so embedded NULs show up in comparisons.
std::string Bytes(const CString& s)
{
    return std::string(static_cast<LPCTSTR>(s), static_cast<size_t>(s.GetLength()));
}

// The result of an operation and the string afterwards, as "result|string".
std::string Both(int result, const CString& s)
{
    // The string comes in by reference and is read only here, after the caller's arguments have
    // been evaluated. Both(s.Replace(...), s) therefore shows the changed text; a parameter by
    // value could be copied before the change.
    return std::to_string(result) + "|" + Bytes(s);
}

// One operation on one input. The operation gets a string it may modify and returns text, so
// searches, extractions and in-place changes all fit the same table.
struct Case {
    const char* name;
    std::string input;
    std::function<std::string(CString&)> op;
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class CStringOperation : public testing::TestWithParam<Case> { };

TEST_P(CStringOperation, GivesItsResult)
{
    const Case& c = GetParam();
    // Built afresh for each case, because many operations change the string they are given.
    CString s = Make(c.input);
    EXPECT_EQ(c.op(s), c.expected) << c.name;
}

// The table fixes the edge rules. A negative start or index counts as 0, so Mid(-1, 2) of "abcdef"
// is "ab" and Insert(-5, "x") puts the text in front. Counts that reach too far are cut to the
// string, and an insert past the end appends. Replace goes on after each match, so "aaaa" with
// "aa" to "a" gives two replacements and "aa", and an empty pattern replaces nothing. The last two
// rows append from the string's own buffer, whose text must still be readable when that buffer has
// to grow.
const Case kCases[] = {
    {"find char", "hello", [](CString& s) { return std::to_string(s.Find('l')); }, "2"},
    {"find char from start", "hello", [](CString& s) { return std::to_string(s.Find('l', 3)); }, "3"},
    {"find char missing", "hello", [](CString& s) { return std::to_string(s.Find('z')); }, "-1"},
    {"find char start at end", "hello", [](CString& s) { return std::to_string(s.Find('o', 5)); }, "-1"},
    {"find char negative start", "hello", [](CString& s) { return std::to_string(s.Find('h', -3)); }, "0"},
    {"find char after NUL", "a\0b\0c"s, [](CString& s) { return std::to_string(s.Find('c')); }, "4"},
    {"find NUL itself", "a\0b"s, [](CString& s) { return std::to_string(s.Find('\0')); }, "1"},
    {"find substring", "abcabc", [](CString& s) { return std::to_string(s.Find("bc")); }, "1"},
    {"find substring from start", "abcabc", [](CString& s) { return std::to_string(s.Find("bc", 2)); }, "4"},
    {"find empty substring", "abc", [](CString& s) { return std::to_string(s.Find("", 2)); }, "2"},
    {"find substring past end", "abc", [](CString& s) { return std::to_string(s.Find("c", 4)); }, "-1"},
    {"find substring after NUL", "x\0yz"s, [](CString& s) { return std::to_string(s.Find("yz")); }, "2"},
    {"reverse find", "a/b/c", [](CString& s) { return std::to_string(s.ReverseFind('/')); }, "3"},
    {"reverse find missing", "abc", [](CString& s) { return std::to_string(s.ReverseFind('/')); }, "-1"},
    {"reverse find before NUL", "ab\0cd"s, [](CString& s) { return std::to_string(s.ReverseFind('b')); },
        "1"},
    {"find one of", "hello, world!", [](CString& s) { return std::to_string(s.FindOneOf("!,")); }, "5"},
    {"find one of none", "hello", [](CString& s) { return std::to_string(s.FindOneOf("xyz")); }, "-1"},

    {"left", "abcdef", [](CString& s) { return Bytes(s.Left(3)); }, "abc"},
    {"left beyond", "abcdef", [](CString& s) { return Bytes(s.Left(10)); }, "abcdef"},
    {"left negative", "abcdef", [](CString& s) { return Bytes(s.Left(-1)); }, ""},
    {"mid to end", "abcdef", [](CString& s) { return Bytes(s.Mid(2)); }, "cdef"},
    {"mid count", "abcdef", [](CString& s) { return Bytes(s.Mid(2, 2)); }, "cd"},
    {"mid negative first", "abcdef", [](CString& s) { return Bytes(s.Mid(-1, 2)); }, "ab"},
    {"mid count beyond", "abcdef", [](CString& s) { return Bytes(s.Mid(4, 10)); }, "ef"},
    {"mid first beyond", "abcdef", [](CString& s) { return Bytes(s.Mid(10)); }, ""},
    {"mid across NUL", "ab\0cd"s, [](CString& s) { return Bytes(s.Mid(1, 3)); }, "b\0c"s},
    {"right", "abcdef", [](CString& s) { return Bytes(s.Right(2)); }, "ef"},
    {"right beyond", "abcdef", [](CString& s) { return Bytes(s.Right(10)); }, "abcdef"},
    {"right after NUL", "ab\0cd"s, [](CString& s) { return Bytes(s.Right(2)); }, "cd"},
    {"span including", "aabbcab", [](CString& s) { return Bytes(s.SpanIncluding("ab")); }, "aabb"},
    {"span excluding", "key;value", [](CString& s) { return Bytes(s.SpanExcluding(";=")); }, "key"},

    {"make upper, ASCII only", "aBc1\xe9z", [](CString& s) { return Bytes(s.MakeUpper()); }, "ABC1\xe9Z"},
    {"make lower", "aBC1\xc9Z", [](CString& s) { return Bytes(s.MakeLower()); }, "abc1\xc9z"},
    {"make upper past NUL", "a\0b"s, [](CString& s) { return Bytes(s.MakeUpper()); }, "A\0B"s},
    {"make reverse", "abc", [](CString& s) { return Bytes(s.MakeReverse()); }, "cba"},

    {"replace char", "a.b.c", [](CString& s) { return Both(s.Replace('.', '/'), s); }, "2|a/b/c"},
    {"replace char missing", "abc", [](CString& s) { return Both(s.Replace('x', 'y'), s); }, "0|abc"},
    {"replace grows", "aaa", [](CString& s) { return Both(s.Replace("a", "bb"), s); }, "3|bbbbbb"},
    {"replace by nothing", "abcabc", [](CString& s) { return Both(s.Replace("bc", ""), s); }, "2|aa"},
    {"replace does not overlap", "aaaa", [](CString& s) { return Both(s.Replace("aa", "a"), s); }, "2|aa"},
    {"replace empty pattern", "abc", [](CString& s) { return Both(s.Replace("", "x"), s); }, "0|abc"},
    {"replace past NUL", "x\0x"s, [](CString& s) { return Both(s.Replace("x", "yz"), s); }, "2|yz\0yz"s},
    {"remove", "banana", [](CString& s) { return Both(s.Remove('a'), s); }, "3|bnn"},
    {"insert char", "ac", [](CString& s) { return Both(s.Insert(1, 'b'), s); }, "3|abc"},
    {"insert NUL char", "ac", [](CString& s) { return Both(s.Insert(1, '\0'), s); }, "3|a\0c"s},
    {"insert past end", "ab", [](CString& s) { return Both(s.Insert(10, "cd"), s); }, "4|abcd"},
    {"insert before start", "ab", [](CString& s) { return Both(s.Insert(-5, "x"), s); }, "3|xab"},
    {"delete", "abcdef", [](CString& s) { return Both(s.Delete(1, 2), s); }, "4|adef"},
    {"delete past end", "abcdef", [](CString& s) { return Both(s.Delete(4, 10), s); }, "4|abcd"},
    {"delete beyond", "abcdef", [](CString& s) { return Both(s.Delete(10), s); }, "6|abcdef"},

    {"trim left white", " \t\r\n\v\fabc \n", [](CString& s) { return Bytes(s.TrimLeft()); }, "abc \n"},
    {"trim right white", " abc \t\r\n", [](CString& s) { return Bytes(s.TrimRight()); }, " abc"},
    {"trim left char", "xxabx", [](CString& s) { return Bytes(s.TrimLeft('x')); }, "abx"},
    {"trim right set", "abxyx", [](CString& s) { return Bytes(s.TrimRight("xy")); }, "ab"},
    {"trim all white", " \t ", [](CString& s) { return Bytes(s.TrimLeft()); }, ""},
    {"trim both", "  a b  ", [](CString& s) { return Bytes(s.Trim()); }, "a b"},

    {"concatenate string", "ab", [](CString& s) { return Bytes(s + CString("cd")); }, "abcd"},
    {"concatenate text after", "ab", [](CString& s) { return Bytes(s + "cd"); }, "abcd"},
    {"concatenate text before", "ab", [](CString& s) { return Bytes("cd" + s); }, "cdab"},
    {"concatenate char", "ab", [](CString& s) { return Bytes('<' + s + '>'); }, "<ab>"},
    {"concatenate keeps NUL", "a\0"s, [](CString& s) { return Bytes(s + "b"); }, "a\0b"s},
    {"append in place", "ab", [](CString& s) { return Bytes(((s += "c") += 'd') += CString("e")); }, "abcde"},
    {"append itself", "ab", [](CString& s) { return Bytes(s += s); }, "abab"},
    {"append own text", "abc", [](CString& s) { return Bytes(s += static_cast<LPCTSTR>(s) + 1); }, "abcbc"},
};

INSTANTIATE_TEST_SUITE_P(
    Table, CStringOperation, testing::ValuesIn(kCases), [](const testing::TestParamInfo<Case>& info) {
        std::string name = info.param.name;
        // Test names may not hold spaces or punctuation, so "make upper, ASCII only" becomes
        // "make_upper__ASCII_only". Two case names that differ only in such characters would
        // collide. The cast is needed because isalnum is undefined for negative char values.
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(CStringTest, FormatFollowsPrintf)
{
    // Each entry formats into a string that already holds "old". The 3000-character entry needs
    // room well beyond a small fixed buffer, the %c entry with 0 requires the length to come from
    // the formatter and not from a search for NUL, and the last entry reads the string's own text,
    // which must not be released before the new text is complete.
    struct {
        std::function<void(CString&)> format;
        std::string expected;
    } cases[] = {
        {[](CString& s) { s.Format("%d-%s-%5.2f", 42, "x", 3.14159); }, "42-x- 3.14"},
        {[](CString& s) { s.Format("%-4s|%04X|%%", "ab", 0x2a); }, "ab  |002A|%"},
        {[](CString& s) { s.Format("%s", std::string(3000, 'q').c_str()); }, std::string(3000, 'q')},
        {[](CString& s) { s.Format("a%cb", 0); }, "a\0b"s},
        {[](CString& s) { s.Format("%s!", static_cast<LPCTSTR>(s)); }, "old!"},
    };
    for (auto& c : cases) {
        CString s("old");
        c.format(s);
        EXPECT_EQ(Bytes(s), c.expected);
    }
}

TEST(CStringTest, ComparesWholeLengths)
{
    CString abc("abc");
    // Only the sign of a comparison is tested, since its size carries no promise. When one text is
    // the start of the other, the longer one is greater.
    EXPECT_LT(abc.Compare("abd"), 0);
    EXPECT_GT(abc.Compare("ab"), 0);
    EXPECT_EQ(abc.Compare("abc"), 0);
    EXPECT_EQ(abc.CompareNoCase("ABC"), 0);
    EXPECT_LT(abc.CompareNoCase("ABD"), 0);
    EXPECT_EQ(abc.Collate("abc"), 0);

    // A comparison that stopped at the NUL would call this equal to "a". The checks go through
    // both the CString and the plain text operand, and both have to take the whole length into
    // account.
    CString withNul = Make("a\0b"s);
    EXPECT_NE(withNul, CString("a"));
    EXPECT_NE(withNul, "a");
    EXPECT_GT(withNul.Compare("a"), 0);
    EXPECT_TRUE(abc == "abc" && "abc" == abc && abc != "abd");
    EXPECT_TRUE(abc < "abd" && "abb" < abc && abc <= "abc" && abc >= CString("ab") && abc > "aa");
}

TEST(CStringTest, ConstructsFromCharactersAndWideText)
{
    EXPECT_EQ(Bytes(CString('x', 3)), "xxx");
    EXPECT_EQ(Bytes(CString('x', 0)), "");
    // The cast picks the char constructor, since a bare nullptr would also fit the wide one. A
    // null pointer gives an empty string rather than a failure.
    EXPECT_EQ(Bytes(CString(static_cast<LPCSTR>(nullptr))), "");
    EXPECT_EQ(Bytes(CString("abcdef", 3)), "abc");
    // Windows-1252: é is 0xE9 and the euro sign 0x80.
    EXPECT_EQ(Bytes(CString(u"h\u00e9 \u20ac")), "h\xe9 \x80");
    EXPECT_EQ(Bytes(CString(u"abcdef", 2)), "ab");
    CString s;
    s = u"w\u00fc";
    EXPECT_EQ(Bytes(s), "w\xfc");
}

TEST(CStringTest, IndexesWithinTheString)
{
    CString s("abc");
    EXPECT_EQ(s[1], 'b');
    // Reading may go one past the last character, to the terminator at index 3. Index 4 and -1
    // throw.
    EXPECT_EQ(s.GetAt(3), '\0');
    s.SetAt(0, 'x');
    EXPECT_EQ(Bytes(s), "xbc");
    for (int bad : {-1, 4}) {
        try {
            s.GetAt(bad);
            ADD_FAILURE() << "GetAt(" << bad << ") did not throw";
        } catch (CInvalidArgException* e) {
            e->Delete();
        }
    }
    try {
        // The writable range is one shorter than the readable one: index 3 holds the terminator,
        // and overwriting it would leave the text without an end.
        s.SetAt(3, 'y');
        ADD_FAILURE() << "SetAt at the end did not throw";
    } catch (CInvalidArgException* e) {
        e->Delete();
    }
    EXPECT_EQ(Bytes(s), "xbc");
}

// ---- Sharing -------------------------------------------------------------------------------------------

TEST(CStringTest, CopiesShareUntilOneChanges)
{
    // Each entry has to turn "hello" into something else, because the loop also checks that the
    // copy changed. A new modifying method belongs in this list, with arguments that have an
    // effect on that word.
    const std::function<void(CString&)> mutators[] = {
        [](CString& s) { s.SetAt(0, 'j'); },
        [](CString& s) { s.MakeUpper(); },
        [](CString& s) { s.MakeReverse(); },
        [](CString& s) { s.Replace('l', 'L'); },
        [](CString& s) { s.Replace("ll", "LL"); },
        [](CString& s) { s.Remove('l'); },
        [](CString& s) { s.Insert(0, "x"); },
        [](CString& s) { s.Delete(0, 1); },
        [](CString& s) { s.TrimLeft('h'); },
        [](CString& s) { s.TrimRight('o'); },
        [](CString& s) { s += "!"; },
        [](CString& s) {
            // A minimum length of 0 asks for no extra room, yet the caller may write through the
            // pointer, so the call has to give the string its own text first. ReleaseBuffer()
            // without an argument then takes the length up to the NUL.
            s.GetBuffer(0)[0] = 'J';
            s.ReleaseBuffer();
        },
        [](CString& s) { s.Empty(); },
        [](CString& s) { s = "other"; },
    };
    for (const auto& mutate : mutators) {
        CString original("hello");
        CString copy = original;
        // Compares addresses, not text. If copies stopped sharing, the checks after the change
        // would pass without testing anything.
        EXPECT_EQ(static_cast<LPCTSTR>(copy), static_cast<LPCTSTR>(original)) << "a copy shares the text";
        mutate(copy);
        EXPECT_EQ(Bytes(original), "hello");
        EXPECT_NE(Bytes(copy), "hello");
    }
}

TEST(CStringTest, CountsStayRightAcrossThreads)
{
    CString shared("shared text");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        // Each round takes two references to the same text and drops both, so the four threads
        // make 800000 increments and as many decrements on one counter. The main thread leaves the
        // string alone until they have been joined.
        threads.emplace_back([&shared] {
            for (int i = 0; i < 100000; i++) {
                CString copy = shared;
                CString another(copy);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Only the original is left: writing through it must not copy, and must not be seen elsewhere.
    LPCTSTR before = shared;
    // A count left too high would make this call copy the text and move it to a new address, which
    // the comparison with the earlier address would show.
    shared.GetBuffer(0)[0] = 'S';
    shared.ReleaseBuffer();
    EXPECT_EQ(static_cast<LPCTSTR>(shared), before);
    EXPECT_EQ(Bytes(shared), "Shared text");
}

TEST(CStringTest, LockedBufferIsNeverShared)
{
    CString s("locked");
    // Locking rules out sharing, so the copy made next has to get its own text. The write through
    // the buffer pointer is then visible in the original only.
    LPTSTR buffer = s.LockBuffer();
    CString copy = s;
    EXPECT_NE(static_cast<LPCTSTR>(copy), static_cast<LPCTSTR>(s));
    buffer[0] = 'L';
    EXPECT_EQ(Bytes(copy), "locked");
    // Instead of taking over the other string's buffer, the assignment has to copy the characters
    // into the locked one. The five letters of "other" fit in the room that held "locked".
    s = CString("other");
    EXPECT_EQ(static_cast<LPCTSTR>(s), buffer) << "assigning to a locked string keeps its buffer";
    s.UnlockBuffer();
    // Once the lock is gone, copying goes back to sharing the same address.
    CString shared = s;
    EXPECT_EQ(static_cast<LPCTSTR>(shared), static_cast<LPCTSTR>(s));
}

// ---- Buffers -------------------------------------------------------------------------------------------

TEST(CStringTest, BufferCallsSetTheLength)
{
    CString s;
    // Asks for room for at least 10 characters; "hi there" uses 8. The string's length is not
    // right until ReleaseBuffer() measures the text up to its NUL.
    LPTSTR p = s.GetBuffer(10);
    strcpy(p, "hi there");
    s.ReleaseBuffer();
    EXPECT_EQ(Bytes(s), "hi there");
    s.GetBuffer(0);
    // An explicit length cuts the text to two characters without looking for a terminator.
    s.ReleaseBuffer(2);
    EXPECT_EQ(Bytes(s), "hi");
    // Sets the length to 4 at once, so no ReleaseBuffer() follows. One without an argument would
    // stop at the NUL written at index 2 and lose the "!". The caller has to fill the two new
    // characters itself.
    p = s.GetBufferSetLength(4);
    p[2] = '\0';
    p[3] = '!';
    EXPECT_EQ(Bytes(s), "hi\0!"s);
    // Dropping spare room may move the text, so p must not be used after this. The text has to be
    // kept by its length, NUL included.
    s.FreeExtra();
    EXPECT_EQ(Bytes(s), "hi\0!"s);
}

TEST(CStringTest, AppendingReusesTheBuffer)
{
    CString s;
    int moves = 0;
    LPCTSTR last = s;
    for (int i = 0; i < 100000; i++) {
        s += 'x';
        // A changed address counts as a move. Growing by half from a single character passes
        // 100000 after 29 steps (1.5 to the power 28 is about 85000, to the power 29 about
        // 128000), which leaves some room below the limit of 40.
        if (static_cast<LPCTSTR>(s) != last)
            moves++;
        last = s;
    }
    EXPECT_EQ(s.GetLength(), 100000);
    // Growing by half again each time moves the text a few dozen times, not once per byte.
    EXPECT_LT(moves, 40);
}

// ---- Resources -------------------------------------------------------------------------------------------

HINSTANCE AFXAPI ModuleWithoutStrings()
{
    // Returns the handle of a library that is already loaded and adds no reference to it, so
    // nothing has to be released.
    return GetModuleHandleA("libmfc.so");
}

TEST(CStringTest, LoadsFromTheResourceModule)
{
    CString s;
    ASSERT_TRUE(s.LoadString(31));
    EXPECT_EQ(Bytes(s), "Value %d of %s");
    // The argument is a number in the form of a pointer. The constructor has to recognise it as a
    // resource id and load the string, not read text from that address.
    CString fromId(MAKEINTRESOURCE(31));
    EXPECT_EQ(Bytes(fromId), "Value %d of %s");
    CString formatted;
    // The unsigned first argument picks the overload that loads the format text by id. 7 and
    // "eight" then fill its %d and %s.
    formatted.Format(31u, 7, "eight");
    EXPECT_EQ(Bytes(formatted), "Value 7 of eight");
    // The string still holds the text loaded above, so the emptiness check shows that a failed
    // load clears it.
    EXPECT_FALSE(s.LoadString(999));
    EXPECT_TRUE(s.IsEmpty());

    AfxSetResourceHandleProvider(ModuleWithoutStrings);
    EXPECT_FALSE(s.LoadString(31)) << "the provider names the module to load from";
    // The provider is a setting for the whole process, so it has to be removed again or later
    // loads would go to the wrong module. The check before it is an EXPECT, not an ASSERT, so this
    // line is reached even when that check fails.
    AfxSetResourceHandleProvider(nullptr);
    EXPECT_TRUE(s.LoadString(31));
}

} // namespace
