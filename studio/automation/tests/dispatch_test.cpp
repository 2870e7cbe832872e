// The objects through IDispatch, as a script or a late-bound add-in calls them: names looked up in
// the studio's type libraries, then Invoke.
#include "automation_fixture.h"

#include "studio/app/TextDocument.h"

namespace {

using namespace automationtest;

DISPID IdOf(IDispatch* object, const char* name)
{
    CComBSTR wide(name);
    LPOLESTR names[1] = {wide};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
    return id;
}

// Invokes `name` with the arguments in their written order.
HRESULT Call(IDispatch* object, const char* name, WORD flags, std::vector<VARIANT> arguments, VARIANT* result)
{
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    if (flags == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    if (result)
        VariantInit(result);
    HRESULT hr = object->Invoke(
        IdOf(object, name), IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
    for (VARIANT& argument : reversed)
        VariantClear(&argument);
    return hr;
}

LONG LongOf(const VARIANT& v)
{
    EXPECT_EQ(v.vt, VT_I4);
    return v.lVal;
}

using Dispatch = AutomationTest;

TEST_F(Dispatch, TheTableOfTheAddInWorksLateBound)
{
    kodrin::test::WriteFileBytes(File("late.cpp"), "one\ntwo\nthree\n");
    IDispatch* application = static_cast<IApplication*>(m_application);

    VARIANT documents;
    ASSERT_EQ(Call(application, "Documents", DISPATCH_PROPERTYGET, {}, &documents), S_OK);
    ASSERT_EQ(documents.vt, VT_DISPATCH);
    VARIANT opened;
    ASSERT_EQ(Call(documents.pdispVal, "Open", DISPATCH_METHOD,
                  {Text(File("late.cpp").c_str()), Text("Auto"), Long(0)}, &opened),
        S_OK);
    ASSERT_EQ(opened.vt, VT_DISPATCH);
    VariantClear(&opened);
    VariantClear(&documents);

    VARIANT document;
    ASSERT_EQ(Call(application, "ActiveDocument", DISPATCH_PROPERTYGET, {}, &document), S_OK);
    ASSERT_EQ(document.vt, VT_DISPATCH);
    VARIANT type;
    // Type is IGenericDocument's: found through the text document's base.
    ASSERT_EQ(Call(document.pdispVal, "Type", DISPATCH_PROPERTYGET, {}, &type), S_OK);
    EXPECT_EQ(Narrow(type.bstrVal), "Text");
    VariantClear(&type);
    VARIANT selection;
    ASSERT_EQ(Call(document.pdispVal, "Selection", DISPATCH_PROPERTYGET, {}, &selection), S_OK);
    ASSERT_EQ(selection.vt, VT_DISPATCH);
    IDispatch* sel = selection.pdispVal;

    VARIANT ignored;
    ASSERT_EQ(Call(sel, "GoToLine", DISPATCH_METHOD, {Long(3), Missing()}, &ignored), S_OK);
    ASSERT_EQ(Call(sel, "SetBookmark", DISPATCH_METHOD, {}, &ignored), S_OK);
    ASSERT_EQ(Call(sel, "GoToLine", DISPATCH_METHOD, {Long(2), Missing()}, &ignored), S_OK);
    ASSERT_EQ(Call(sel, "Text", DISPATCH_PROPERTYPUT, {Text(">")}, nullptr), S_OK);
    VARIANT line;
    ASSERT_EQ(Call(sel, "CurrentLine", DISPATCH_PROPERTYGET, {}, &line), S_OK);
    EXPECT_EQ(LongOf(line), 2);
    VARIANT found;
    ASSERT_EQ(Call(sel, "NextBookmark", DISPATCH_METHOD, {}, &found), S_OK);
    EXPECT_EQ(found.vt, VT_BOOL);
    EXPECT_EQ(found.boolVal, VARIANT_TRUE);
    ASSERT_EQ(Call(sel, "CurrentLine", DISPATCH_PROPERTYGET, {}, &line), S_OK);
    EXPECT_EQ(LongOf(line), 3);
    ASSERT_EQ(Call(sel, "StartOfLine", DISPATCH_METHOD, {Missing(), Missing()}, &ignored), S_OK);
    ASSERT_EQ(Call(sel, "SelectLine", DISPATCH_METHOD, {}, &ignored), S_OK);
    VARIANT text;
    ASSERT_EQ(Call(sel, "Text", DISPATCH_PROPERTYGET, {}, &text), S_OK);
    EXPECT_EQ(Narrow(text.bstrVal), "three\r\n");
    VariantClear(&text);
    VARIANT saved;
    ASSERT_EQ(Call(document.pdispVal, "Saved", DISPATCH_PROPERTYGET, {}, &saved), S_OK);
    EXPECT_EQ(saved.boolVal, VARIANT_FALSE);
    VARIANT status;
    ASSERT_EQ(Call(document.pdispVal, "Save", DISPATCH_METHOD, {Missing(), Missing()}, &status), S_OK);
    EXPECT_EQ(LongOf(status), dsSaveSucceeded);
    EXPECT_EQ(kodrin::test::ReadFileBytes(File("late.cpp")), "one\n>two\nthree\n");

    VariantClear(&selection);
    VariantClear(&document);
}

TEST_F(Dispatch, ABadCallIsAFailingResult)
{
    IDispatch* application = static_cast<IApplication*>(m_application);
    CComBSTR wide("NoSuchMember");
    LPOLESTR names[1] = {wide};
    DISPID id = 0;
    EXPECT_EQ(application->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
    VARIANT result;
    // EnableModeless takes one argument; none is an error, not a crash.
    EXPECT_TRUE(FAILED(Call(application, "EnableModeless", DISPATCH_METHOD, {}, &result)));
    VARIANT documents;
    ASSERT_EQ(Call(application, "Documents", DISPATCH_PROPERTYGET, {}, &documents), S_OK);
    EXPECT_TRUE(FAILED(Call(documents.pdispVal, "Open", DISPATCH_METHOD, {Long(12)}, &result)));
    VariantClear(&documents);
}

} // namespace
