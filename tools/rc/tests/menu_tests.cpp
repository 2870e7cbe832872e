// Menu templates and accelerator tables, checked byte for byte against layouts written out by hand
// (the same scripts compiled by Wine's wrc give the same bytes, except that wrc drops HELP on a
// POPUP, which the option list of the POPUP statement has).
#include "rc_test_support.h"

namespace rc::test {
namespace {

constexpr uint16_t kMenu = 4;
constexpr uint16_t kAccelerator = 9;

TEST(MenuTemplate, PopupsItemsSeparatorsAndOptions)
{
    CompileResult result = Compile(R"(
#define ID_OPEN 101
#define ID_EXIT 102
#define ID_WRAP 201
1 MENU DISCARDABLE
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open...\tCtrl+O", ID_OPEN
        MENUITEM SEPARATOR
        MENUITEM "E&xit", ID_EXIT, GRAYED
    END
    POPUP "&View", HELP
    BEGIN
        MENUITEM "&Wrap", ID_WRAP, CHECKED INACTIVE, MENUBREAK
    END
END
)");
    Bytes expected;
    expected.u16(0)
        .u16(0) // version 0, no further header
        .u16(0x0010) // MF_POPUP
        .text(u"&File")
        .u16(0)
        .u16(101)
        .text(u"&Open...\tCtrl+O")
        .u16(0) // a separator: no flags, id 0, no text
        .u16(0)
        .text(u"")
        .u16(0x0081) // MF_GRAYED | MF_END: the pop-up's last item
        .u16(102)
        .text(u"E&xit")
        .u16(0x4090) // MF_HELP | MF_POPUP | MF_END: the menu's last item
        .text(u"&View")
        .u16(0x00CA) // MF_CHECKED | MF_DISABLED | MF_MENUBREAK | MF_END
        .u16(201)
        .text(u"&Wrap");
    EXPECT_EQ(DataOf(result, kMenu, 1), expected.data);
}

TEST(MenuTemplate, NestedPopupsEndEachLevel)
{
    CompileResult result = Compile(R"(
2 MENU
BEGIN
    POPUP "a"
    BEGIN
        POPUP "b"
        BEGIN
            MENUITEM "c", 3
        END
    END
END
)");
    Bytes expected;
    expected.u16(0)
        .u16(0)
        .u16(0x0090)
        .text(u"a") // the menu's last (and only) item
        .u16(0x0090)
        .text(u"b") // the last of a's items
        .u16(0x0080)
        .u16(3)
        .text(u"c");
    EXPECT_EQ(DataOf(result, kMenu, 2), expected.data);
}

TEST(MenuTemplate, ExtendedItemsAreDwordAlignedWithHelpIdsOnPopups)
{
    CompileResult result = Compile(R"(
LANGUAGE LANG_GERMAN, SUBLANG_GERMAN
3 MENUEX
BEGIN
    POPUP "&Edit", 300, MFT_STRING, MFS_ENABLED, 77
    BEGIN
        MENUITEM "Cu&t", 301
        MENUITEM "", , MFT_SEPARATOR
        MENUITEM "&Bold", 302, MFT_RADIOCHECK, MFS_CHECKED | MFS_DEFAULT
        MENUITEM SEPARATOR
    END
    MENUITEM "&Help", 400, MFT_RIGHTJUSTIFY
END
)");
    Bytes expected;
    expected.u16(1).u16(4).u32(0); // version 1; items after the help id
    expected.u32(0).u32(0).u32(300).u16(0x01).text(u"&Edit"); // a pop-up, not the last
    expected.pad4().u32(77);
    expected.u32(0).u32(0).u32(301).u16(0).text(u"Cu&t");
    expected.pad4().u32(0x800).u32(0).u32(0).u16(0).text(u"");
    expected.pad4().u32(0x200).u32(0x1008).u32(302).u16(0).text(u"&Bold");
    expected.pad4().u32(0).u32(0).u32(0).u16(0x80).text(u""); // SEPARATOR: no text, the pop-up's last item
    expected.pad4().u32(0x4000).u32(0).u32(400).u16(0x80).text(u"&Help"); // the menu's last item
    expected.pad4();
    EXPECT_EQ(DataOf(result, kMenu, 3, 0x0407), expected.data);
}

TEST(AcceleratorTable, EntriesOfEightBytesWithTheLastMarked)
{
    CompileResult result = Compile(R"(
#define ID_SAVE 0xE103
#define ID_FIND 0xE110
1 ACCELERATORS
BEGIN
    "S", ID_SAVE, VIRTKEY, CONTROL
    VK_F3, ID_FIND, VIRTKEY, SHIFT NOINVERT
    "^Z", 3
    "a", 4, ASCII, ALT
    "Q", 5, VIRTKEY, CONTROL, SHIFT, ALT
    65, 6
END
)");
    Bytes expected;
    // An entry a row.
    // clang-format off
    expected.u16(0x09).u16('S').u16(0xE103).u16(0)  // FVIRTKEY | FCONTROL
        .u16(0x07).u16(0x72).u16(0xE110).u16(0)     // FVIRTKEY | FNOINVERT | FSHIFT
        .u16(0x00).u16(0x1A).u16(3).u16(0)          // Ctrl+Z as the character it types
        .u16(0x10).u16('a').u16(4).u16(0)           // FALT
        .u16(0x1D).u16('Q').u16(5).u16(0)           // FVIRTKEY | FCONTROL | FSHIFT | FALT
        .u16(0x80).u16(65).u16(6).u16(0);           // the last entry
    // clang-format on
    EXPECT_EQ(DataOf(result, kAccelerator, 1), expected.data);
}

struct MenuErrorCase {
    const char* script;
    const char* message;
};

void PrintTo(const MenuErrorCase& c, std::ostream* os)
{
    *os << Summary(c.script);
}

class MenuErrors : public ::testing::TestWithParam<MenuErrorCase> { };

TEST_P(MenuErrors, SayWhatIsWrongWhere)
{
    EXPECT_EQ(ErrorOf(GetParam().script), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Scripts, MenuErrors,
    ::testing::Values(MenuErrorCase {"1 MENU\nBEGIN\n    POPUP \"&File\"\n    BEGIN\n    END\nEND",
                          "test.rc:5: error: the pop-up \"&File\" has no items"},
        MenuErrorCase {
            "1 MENU\nBEGIN\n    MENUITEM \"x\"\nEND", "test.rc:4: error: expected ',', found 'END'"},
        MenuErrorCase {"1 MENU\nBEGIN\n    MENUITEM \"x\", 1, BOLD\nEND",
            "test.rc:3: error: expected menu item option, found 'BOLD'"},
        MenuErrorCase {"1 MENU\nBEGIN\n    ITEM \"x\", 1\nEND",
            "test.rc:3: error: expected MENUITEM, POPUP or END, found 'ITEM'"},
        MenuErrorCase {"1 MENU\nBEGIN\n    MENUITEM \"x\", 70000\nEND",
            "test.rc:3: error: menu item id 70000 is out of range (-32768 to 65535)"},
        MenuErrorCase {"1 ACCELERATORS\nBEGIN\n    \"ab\", 1\nEND",
            "test.rc:3: error: an accelerator's key is one character"},
        MenuErrorCase {"1 ACCELERATORS\nBEGIN\n    \"^Z\", 1, VIRTKEY\nEND",
            "test.rc:3: error: \"^\" goes before a letter, in an ASCII accelerator"},
        MenuErrorCase {"1 ACCELERATORS\nBEGIN\n    \"Z\", 1, VIRTKEY, ASCII\nEND",
            "test.rc:3: error: an accelerator is either ASCII or VIRTKEY"},
        MenuErrorCase {"1 ACCELERATORS\nBEGIN\n    \"q\", 1, VIRTKEY\nEND",
            "test.rc:3: error: a virtual key's letter is written in upper case"}));

} // namespace
} // namespace rc::test
