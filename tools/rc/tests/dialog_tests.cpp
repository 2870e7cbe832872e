// Dialog templates, checked byte for byte against layouts written out by hand.
#include "rc_test_support.h"

namespace rc::test {
namespace {

constexpr uint32_t kChildVisible = 0x50000000; // WS_CHILD | WS_VISIBLE

// Sizes to follow when editing: 18 fixed bytes, 4 for menu and class, 6 for the caption, 2 for the
// point size and 28 for the font name make 58, so the first item is padded to 60.
TEST(DialogTemplate, DialogWithFontAndTwoControls)
{
    CompileResult result = Compile(R"(
1 DIALOG DISCARDABLE 10, 20, 200, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Hi"
FONT 8, "MS Sans Serif"
BEGIN
    DEFPUSHBUTTON   "OK",IDOK,5,6,50,14
    LTEXT           "A&b",1001,7,8,30,9
END
)");
    Bytes expected;
    expected
        .u32(0x80C800C0) // DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT
        .u32(0)
        .u16(2)
        .u16(10)
        .u16(20)
        .u16(200)
        .u16(100)
        .u16(0) // no menu
        .u16(0) // predefined dialog class
        .text(u"Hi")
        .u16(8)
        .text(u"MS Sans Serif");
    // The word 0xFFFF marks the class as an atom, 0x80 being the button class; the last word is an
    // empty creation-data count.
    expected.pad4()
        .u32(kChildVisible | 0x00010001) // BS_DEFPUSHBUTTON | WS_TABSTOP
        .u32(0)
        .u16(5)
        .u16(6)
        .u16(50)
        .u16(14)
        .u16(1)
        .u16(0xFFFF)
        .u16(0x0080)
        .text(u"OK")
        .u16(0);
    // The first item ends at byte 90, so two bytes of padding go before this one at 92. The
    // ampersand is stored as written.
    expected.pad4()
        .u32(kChildVisible | 0x00020000) // SS_LEFT | WS_GROUP
        .u32(0)
        .u16(7)
        .u16(8)
        .u16(30)
        .u16(9)
        .u16(1001)
        .u16(0xFFFF)
        .u16(0x0082)
        .text(u"A&b")
        .u16(0);
    EXPECT_EQ(DataOf(result, 5, 1), expected.data);
}

TEST(DialogTemplate, DialogExWithHelpIdsClassMenuAndFullFont)
{
    CompileResult result = Compile(R"(
2 DIALOGEX 0, 0, 100, 50, 77
STYLE WS_CHILD | DS_CONTROL
EXSTYLE WS_EX_TOOLWINDOW
MENU 5
CLASS "MyDlg"
FONT 9, "Tahoma", 700, 1, 0
BEGIN
    CONTROL "",1000,"SysListView32",WS_TABSTOP | 0x1,1,2,3,4,WS_EX_CLIENTEDGE,55
    ICON 132,IDC_STATIC,7,7
END
)");
    Bytes expected;
    // The extended header opens with version 1 and the 0xFFFF signature, and puts the help id and
    // extended style before the style, where a plain DIALOG starts with the style.
    expected.u16(1)
        .u16(0xFFFF)
        .u32(77) // help id
        .u32(0x00000080) // WS_EX_TOOLWINDOW
        .u32(0x40000440) // WS_CHILD | DS_CONTROL | DS_SETFONT: no CAPTION, so no WS_CAPTION
        .u16(2)
        .u16(0)
        .u16(0)
        .u16(100)
        .u16(50)
        .u16(0xFFFF)
        .u16(5)
        .text(u"MyDlg")
        .text(u"")
        .u16(9)
        .u16(700)
        .u8(1)
        .u8(0)
        .text(u"Tahoma");
    // An extended item puts help id and extended style ahead of the style and has a 32-bit id. The
    // script gives those two last, and in the other order: WS_EX_CLIENTEDGE, then 55.
    // SysListView32 has no atom, so its name is spelled out.
    expected.pad4()
        .u32(55)
        .u32(0x00000200) // WS_EX_CLIENTEDGE
        .u32(kChildVisible | 0x00010001)
        .u16(1)
        .u16(2)
        .u16(3)
        .u16(4)
        .u32(1000)
        .text(u"SysListView32")
        .text(u"")
        .u16(0);
    expected.pad4()
        .u32(0)
        .u32(0)
        .u32(kChildVisible | 0x3) // SS_ICON
        .u16(7)
        .u16(7)
        .u16(0)
        .u16(0)
        .u32(0xFFFFFFFF) // IDC_STATIC as a 32-bit id
        .u16(0xFFFF)
        .u16(0x0082)
        .u16(0xFFFF)
        .u16(132) // the icon by id
        .u16(0);
    EXPECT_EQ(DataOf(result, 5, 2), expected.data);
}

// CAPTION and FONT each add bits to the given STYLE: 0x80000000, 0x00C00000 and 0x40 make
// 0x80C00040. A FONT without weight, italic and charset still writes the full six bytes before the
// face name, and with no controls the template ends after that name, at byte 44.
TEST(DialogTemplate, DialogExFontDefaultsAndCaptionAddCaptionStyle)
{
    CompileResult result
        = Compile("3 DIALOGEX 0,0,1,1\nSTYLE WS_POPUP\nCAPTION \"C\"\nFONT 8, \"F\"\nBEGIN\nEND\n");
    Bytes expected;
    expected.u16(1)
        .u16(0xFFFF)
        .u32(0)
        .u32(0)
        .u32(0x80C00040) // WS_POPUP | WS_CAPTION | DS_SETFONT
        .u16(0)
        .u16(0)
        .u16(0)
        .u16(1)
        .u16(1)
        .u16(0)
        .u16(0)
        .text(u"C")
        .u16(8)
        .u16(0)
        .u8(0)
        .u8(1)
        .text(u"F"); // weight 0, not italic, DEFAULT_CHARSET
    EXPECT_EQ(DataOf(result, 5, 3), expected.data);
}

// One control per case; a DIALOG without FONT puts its only item at offset 24.
struct ControlCase {
    const char* statement;
    uint32_t style;
    uint16_t classAtom;
};

// googletest finds this overload by argument-dependent lookup and uses it to show the case;
// without it the struct would be printed as raw bytes.
void PrintTo(const ControlCase& c, std::ostream* os)
{
    *os << Summary(c.statement);
}

class ControlStyles : public ::testing::TestWithParam<ControlCase> { };

TEST_P(ControlStyles, DefaultStylesAndStyleArguments)
{
    const ControlCase& c = GetParam();
    CompileResult result
        = Compile(std::string("1 DIALOG 0,0,100,100\nBEGIN\n    ") + c.statement + "\nEND\n");
    std::vector<uint8_t> data = DataOf(result, 5, 1);
    // The reads below end at byte 46, so a shorter template stops the test here instead of
    // reaching them.
    ASSERT_GE(data.size(), 48u);
    EXPECT_EQ(ReadU16(data, 8), 1) << "control count";
    // The offset holds because 18 fixed bytes and three empty words for menu, class and caption
    // make 24, already a multiple of four.
    EXPECT_EQ(ReadU32(data, 24), c.style) << std::hex << "style 0x" << ReadU32(data, 24);
    EXPECT_EQ(ReadU16(data, 42), 0xFFFF);
    EXPECT_EQ(ReadU16(data, 44), c.classAtom);
}

// Expected styles are the defaults with the argument's bits added and the NOT bits removed.
// EDITTEXT starts with WS_BORDER | WS_TABSTOP, 0x00810000; ES_MULTILINE adds 4 and NOT WS_BORDER
// takes 0x00800000, which leaves 0x00010004. CONTROL has only the child and visible bits as
// defaults, so a tab stop must be asked for. Class names match without regard to case, as "edit"
// shows, and the last case breaks a line inside its style.
INSTANTIATE_TEST_SUITE_P(Statements, ControlStyles,
    ::testing::Values(ControlCase {"LTEXT \"x\",1,0,0,1,1", kChildVisible | 0x00020000, 0x82},
        ControlCase {"RTEXT \"x\",1,0,0,1,1", kChildVisible | 0x00020002, 0x82},
        ControlCase {"CTEXT \"x\",1,0,0,1,1", kChildVisible | 0x00020001, 0x82},
        ControlCase {"PUSHBUTTON \"x\",1,0,0,1,1", kChildVisible | 0x00010000, 0x80},
        ControlCase {"DEFPUSHBUTTON \"x\",1,0,0,1,1", kChildVisible | 0x00010001, 0x80},
        ControlCase {"GROUPBOX \"x\",1,0,0,1,1", kChildVisible | 0x00000007, 0x80},
        ControlCase {"CHECKBOX \"x\",1,0,0,1,1", kChildVisible | 0x00010002, 0x80},
        ControlCase {"AUTOCHECKBOX \"x\",1,0,0,1,1", kChildVisible | 0x00010003, 0x80},
        ControlCase {"EDITTEXT 1,0,0,1,1", kChildVisible | 0x00810000, 0x81},
        ControlCase {"LISTBOX 1,0,0,1,1", kChildVisible | 0x00800001, 0x83},
        ControlCase {"SCROLLBAR 1,0,0,1,1", kChildVisible, 0x84},
        ControlCase {"COMBOBOX 1,0,0,1,1", kChildVisible | 0x00010001, 0x85},
        ControlCase {"ICON 1,2,0,0", kChildVisible | 0x00000003, 0x82},
        ControlCase {"CONTROL \"\",1,\"Button\",BS_OWNERDRAW,0,0,1,1", kChildVisible | 0x0000000B, 0x80},
        ControlCase {"CONTROL \"\",1,\"edit\",ES_MULTILINE,0,0,1,1", kChildVisible | 0x00000004, 0x81},
        ControlCase {
            "CONTROL 144,-1,\"Static\",SS_BITMAP | SS_SUNKEN,0,0,1,1", kChildVisible | 0x0000100E, 0x82},
        // A style argument adds to the defaults; NOT takes bits away, wherever it stands.
        ControlCase {"LTEXT \"x\",1,0,0,1,1,SS_NOPREFIX", kChildVisible | 0x00020080, 0x82},
        ControlCase {"LTEXT \"x\",1,0,0,1,1,NOT WS_GROUP | SS_CENTER", kChildVisible | 0x00000001, 0x82},
        ControlCase {"PUSHBUTTON \"x\",1,0,0,1,1,NOT WS_TABSTOP", kChildVisible, 0x80},
        ControlCase {"EDITTEXT 1,0,0,1,1,ES_MULTILINE | NOT WS_BORDER", kChildVisible | 0x00010004, 0x81},
        ControlCase {"COMBOBOX 1,0,0,1,1,CBS_DROPDOWNLIST | WS_VSCROLL", kChildVisible | 0x00210003, 0x85},
        ControlCase {"CONTROL \"\",1,\"Static\",WS_TABSTOP | NOT WS_VISIBLE,0,0,1,1", 0x40010000, 0x82},
        ControlCase {
            "LISTBOX 1,0,0,1,1,LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | \n LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP",
            kChildVisible | 0x00A10051, 0x83}));

struct DialogStyleCase {
    const char* options;
    uint32_t style;
};

void PrintTo(const DialogStyleCase& c, std::ostream* os)
{
    *os << Summary(c.options);
}

class DialogStyles : public ::testing::TestWithParam<DialogStyleCase> { };

TEST_P(DialogStyles, StyleOfTheTemplate)
{
    CompileResult result = Compile(std::string("1 DIALOG 0,0,1,1\n") + GetParam().options + "\nBEGIN\nEND\n");
    EXPECT_EQ(ReadU32(DataOf(result, 5, 1), 0), GetParam().style);
}

// CAPTION adds 0x00C00000 to the default, which already holds the WS_BORDER half of it. DS_SETFONT
// survives a STYLE that comes after FONT, so the order of these two must not matter.
INSTANTIATE_TEST_SUITE_P(Options, DialogStyles,
    ::testing::Values(DialogStyleCase {"", 0x80880000}, // WS_POPUP | WS_BORDER | WS_SYSMENU
        DialogStyleCase {"CAPTION \"x\"", 0x80C80000}, // ... | WS_CAPTION
        DialogStyleCase {"STYLE WS_CHILD", 0x40000000}, // STYLE replaces the default
        DialogStyleCase {"FONT 8, \"F\"\nSTYLE WS_CHILD", 0x40000040},
        DialogStyleCase {"STYLE WS_POPUP | WS_VISIBLE | NOT WS_VISIBLE", 0x80000000}));

TEST(DialogTemplate, ItemsStartOnFourByteBoundaries)
{
    // Titles of odd and even lengths move each item's end about.
    CompileResult result = Compile(R"(1 DIALOGEX 0,0,9,9
CAPTION "odd"
FONT 8, "ab"
BEGIN
    LTEXT "a",1,0,0,1,1
    LTEXT "ab",2,0,0,1,1
    LTEXT "abc",3,0,0,1,1
END
)");
    std::vector<uint8_t> d = DataOf(result, 5, 1);
    // Header: 26 fixed bytes, menu and class (4), "odd" (8), font 6 + "ab" (6) = 50, first item at 52.
    size_t item = 52, end = 0;
    // Each title has as many characters as its id. Item 1 at 52 has its title at 80 and ends at
    // 86, so item 2 starts at 88; that one ends at 124, already aligned; item 3 ends at 162.
    for (uint32_t id = 1; id <= 3; ++id) {
        EXPECT_EQ(ReadU32(d, item + 20), id);
        size_t title = item + 28;
        end = title + 2 * (id + 1) + 2; // text with NUL, then the creation-data count
        EXPECT_EQ(ReadU16(d, title + 2 * id), 0) << "title terminator of item " << id;
        // Rounds up to the next multiple of four; end keeps the unrounded value for the size check
        // after the loop.
        item = (end + 3) & ~size_t(3);
    }
    EXPECT_EQ(d.size(), end) << "the template ends with the last item, unpadded";
}

TEST(DialogTemplate, TextIsConvertedFromWindows1252)
{
    // 0xE9 is the same character in Latin-1, but 0x80 is the euro sign in Windows-1252 and a
    // control code in Latin-1, so that byte tells the two conversions apart.
    CompileResult result = Compile("1 DIALOG 0,0,1,1\nCAPTION \"Caf\xe9 \x80\"\nBEGIN\nEND\n");
    std::vector<uint8_t> d = DataOf(result, 5, 1);
    // style, exstyle, count, rectangle, menu, class: 22 bytes, then the caption.
    std::vector<uint16_t> caption;
    for (size_t at = 22; ReadU16(d, at) != 0; at += 2)
        caption.push_back(ReadU16(d, at));
    EXPECT_EQ(caption, (std::vector<uint16_t> {'C', 'a', 'f', 0xE9, ' ', 0x20AC}));
}

} // namespace
} // namespace rc::test

