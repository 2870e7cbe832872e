/*
 * Turns a dialog statement into the bytes of a dialog template in two phases: parsing fills a
 * Dialog and its list of controls, and Serialize then writes the finished Dialog. ParseDialog
 * drives both, reading the position, the options up to BEGIN, and one control per statement until
 * the block ends. The style settled after the options decides whether Serialize writes font
 * fields, so DS_SETFONT and the FONT statement must agree by then. The extended flag travels down
 * to the control parsers because the two template formats differ in field order, id width and the
 * fields they hold.
 */
#include "dialog.h"

#include "byte_writer.h"
#include "expression.h"
#include "statements.h"

#include <cctype>
#include <optional>
#include <string>

namespace rc {

namespace {

constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
// Contains the WS_BORDER bit, so giving a dialog a caption also gives it a border.
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_GROUP = 0x00020000;
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t DS_SETFONT = 0x40;
constexpr uint8_t DEFAULT_CHARSET = 1;

// A template can name a built-in window class by one of these ordinals instead of by a string.
enum ClassAtom : uint16_t {
    kButton = 0x0080,
    kEdit = 0x0081,
    kStatic = 0x0082,
    kListBox = 0x0083,
    kScrollBar = 0x0084,
    kComboBox = 0x0085,
};

struct PredefinedClass {
    std::string_view name;
    uint16_t atom;
};

constexpr PredefinedClass kClasses[] = {
    {"BUTTON", kButton},
    {"EDIT", kEdit},
    {"STATIC", kStatic},
    {"LISTBOX", kListBox},
    {"SCROLLBAR", kScrollBar},
    {"COMBOBOX", kComboBox},
};

// A control statement with its class and the styles the statement gives when the script adds none.
struct ControlStatement {
    std::string_view keyword;
    uint16_t atom;
    uint32_t defaultStyle;
    bool hasText;
};

constexpr ControlStatement kStatements[] = {
    {"LTEXT", kStatic, 0x0 /* SS_LEFT */ | WS_GROUP, true},
    {"RTEXT", kStatic, 0x2 /* SS_RIGHT */ | WS_GROUP, true},
    {"CTEXT", kStatic, 0x1 /* SS_CENTER */ | WS_GROUP, true},
    {"ICON", kStatic, 0x3 /* SS_ICON */, true},
    {"PUSHBUTTON", kButton, 0x0 /* BS_PUSHBUTTON */ | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", kButton, 0x1 /* BS_DEFPUSHBUTTON */ | WS_TABSTOP, true},
    {"CHECKBOX", kButton, 0x2 /* BS_CHECKBOX */ | WS_TABSTOP, true},
    {"AUTOCHECKBOX", kButton, 0x3 /* BS_AUTOCHECKBOX */ | WS_TABSTOP, true},
    {"GROUPBOX", kButton, 0x7 /* BS_GROUPBOX */, true},
    {"EDITTEXT", kEdit, 0x0 /* ES_LEFT */ | WS_BORDER | WS_TABSTOP, false},
    {"LISTBOX", kListBox, 0x1 /* LBS_NOTIFY */ | WS_BORDER, false},
    {"COMBOBOX", kComboBox, 0x1 /* CBS_SIMPLE */ | WS_TABSTOP, false},
    {"SCROLLBAR", kScrollBar, 0x0 /* SBS_HORZ */, false},
};

// A string, or 0xFFFF and an ordinal.
struct NameOrOrdinal {
    // When set, this is what gets written and name is ignored. A default-constructed value is
    // written as an empty string, which in a template means no menu, the default dialog class or
    // no title.
    std::optional<uint16_t> ordinal;
    std::u16string name;
};

struct Control {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    uint32_t helpId = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    // DIALOGEX writes all 32 bits, DIALOG only the low 16; ParseControlId applies the matching
    // range while reading.
    uint32_t id = 0;
    NameOrOrdinal windowClass;
    NameOrOrdinal title;
};

struct Dialog {
    bool extended = false;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    uint32_t helpId = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::u16string caption;
    bool hasFont = false;
    uint16_t pointSize = 0;
    // Weight, italic and charset reach the output for DIALOGEX only; a plain DIALOG may give them,
    // but its format has no place for them.
    uint16_t weight = 0;
    uint8_t italic = 0;
    uint8_t charset = DEFAULT_CHARSET;
    std::u16string face;
    std::vector<Control> controls;
};

// Widens char by char without decoding, so the result is right for ASCII only.
std::u16string Widen(std::string_view ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// The table is in upper case and the name is raised to match, so "Button" and BUTTON both give
// 0x0080. No match is not an error here; the caller decides what it means.
std::optional<uint16_t> PredefinedAtom(std::string_view name)
{
    for (const PredefinedClass& c : kClasses) {
        if (UpperCase(std::string(name)) == c.name)
            return c.atom;
    }
    return std::nullopt;
}

int16_t ParseCoordinate(TokenCursor& cursor, const std::string& what)
{
    return static_cast<int16_t>(ParseBounded(cursor, what, -32768, 32767));
}

// The range spans signed and unsigned 16-bit spellings, so -1 and 65535 both become 0xFFFF.
uint16_t ParseOrdinal(TokenCursor& cursor, const std::string& what)
{
    return static_cast<uint16_t>(ParseBounded(cursor, what, -32768, 0xFFFF));
}

// Accepts a quoted name, a bare predefined name or an ordinal. A quoted name that is predefined is
// reduced to its atom, and any other is kept as text for a class the program registers itself. A
// bare word must be predefined, or it is an error.
NameOrOrdinal ParseControlClass(TokenCursor& cursor)
{
    const Token& t = cursor.peek();
    if (t.kind == TokenKind::String) {
        StringLiteral s = DecodeString(cursor.next());
        std::string ascii;
        // This copy serves only the table lookup. A non-ASCII unit becomes '?', which no
        // predefined name contains, so such a class cannot match by accident and its real text is
        // returned below.
        for (char16_t c : s.text)
            ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        if (auto atom = PredefinedAtom(ascii))
            return {atom, {}};
        return {std::nullopt, s.text};
    }
    if (t.kind == TokenKind::Identifier) {
        if (auto atom = PredefinedAtom(t.text)) {
            cursor.next();
            return {atom, {}};
        }
        cursor.failExpected("control class");
    }
    if (!cursor.atExpression())
        cursor.failExpected("control class");
    return {ParseOrdinal(cursor, "control class"), {}};
}

// The text of a control: a string, or the id of an image for icon and bitmap statics. ICON also
// takes the name of an icon resource.
NameOrOrdinal ParseControlText(TokenCursor& cursor, bool acceptName)
{
    const Token& t = cursor.peek();
    if (t.kind == TokenKind::String)
        return {std::nullopt, DecodeString(cursor.next()).text};
    // Checked before the expression case, since an identifier there would be taken for an
    // undefined symbol instead of a resource name.
    if (acceptName && t.kind == TokenKind::Identifier)
        return {std::nullopt, Widen(cursor.next().text)};
    if (!cursor.atExpression())
        cursor.failExpected("control text");
    return {ParseOrdinal(cursor, "control text"), {}};
}

// Reads the optional end of a control: style, extended style and, for DIALOGEX, help id. Each is
// reached only through the comma before it, so leaving one out ends the list and the fields keep
// the values they had. CONTROL passes hasStyle as false because its style comes before the
// rectangle; its first comma here therefore leads to the extended style.
void ParseTail(TokenCursor& cursor, Control& control, bool extended, bool hasStyle, uint32_t baseStyle)
{
    if (hasStyle && cursor.acceptPunct(","))
        control.style = ParseStyle(cursor, baseStyle, "control style");
    if (!cursor.acceptPunct(","))
        return;
    control.exStyle = ParseStyle(cursor, 0, "extended style");
    if (extended && cursor.acceptPunct(","))
        control.helpId = ParseValue(cursor, "help id");
}

void ParseControlId(TokenCursor& cursor, Control& control, bool extended)
{
    if (extended)
        control.id = ParseValue(cursor, "control id");
    else
        control.id = ParseOrdinal(cursor, "control id");
}

void ParseRectangle(TokenCursor& cursor, Control& control, bool sizeOptional)
{
    control.x = ParseCoordinate(cursor, "x");
    cursor.expectComma();
    control.y = ParseCoordinate(cursor, "y");
    // Only ICON may stop after x and y. Its width and height then stay 0, and no comma is
    // consumed, so ParseTail finds nothing more to read.
    if (sizeOptional && !cursor.atPunct(","))
        return;
    cursor.expectComma();
    control.cx = ParseCoordinate(cursor, "width");
    cursor.expectComma();
    control.cy = ParseCoordinate(cursor, "height");
}

// The order is text, id, class, style, rectangle, unlike the shorthand statements, which take
// their class from the keyword and put the style after the rectangle. The style is required here
// and starts from a visible child window, which NOT can undo.
Control ParseGenericControl(TokenCursor& cursor, bool extended)
{
    Control control;
    control.title = ParseControlText(cursor, false);
    cursor.expectComma();
    ParseControlId(cursor, control, extended);
    cursor.expectComma();
    control.windowClass = ParseControlClass(cursor);
    cursor.expectComma();
    control.style = ParseStyle(cursor, WS_CHILD | WS_VISIBLE, "control style");
    cursor.expectComma();
    ParseRectangle(cursor, control, false);
    ParseTail(cursor, control, extended, false, 0);
    return control;
}

Control ParseControl(TokenCursor& cursor, const ControlStatement& statement, bool extended)
{
    Control control;
    control.windowClass = {statement.atom, {}};
    // The base serves both as the style when the script gives none and as the start for ParseStyle
    // when it does. DEFPUSHBUTTON has 0x00010001, which becomes 0x50010001 here; a script style of
    // NOT WS_TABSTOP then leaves 0x50000001.
    uint32_t base = statement.defaultStyle | WS_CHILD | WS_VISIBLE;
    control.style = base;
    bool isIcon = statement.keyword == "ICON";
    if (statement.hasText) {
        control.title = ParseControlText(cursor, isIcon);
        cursor.expectComma();
    }
    ParseControlId(cursor, control, extended);
    cursor.expectComma();
    ParseRectangle(cursor, control, isIcon);
    ParseTail(cursor, control, extended, true, base);
    return control;
}

// Size and face are required; weight, italic and charset may be dropped from the right only, and
// then keep the defaults of Dialog. Setting hasFont is what later makes ParseDialog turn on
// DS_SETFONT.
void ParseFont(TokenCursor& cursor, Dialog& dialog)
{
    dialog.hasFont = true;
    dialog.pointSize = static_cast<uint16_t>(ParseBounded(cursor, "font size", 0, 0xFFFF));
    cursor.expectComma();
    dialog.face = cursor.expectString("font name").text;
    if (!cursor.acceptPunct(","))
        return;
    dialog.weight = static_cast<uint16_t>(ParseBounded(cursor, "font weight", 0, 0xFFFF));
    if (!cursor.acceptPunct(","))
        return;
    dialog.italic = static_cast<uint8_t>(ParseBounded(cursor, "italic flag", 0, 0xFF));
    if (!cursor.acceptPunct(","))
        return;
    dialog.charset = static_cast<uint8_t>(ParseBounded(cursor, "character set", 0, 0xFF));
}

// The optional statements between the header and BEGIN. Returns whether STYLE was among them.
bool ParseOptions(TokenCursor& cursor, Dialog& dialog, uint16_t& language, bool& hasCaption)
{
    // Options may come in any order, and a repeated one replaces the earlier value. The first
    // token that is no option is left unread for the caller, which expects BEGIN there.
    bool hasStyle = false;
    for (;;) {
        if (cursor.acceptKeyword("STYLE")) {
            // The base is 0, so an explicit STYLE replaces the default dialog style instead of
            // adding to it.
            dialog.style = ParseStyle(cursor, 0, "style");
            hasStyle = true;
        } else if (cursor.acceptKeyword("EXSTYLE")) {
            dialog.exStyle = ParseStyle(cursor, 0, "extended style");
        } else if (cursor.acceptKeyword("CAPTION")) {
            dialog.caption = cursor.expectString("caption text").text;
            hasCaption = true;
        } else if (cursor.acceptKeyword("FONT")) {
            ParseFont(cursor, dialog);
        } else if (cursor.acceptKeyword("CLASS")) {
            if (cursor.peek().kind == TokenKind::String)
                dialog.windowClass = {std::nullopt, DecodeString(cursor.next()).text};
            else
                dialog.windowClass = {ParseOrdinal(cursor, "dialog class"), {}};
        } else if (cursor.acceptKeyword("MENU")) {
            ResourceId menu = ParseResourceName(cursor, "menu name");
            dialog.menu = menu.isNamed() ? NameOrOrdinal {std::nullopt, Widen(menu.name)}
                                         : NameOrOrdinal {menu.id, {}};
        } else if (cursor.acceptKeyword("LANGUAGE")) {
            language = ParseLanguageArguments(cursor);
        } else if (cursor.acceptKeyword("CHARACTERISTICS") || cursor.acceptKeyword("VERSION")) {
            // The value is read to get past it and then dropped, since a dialog template has no
            // field for it.
            ParseValue(cursor, "number");
        } else {
            return hasStyle;
        }
    }
}

void WriteNameOrOrdinal(ByteWriter& out, const NameOrOrdinal& value)
{
    if (value.ordinal) {
        out.u16(0xFFFF);
        out.u16(*value.ordinal);
    } else {
        out.text(value.name);
    }
}

void WriteCoordinates(ByteWriter& out, int16_t x, int16_t y, int16_t cx, int16_t cy)
{
    out.u16(static_cast<uint16_t>(x));
    out.u16(static_cast<uint16_t>(y));
    out.u16(static_cast<uint16_t>(cx));
    out.u16(static_cast<uint16_t>(cy));
}

// Field order is the format. DIALOGEX starts with version 1 and the marker 0xFFFF, by which a
// reader tells it from a plain template, and it puts the extended style before the style; the
// plain form has them the other way round.
std::vector<uint8_t> Serialize(const Dialog& dialog)
{
    ByteWriter out;
    // The cast loses nothing because ParseDialog stops once a dialog exceeds 65535 controls.
    auto count = static_cast<uint16_t>(dialog.controls.size());
    if (dialog.extended) {
        out.u16(1);
        out.u16(0xFFFF);
        out.u32(dialog.helpId);
        out.u32(dialog.exStyle);
        out.u32(dialog.style);
    } else {
        out.u32(dialog.style);
        out.u32(dialog.exStyle);
    }
    out.u16(count);
    WriteCoordinates(out, dialog.x, dialog.y, dialog.cx, dialog.cy);
    WriteNameOrOrdinal(out, dialog.menu);
    WriteNameOrOrdinal(out, dialog.windowClass);
    out.text(dialog.caption);
    // Readers look for the font fields exactly when this bit is set, so the test is on the style
    // and not on hasFont. ParseDialog has made the two agree.
    if (dialog.style & DS_SETFONT) {
        out.u16(dialog.pointSize);
        if (dialog.extended) {
            out.u16(dialog.weight);
            out.u8(dialog.italic);
            out.u8(dialog.charset);
        }
        out.text(dialog.face);
    }
    for (const Control& c : dialog.controls) {
        // Each control must start on a 4-byte boundary, but the strings before it can end
        // anywhere. Without the padding a reader would take every later field from the wrong
        // offset.
        out.align4();
        if (dialog.extended) {
            out.u32(c.helpId);
            out.u32(c.exStyle);
            out.u32(c.style);
        } else {
            out.u32(c.style);
            out.u32(c.exStyle);
        }
        WriteCoordinates(out, c.x, c.y, c.cx, c.cy);
        if (dialog.extended)
            out.u32(c.id);
        else
            out.u16(static_cast<uint16_t>(c.id));
        WriteNameOrOrdinal(out, c.windowClass);
        WriteNameOrOrdinal(out, c.title);
        out.u16(0); // no creation data
    }
    return std::move(out.data());
}

} // namespace

std::vector<uint8_t> ParseDialog(TokenCursor& cursor, bool extended, uint16_t& language)
{
    // Kept by value so that the font error, found only after all options are read, can still point
    // to the start of the statement.
    Token keyword = cursor.peek();
    Dialog dialog;
    dialog.extended = extended;
    SkipMemoryFlags(cursor);
    dialog.x = ParseCoordinate(cursor, "x");
    cursor.expectComma();
    dialog.y = ParseCoordinate(cursor, "y");
    cursor.expectComma();
    dialog.cx = ParseCoordinate(cursor, "width");
    cursor.expectComma();
    dialog.cy = ParseCoordinate(cursor, "height");
    if (extended && cursor.acceptPunct(","))
        dialog.helpId = ParseValue(cursor, "help id");

    bool hasCaption = false;
    bool hasStyle = ParseOptions(cursor, dialog, language, hasCaption);
    // The default applies only without a STYLE statement, while font and caption bits are added in
    // either case. With no STYLE but with FONT and CAPTION, 0x80880000 becomes 0x80880040 and then
    // 0x80C80040.
    if (!hasStyle)
        dialog.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    if (dialog.hasFont)
        dialog.style |= DS_SETFONT;
    if (hasCaption)
        dialog.style |= WS_CAPTION;
    if ((dialog.style & DS_SETFONT) && !dialog.hasFont)
        Fail(keyword, "the dialog's style has DS_SETFONT but it has no FONT statement");

    cursor.expectBegin();
    while (!cursor.atBlockEnd()) {
        // Without this test a script that ends inside the block would be reported as having a bad
        // control statement instead of a missing END.
        if (cursor.atEnd())
            cursor.failExpected("END");
        const Token& t = cursor.peek();
        if (cursor.acceptKeyword("CONTROL")) {
            dialog.controls.push_back(ParseGenericControl(cursor, extended));
        } else {
            const ControlStatement* statement = nullptr;
            for (const ControlStatement& s : kStatements) {
                if (t.isKeyword(s.keyword))
                    statement = &s;
            }
            if (!statement)
                cursor.failExpected("control statement or END");
            cursor.next();
            dialog.controls.push_back(ParseControl(cursor, *statement, extended));
        }
        // Tested after each control is added, so the 65536th stops the compilation before the
        // 16-bit count could wrap to 0.
        if (dialog.controls.size() > 0xFFFF)
            Fail(t, "too many controls in one dialog");
    }
    cursor.expectBlockEnd();
    return Serialize(dialog);
}

} // namespace rc
