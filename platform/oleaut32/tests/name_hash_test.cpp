// LHashValOfNameSys against values the system's function gives.
#include "oleauto.h"

#include <gtest/gtest.h>

namespace {

struct HashCase {
    SYSKIND sysKind;
    LCID lcid;
    const char* name;
    ULONG hash;
};

const HashCase kCases[] = {
    {SYS_WIN32, 0x0000, "IUnknown", 0x0010885B},
    {SYS_WIN32, 0x0409, "IUnknown", 0x0010885B},
    {SYS_WIN32, 0x0409, "iunknown", 0x0010885B}, // case-blind
    {SYS_WIN32, 0x0409, "IDispatch", 0x001083D9},
    {SYS_WIN32, 0x0409, "QueryInterface", 0x00108EBE},
    {SYS_WIN32, 0x0409, "Changed", 0x0010CC9D},
    {SYS_WIN32, 0x0409, "DCounterEvents", 0x0010EF4B},
    {SYS_WIN32, 0x0409, "stdole", 0x00106093},
    {SYS_WIN32, 0x0409, "a", 0x00101058},
    {SYS_WIN32, 0x0409, "ab", 0x00105C7C},
    {SYS_WIN32, 0x0409, "", 0x00107015},
    {SYS_WIN32, 0x0400, "IUnknown", 0x0010885B}, // LOCALE_USER_DEFAULT
    {SYS_WIN32, 0x0800, "IUnknown", 0x0010885B}, // LOCALE_SYSTEM_DEFAULT
    {SYS_WIN32, 0x0407, "Gr\xF6\xDF\x65", 0x00100390}, // ö folds as O
    {SYS_WIN32, 0x0405, "Gr\xF6\xDF\x65", 0x00200390},
    {SYS_WIN32, 0x0419, "Gr\xF6\xDF\x65", 0x00E07A89},
    {SYS_WIN32, 0x0409, "\xE9t\xE9", 0x00108AAC},
    {SYS_WIN32, 0x0419, "\xE9t\xE9", 0x00E0F797},
    {SYS_WIN32, 0x0409, "Gr??e", 0x0010971F},
    {SYS_WIN32, 0x0407, "Count", 0x00107630},
    {SYS_WIN32, 0x0411, "Count", 0x0040DE7A},
    {SYS_WIN32, 0x0411, "IUnknown", 0x0040D737},
    {SYS_WIN32, 0x0419, "Count", 0x00E07630},
    {SYS_WIN32, 0x0419, "IUnknown", 0x00E08880},
    {SYS_WIN32, 0x0814, "Count", 0x00B07630},
    {SYS_WIN16, 0x0409, "IUnknown", 0x0010885B},
    {SYS_MAC, 0x0409, "IUnknown", 0x0011885B},
    {SYS_WIN64, 0x0409, "IUnknown", 0x0010885B},
};

TEST(NameHash, MatchesTheSystemsValues)
{
    for (const HashCase& c : kCases)
        EXPECT_EQ(LHashValOfNameSysA(c.sysKind, c.lcid, c.name), c.hash)
            << "\"" << c.name << "\" lcid " << std::hex << c.lcid << " syskind " << c.sysKind;
}

TEST(NameHash, WideNamesHashAsTheirAnsiForm)
{
    EXPECT_EQ(LHashValOfNameSys(SYS_WIN32, 0x0409, u"IUnknown"), 0x0010885Bu);
    EXPECT_EQ(
        LHashValOfName(0x0409, u"Gr\u00F6\u00DFe"), LHashValOfNameSysA(SYS_WIN32, 0x0409, "Gr\xF6\xDF\x65"));
    EXPECT_EQ(WHashValOfLHashVal(LHashValOfName(0, u"IUnknown")), 0x885B);
}

TEST(NameHash, NoNameHashesToZero)
{
    EXPECT_EQ(LHashValOfNameSysA(SYS_WIN32, 0x0409, nullptr), 0u);
    EXPECT_EQ(LHashValOfNameSys(SYS_WIN32, 0x0409, nullptr), 0u);
}

TEST(NameHash, HighWordSaysWhichHashesCompare)
{
    EXPECT_TRUE(IsHashValCompatible(LHashValOfName(0x0409, u"a"), LHashValOfName(0x0407, u"b")));
    EXPECT_FALSE(IsHashValCompatible(LHashValOfName(0x0409, u"a"), LHashValOfName(0x0411, u"a")));
}

} // namespace