namespace rc::test {
namespace {

// One item of a DLGTEMPLATE, read back the way a dialog manager reads it.
struct Item {
    uint32_t style;
    // A plain DIALOG stores 16 bits, so IDC_STATIC, -1, reads back as 0xFFFF.
    uint16_t id;
    uint16_t atom;
    std::u16string title; // for a title given by ordinal, "#" and the number
};

// Reads one field and moves at past it: an ordinal takes four bytes, so 0xFFFF, 132 gives "#132",
// and text takes its characters and the NUL. An absent menu or class is a single zero word, which
// comes back as an empty string.
std::u16string ReadNameOrOrdinal(const std::vector<uint8_t>& d, size_t& at)
{
    if (ReadU16(d, at) == 0xFFFF) {
        std::string number = "#" + std::to_string(ReadU16(d, at + 2));
        at += 4;
        return std::u16string(number.begin(), number.end());
    }
    std::u16string s;
    for (; ReadU16(d, at) != 0; at += 2)
        s.push_back(ReadU16(d, at));
    at += 2;
    return s;
}

// Works for plain DIALOG templates only: the offsets and the font block differ in DIALOGEX.
// Positions, sizes and extended styles are passed over, so tests that use this do not check them.
std::vector<Item> ReadItems(const std::vector<uint8_t>& d)
{
    uint32_t style = ReadU32(d, 0);
    uint16_t count = ReadU16(d, 8);
    size_t at = 18;
    ReadNameOrOrdinal(d, at); // menu
    ReadNameOrOrdinal(d, at); // class
    ReadNameOrOrdinal(d, at); // caption
    if (style & 0x40) { // DS_SETFONT
        // The point size; a plain DIALOG has no weight, italic or charset.
        at += 2;
        ReadNameOrOrdinal(d, at);
    }
    std::vector<Item> items;
    for (uint16_t i = 0; i < count; ++i) {
        // Aligning before each item, not after, leaves at on the true end of the last one for the
        // size check.
        at = (at + 3) & ~size_t(3);
        Item item;
        item.style = ReadU32(d, at);
        item.id = ReadU16(d, at + 16);
        at += 18;
        // The start is kept because the atom is read from it once at has passed the class.
        size_t classAt = at;
        ReadNameOrOrdinal(d, at);
        item.atom = ReadU16(d, classAt) == 0xFFFF ? ReadU16(d, classAt + 2) : 0;
        item.title = ReadNameOrOrdinal(d, at);
        EXPECT_EQ(ReadU16(d, at), 0) << "creation data of item " << i;
        at += 2;
        items.push_back(item);
    }
    EXPECT_EQ(at, d.size());
    return items;
}

void ExpectItems(const std::vector<Item>& actual, const std::vector<Item>& expected)
{
    // Leaves this helper when the counts differ, so the loop cannot index past actual; the calling
    // test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].style, expected[i].style)
            << "item " << i << std::hex << " style 0x" << actual[i].style;
        EXPECT_EQ(actual[i].id, expected[i].id) << "item " << i;
        EXPECT_EQ(actual[i].atom, expected[i].atom) << "item " << i;
        EXPECT_TRUE(actual[i].title == expected[i].title) << "item " << i;
    }
}

// The kind of script Visual C++ writes: memory flags, continued style lines, ids from a header.
const char* kHeader = R"(
#define IDD_ABOUT 100
#define IDD_PAGE_DISPLAY 103
#define IDD_PAGE_COMMENT 131
#define IDI_KODRIN 132
#define IDI_MAIL 134
#define IDI_BOOKS 145
#define IDB_LOGO 144
#define IDC_CHECK_DEFINE 1008
#define IDC_CHECK_IMPORT 1009
#define IDC_WEB 1017
#define IDC_MAILICON 1018
#define IDC_WEBICON 1019
#define IDC_MAIL 1020
#define IDC_EDIT 1024
)";

