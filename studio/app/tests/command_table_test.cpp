// Add-in commands: the four fields of a command's text, names that belong to one add-in, and what
// goes when an add-in goes.
#include "studio/app/CommandTable.h"

#include <gtest/gtest.h>

namespace {

// A dispatch object that only counts its references.
class CountedDispatch : public IDispatch {
public:
    LONG references = 1;
    STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++references); }
    STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--references); }
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

TEST(CommandTable, SplitsTheCommandTextIntoItsFields)
{
    struct Case {
        const char* text;
        const char* name;
        const char* button;
        const char* status;
        const char* tooltip;
    };
    const Case cases[] = {
        {"Run\nRun it\nRuns the thing\nRun", "Run", "Run it", "Runs the thing", "Run"},
        {"Bare", "Bare", "", "", ""},
        {"Two\nButton", "Two", "Button", "", ""},
        {"Extra\na\nb\nc\nd", "Extra", "a", "b", "c\nd"},
    };
    for (const Case& c : cases) {
        CCommandTable table;
        LONG cookie = table.NewCookie("Test.AddIn");
        ASSERT_TRUE(table.Add(c.text, "Method", 2, cookie)) << c.text;
        const CStudioCommand* command = table.Find(c.name);
        ASSERT_NE(command, nullptr) << c.text;
        EXPECT_EQ(command->buttonText, c.button);
        EXPECT_EQ(command->statusText, c.status);
        EXPECT_EQ(command->tooltip, c.tooltip);
        EXPECT_EQ(command->method, "Method");
        EXPECT_EQ(command->bitmapOffset, 2);
        EXPECT_EQ(command->cookie, cookie);
    }
}

TEST(CommandTable, ANameBelongsToTheAddInThatAddedItFirst)
{
    CCommandTable table;
    LONG first = table.NewCookie("First");
    LONG second = table.NewCookie("Second");
    EXPECT_NE(first, second);
    EXPECT_TRUE(table.Add("Shared\nFirst's", "M1", 0, first));
    EXPECT_FALSE(table.Add("Shared\nSecond's", "M2", 0, second));
    EXPECT_EQ(table.Find("Shared")->method, "M1");
    // The same add-in may add it again.
    EXPECT_TRUE(table.Add("Shared\nAgain", "M3", 0, first));
    EXPECT_EQ(table.Find("Shared")->buttonText, "Again");
    EXPECT_EQ(table.Commands().size(), 1u);
    EXPECT_FALSE(table.Add("\nNo name", "M", 0, first));
    EXPECT_FALSE(table.Add("Stranger", "M", 0, 999));
}

TEST(CommandTable, AnAddInTakesItsCommandsAndItsObjectWithIt)
{
    CountedDispatch dispatch;
    {
        CCommandTable table;
        LONG cookie = table.NewCookie("Leaving");
        LONG other = table.NewCookie("Staying");
        ASSERT_TRUE(table.SetAddInInfo(cookie, reinterpret_cast<HINSTANCE>(0x10000), &dispatch, 128, 129));
        EXPECT_EQ(dispatch.references, 2);
        EXPECT_EQ(table.AddIn(cookie)->bitmapMedium, 128);
        table.Add("Gone", "M", 0, cookie);
        table.Add("Kept", "M", 0, other);
        table.RemoveAddIn(cookie);
        EXPECT_EQ(dispatch.references, 1);
        EXPECT_EQ(table.Find("Gone"), nullptr);
        EXPECT_NE(table.Find("Kept"), nullptr);
        EXPECT_EQ(table.AddIn(cookie), nullptr);
        EXPECT_FALSE(table.SetAddInInfo(cookie, nullptr, &dispatch, 0, 0));

        table.SetAddInInfo(other, nullptr, &dispatch, 0, 0);
        EXPECT_EQ(dispatch.references, 2);
    }
    // The table lets go of what it holds.
    EXPECT_EQ(dispatch.references, 1);
}

} // namespace
