#include "menu.h"

#include "byte_writer.h"
#include "expression.h"
#include "statements.h"

#include <string>

namespace rc {

namespace {

// The item flags of a standard template.
constexpr uint16_t MF_POPUP = 0x0010;
constexpr uint16_t MF_END = 0x0080;
// The pop-up and last-item marks of an extended template.
constexpr uint16_t kExPopup = 0x01;
constexpr uint16_t kExLast = 0x80;

constexpr FlagKeyword kOptions[] = {
    {"GRAYED", 0x0001},
    {"INACTIVE", 0x0002},
    {"CHECKED", 0x0008},
    {"MENUBARBREAK", 0x0020},
    {"MENUBREAK", 0x0040},
    {"HELP", 0x4000},
};

struct MenuItem {
    bool popup = false;
    std::u16string text;
    uint32_t id = 0;
    uint32_t type = 0; // the option flags of a standard item; MFT_ bits of an extended one
    uint32_t state = 0; // MFS_ bits of an extended item
    uint32_t helpId = 0; // extended pop-ups only
    std::vector<MenuItem> items;
};

class MenuParser {
public:
    MenuParser(TokenCursor& cursor, bool extended)
        : m_cursor(cursor)
        , m_extended(extended)
    {
    }

    // BEGIN, the items, END. A menu or pop-up without items has nowhere to put the mark that ends
    // it, so it is refused.
    std::vector<MenuItem> block(const std::string& owner)
    {
        std::vector<MenuItem> items;
        m_cursor.expectBegin();
        while (!m_cursor.atBlockEnd()) {
            if (m_cursor.atEnd())
                m_cursor.failExpected("END");
            if (++m_depth > 64)
                Fail(m_cursor.peek(), "menus nested more than 64 deep");
            items.push_back(item());
            --m_depth;
        }
        if (items.empty())
            Fail(m_cursor.peek(), owner + " has no items");
        m_cursor.expectBlockEnd();
        return items;
    }

private:
    MenuItem item()
    {
        MenuItem item;
        if (m_cursor.acceptKeyword("POPUP")) {
            item.popup = true;
            item.text = m_cursor.expectString("pop-up text").text;
            if (m_extended)
                extendedTail(item);
            else
                options(item);
            std::string name;
            for (char16_t c : item.text)
                name.push_back(c < 0x80 ? static_cast<char>(c) : '?');
            item.items = block("the pop-up \"" + name + "\"");
            return item;
        }
        if (!m_cursor.acceptKeyword("MENUITEM"))
            m_cursor.failExpected("MENUITEM, POPUP or END");
        // A separator is an item with no text, id or flags, in either template: Windows draws an
        // item without text as a separator, and wrc writes MENUEX's so too.
        if (m_cursor.acceptKeyword("SEPARATOR"))
            return item;
        item.text = m_cursor.expectString("menu item text").text;
        if (m_extended) {
            extendedTail(item);
            return item;
        }
        m_cursor.expectComma();
        item.id = static_cast<uint16_t>(ParseBounded(m_cursor, "menu item id", -32768, 0xFFFF));
        options(item);
        return item;
    }

    // CHECKED, GRAYED … after commas or blanks.
    void options(MenuItem& item)
    {
        while (const FlagKeyword* found = AcceptFlagKeyword(m_cursor, kOptions, "menu item option"))
            item.type |= found->flag;
    }

    // ", id, type, state" and, for a pop-up, ", help id": each may be left out from the end, or
    // left empty between commas.
    void extendedTail(MenuItem& item)
    {
        uint32_t* fields[] = {&item.id, &item.type, &item.state, &item.helpId};
        const char* names[] = {"menu item id", "menu item type", "menu item state", "help id"};
        size_t count = item.popup ? 4 : 3;
        for (size_t i = 0; i < count && m_cursor.acceptPunct(","); ++i) {
            if (!m_cursor.atPunct(",") && !m_cursor.atBegin() && !m_cursor.atBlockEnd()
                && !m_cursor.atKeyword("MENUITEM") && !m_cursor.atKeyword("POPUP"))
                *fields[i] = ParseValue(m_cursor, names[i]);
        }
    }

    TokenCursor& m_cursor;
    bool m_extended;
    int m_depth = 0;
};

void WriteStandard(ByteWriter& out, const std::vector<MenuItem>& items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        auto flags = static_cast<uint16_t>(item.type);
        if (item.popup)
            flags |= MF_POPUP;
        if (i + 1 == items.size())
            flags |= MF_END;
        out.u16(flags);
        if (!item.popup)
            out.u16(static_cast<uint16_t>(item.id));
        out.text(item.text);
        if (item.popup)
            WriteStandard(out, item.items);
    }
}

void WriteExtended(ByteWriter& out, const std::vector<MenuItem>& items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        out.u32(item.type);
        out.u32(item.state);
        out.u32(item.id);
        uint16_t flags = item.popup ? kExPopup : 0;
        if (i + 1 == items.size())
            flags |= kExLast;
        out.u16(flags);
        out.text(item.text);
        out.align4();
        if (item.popup) {
            out.u32(item.helpId);
            WriteExtended(out, item.items);
        }
    }
}

} // namespace

std::vector<uint8_t> ParseMenu(TokenCursor& cursor, bool extended, uint16_t& language)
{
    ParseResourceOptions(cursor, language);
    MenuParser parser(cursor, extended);
    std::vector<MenuItem> items = parser.block("the menu");

    ByteWriter out;
    if (extended) {
        out.u16(1); // version
        out.u16(4); // the items begin four bytes after this word
        out.u32(0); // help id
        WriteExtended(out, items);
    } else {
        out.u16(0); // version
        out.u16(0); // no header beyond these two words
        WriteStandard(out, items);
    }
    return std::move(out.data());
}

} // namespace rc