// AFX_RESOURCE_DLL is not defined, so the first #if holds and the dialogs are compiled;
// APSTUDIO_INVOKED is not defined either, so TEXTINCLUDE is left out. Arguments run over line ends
// after a comma or an operator, and the parser must read on.
const char* kScript = R"(#include "resource.h"
#define APSTUDIO_READONLY_SYMBOLS
#include "afxres.h"
#undef APSTUDIO_READONLY_SYMBOLS

#if !defined(AFX_RESOURCE_DLL) || defined(AFX_TARG_ENU)
#ifdef _WIN32
LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US
#pragma code_page(1252)
#endif //_WIN32

IDD_ABOUT DIALOG DISCARDABLE  0, 0, 299, 133
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "About Kodrin"
FONT 8, "MS Sans Serif"
BEGIN
    ICON            IDI_KODRIN,IDC_STATIC,7,7,20,20
    LTEXT           "Developer Studio Kodrin, V 1.0",IDC_STATIC,40,10,134,8,
                    SS_NOPREFIX
    CTEXT           "Maker",IDC_STATIC,181,22,106,8
    CONTROL         IDB_LOGO,IDC_STATIC,"Static",SS_BITMAP | SS_SUNKEN,180,37,
                    113,89
    GROUPBOX        "More information on our web page:",IDC_STATIC,7,33,167,31
    LTEXT           "http://www.example.com",IDC_WEB,15,49,117,8
    ICON            IDI_BOOKS,IDC_WEBICON,141,42,20,20
    ICON            IDI_MAIL,IDC_MAILICON,142,73,20,20
