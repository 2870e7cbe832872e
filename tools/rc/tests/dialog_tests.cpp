// Dialog templates, checked byte for byte against layouts written out by hand.
#include "rc_test_support.h"

namespace rc::test {
namespace {

constexpr uint32_t kChildVisible = 0x50000000; // WS_CHILD | WS_VISIBLE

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
    ASSERT_GE(data.size(), 48u);
    EXPECT_EQ(ReadU16(data, 8), 1) << "control count";
    EXPECT_EQ(ReadU32(data, 24), c.style) << std::hex << "style 0x" << ReadU32(data, 24);
    EXPECT_EQ(ReadU16(data, 42), 0xFFFF);
    EXPECT_EQ(ReadU16(data, 44), c.classAtom);
}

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
    for (uint32_t id = 1; id <= 3; ++id) {
        EXPECT_EQ(ReadU32(d, item + 20), id);
        size_t title = item + 28;
        end = title + 2 * (id + 1) + 2; // text with NUL, then the creation-data count
        EXPECT_EQ(ReadU16(d, title + 2 * id), 0) << "title terminator of item " << id;
        item = (end + 3) & ~size_t(3);
    }
    EXPECT_EQ(d.size(), end) << "the template ends with the last item, unpadded";
}

TEST(DialogTemplate, TextIsConvertedFromWindows1252)
{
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