END

IDD_PAGE_DISPLAY DIALOG DISCARDABLE  0, 0, 183, 94
STYLE WS_CHILD | WS_DISABLED | WS_CAPTION
CAPTION "To Display"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL         "#define",IDC_CHECK_DEFINE,"Button",BS_AUTOCHECKBOX |
                    WS_TABSTOP,7,7,40,10
    AUTOCHECKBOX    "import",IDC_CHECK_IMPORT,7,24,35,10
END

IDD_PAGE_COMMENT DIALOG DISCARDABLE  0, 0, 183, 94
STYLE WS_CHILD | WS_DISABLED | WS_CAPTION
CAPTION "Comment"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT        IDC_EDIT,7,7,169,79,ES_MULTILINE | ES_AUTOVSCROLL |
                    ES_AUTOHSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL
END

#endif    // English (U.S.) resources

#ifdef APSTUDIO_INVOKED
1 TEXTINCLUDE DISCARDABLE
BEGIN
    "resource.h\0"
END
#endif    // APSTUDIO_INVOKED
)";

TEST(DialogTemplate, ScriptsAsVisualCppWritesThem)
{
    MemoryFiles files;
    files.add("resource.h", kHeader);
    CompileResult result = Compile(kScript, files);
    constexpr uint32_t cv = kChildVisible;
    // The icons and the logo name their image by id, hence titles such as "#132". The logo's
    // 0x100E is SS_BITMAP, 0x0E, with SS_SUNKEN, 0x1000.
    ExpectItems(ReadItems(DataOf(result, 5, 100)),
        {
            {cv | 0x03, 0xFFFF, 0x82, u"#132"},
            {cv | 0x20080, 0xFFFF, 0x82, u"Developer Studio Kodrin, V 1.0"},
            {cv | 0x20001, 0xFFFF, 0x82, u"Maker"},
            {cv | 0x100E, 0xFFFF, 0x82, u"#144"},
            {cv | 0x07, 0xFFFF, 0x80, u"More information on our web page:"},
            {cv | 0x20000, 1017, 0x82, u"http://www.example.com"},
            {cv | 0x03, 1019, 0x82, u"#145"},
            {cv | 0x03, 1018, 0x82, u"#134"},
        });
    ExpectItems(ReadItems(DataOf(result, 5, 103)),
        {
            {cv | 0x10003, 1008, 0x80, u"#define"},
            {cv | 0x10003, 1009, 0x80, u"import"},
        });
    // The EDITTEXT defaults 0x00810000, both scroll bars 0x00300000, ES_WANTRETURN 0x1000 and 0xC4
    // for the other three edit styles add up to 0x00B110C4.
    ExpectItems(ReadItems(DataOf(result, 5, 131)), {{cv | 0x00B110C4, 1024, 0x81, u""}});
    EXPECT_EQ(
        ReadU32(DataOf(result, 5, 131), 0), 0x48C00040u); // WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT
    EXPECT_EQ(result.resources.size(), 3u);
}

} // namespace
} // namespace rc::test
