// Documents and the collection: opening by kind, finding, the properties the add-in reads, saving
// (atomically, keeping permissions, failing on read-only files) and closing.
#include "automation_fixture.h"

#include <sys/stat.h>

namespace {

using namespace automationtest;
using kodrin::test::ReadFileBytes;
using kodrin::test::WriteFileBytes;

std::string TinyBmp()
{
    std::string b = "BM";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b += char((v >> (8 * i)) & 0xFF);
    };
    put32(58), put32(0), put32(54), put32(40), put32(1), put32(1);
    b += '\1', b += '\0', b += '\x18', b += '\0';
    put32(0), put32(4), put32(0), put32(0), put32(0), put32(0);
    return b + std::string("\x10\x20\x30\0", 4);
}

std::string Property(IGenericDocument* document, HRESULT (STDMETHODCALLTYPE IGenericDocument::*get)(BSTR*))
{
    CComBSTR value;
    EXPECT_EQ((document->*get)(&value), S_OK);
    return Narrow(value);
}

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

using DocumentObjects = AutomationTest;

TEST_F(DocumentObjects, OpenShowsTheFileAndReportsItsProperties)
{
    Ptr<ITextDocument> document = OpenText("Main.cpp", "int main()\n{\n}\n");
    ASSERT_NE(document.p, nullptr);
    EXPECT_EQ(Property(document, &IGenericDocument::get_Type), "Text");
    EXPECT_EQ(Property(document, &IGenericDocument::get_Name), "Main.cpp");
    EXPECT_EQ(Property(document, &IGenericDocument::get_FullName), File("Main.cpp"));
    EXPECT_EQ(Property(document, &IGenericDocument::get_Path), m_dir.path());
    VARIANT_BOOL saved = VARIANT_FALSE;
    ASSERT_EQ(document->get_Saved(&saved), S_OK);
    EXPECT_EQ(saved, VARIANT_TRUE);
    EXPECT_EQ(m_studio.Active()->Name(), "Main.cpp");

    // As IGenericDocument and as ITextDocument it is one object, one pointer.
    CComQIPtr<IGenericDocument> generic(document.p);
    EXPECT_EQ(static_cast<void*>(generic.p), static_cast<void*>(document.p));
}

TEST_F(DocumentObjects, OpenTakesTheTypeAndReadOnlyArgumentsInEveryForm)
{
    WriteFileBytes(File("logo.bmp"), TinyBmp());
    WriteFileBytes(File("notes.txt"), "notes");
    struct Case {
        const char* file;
        VARIANT type;
        VARIANT readOnly;
        HRESULT result;
        const char* kind;
        VARIANT_BOOL isReadOnly;
    };
    VARIANT yes;
    VariantInit(&yes);
    yes.vt = VT_BOOL;
    yes.boolVal = VARIANT_TRUE;
    VARIANT empty;
    VariantInit(&empty);
    Case cases[] = {
        {"logo.bmp", Text("Auto"), Long(0), S_OK, "Image", VARIANT_FALSE},
        {"logo.bmp", Text("Text"), Missing(), S_OK, "Text", VARIANT_FALSE},
        {"notes.txt", Missing(), yes, S_OK, "Text", VARIANT_TRUE},
        {"notes.txt", empty, empty, S_OK, "Text", VARIANT_FALSE},
        {"notes.txt", Text("Spreadsheet"), Long(0), E_INVALIDARG, nullptr, VARIANT_FALSE},
        {"notes.txt", Text("Auto"), Text("not a flag"), DISP_E_TYPEMISMATCH, nullptr, VARIANT_FALSE},
        {"missing.txt", Text("Auto"), Long(0), E_FAIL, nullptr, VARIANT_FALSE},
        {"notes.txt", Text("Image"), Long(0), E_FAIL, nullptr, VARIANT_FALSE},
    };
    for (Case& c : cases) {
        m_studio.CloseAll(CStudio::CloseChoice::Discard);
        Ptr<IDispatch> opened;
        EXPECT_EQ(Documents()->Open(Wide(File(c.file)), c.type, c.readOnly, &opened), c.result) << c.file;
        VariantClear(&c.type);
        VariantClear(&c.readOnly);
        if (!c.kind) {
            EXPECT_EQ(opened.p, nullptr);
            continue;
        }
        CComQIPtr<IGenericDocument> document(opened.p);
        ASSERT_NE(document.p, nullptr);
        EXPECT_EQ(Property(document, &IGenericDocument::get_Type), c.kind) << c.file;
        VARIANT_BOOL readOnly = VARIANT_FALSE;
        document->get_ReadOnly(&readOnly);
        EXPECT_EQ(readOnly, c.isReadOnly) << c.file;
        // Only text documents answer ITextDocument.
        CComQIPtr<ITextDocument> text(opened.p);
        EXPECT_EQ(text.p != nullptr, std::string(c.kind) == "Text");
    }
}

TEST_F(DocumentObjects, TheCollectionCountsFindsAndAdds)
{
    Ptr<ITextDocument> a = OpenText("a.cpp", "a");
    Ptr<ITextDocument> b = OpenText("b.cpp", "b");
    Ptr<IDocuments> documents = Documents();
    LONG count = 0;
    ASSERT_EQ(documents->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);

    Ptr<IDispatch> found;
    VARIANT byName = Text("B.CPP");
    ASSERT_EQ(documents->Item(byName, &found), S_OK);
    VariantClear(&byName);
    EXPECT_TRUE(found.IsEqualObject(b));
    VARIANT byNumber = Long(1);
    ASSERT_EQ(documents->Item(byNumber, &found), S_OK);
    EXPECT_TRUE(found.IsEqualObject(a));
    for (LONG bad : {0, 3, -1}) {
        VARIANT outside = Long(bad);
        EXPECT_EQ(documents->Item(outside, &found), E_INVALIDARG) << bad;
    }

    Ptr<IDispatch> added;
    ASSERT_EQ(documents->Add(Wide("Text"), Missing(), &added), S_OK);
    CComQIPtr<ITextDocument> fresh(added.p);
    ASSERT_NE(fresh.p, nullptr);
    EXPECT_EQ(Property(fresh, &IGenericDocument::get_Name), "Text1");
    EXPECT_EQ(Property(fresh, &IGenericDocument::get_FullName), "");
    EXPECT_EQ(documents->Add(Wide("Image"), Missing(), &added), E_INVALIDARG);
    documents->get_Count(&count);
    EXPECT_EQ(count, 3);
}

TEST_F(DocumentObjects, SaveIsAtomicAndKeepsThePermissions)
{
    Ptr<ITextDocument> document = OpenText("kept.cpp", "one\ntwo\n");
    ASSERT_EQ(chmod(File("kept.cpp").c_str(), 0751), 0);
    Ptr<ITextSelection> selection = SelectionOf(document);
    selection->GoToLine(2, Missing());
    ASSERT_EQ(selection->put_Text(Wide("// ")), S_OK);
    VARIANT_BOOL saved = VARIANT_TRUE;
    document->get_Saved(&saved);
    EXPECT_EQ(saved, VARIANT_FALSE);

    // The file on disk is replaced, not written in place: a link made to the old one keeps it.
    ASSERT_EQ(link(File("kept.cpp").c_str(), File("old.cpp").c_str()), 0);
    LONG status = 0;
    ASSERT_EQ(document->Save(Missing(), Missing(), &status), S_OK);
    EXPECT_EQ(status, dsSaveSucceeded);
    EXPECT_EQ(ReadFileBytes(File("kept.cpp")), "one\n// two\n");
    EXPECT_EQ(ReadFileBytes(File("old.cpp")), "one\ntwo\n");
    EXPECT_EQ(ModeOf(File("kept.cpp")), 0751u);
    document->get_Saved(&saved);
    EXPECT_EQ(saved, VARIANT_TRUE);
}

TEST_F(DocumentObjects, SavingAReadOnlyFileFailsAndKeepsTheText)
{
    Ptr<ITextDocument> document = OpenText("locked.cpp", "locked\n");
    ASSERT_EQ(chmod(File("locked.cpp").c_str(), 0444), 0);
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    document->get_ReadOnly(&readOnly);
    EXPECT_EQ(readOnly, VARIANT_TRUE);
    Ptr<ITextSelection> selection = SelectionOf(document);
    ASSERT_EQ(selection->put_Text(Wide("still ")), S_OK); // the text may change all the same

    LONG status = 0;
    HRESULT hr = document->Save(Missing(), Missing(), &status);
    EXPECT_EQ(hr, E_ACCESSDENIED);
    EXPECT_EQ(ReadFileBytes(File("locked.cpp")), "locked\n");
    VARIANT_BOOL saved = VARIANT_TRUE;
    document->get_Saved(&saved);
    EXPECT_EQ(saved, VARIANT_FALSE);
    selection->SelectAll();
    CComBSTR text;
    selection->get_Text(&text);
    EXPECT_EQ(Narrow(text), "still locked\r\n");

    // Once the attribute is cleared, as the add-in does, the save goes through.
    ASSERT_EQ(chmod(File("locked.cpp").c_str(), 0644), 0);
    EXPECT_EQ(document->Save(Missing(), Missing(), &status), S_OK);
    EXPECT_EQ(ReadFileBytes(File("locked.cpp")), "still locked\n");
}

TEST_F(DocumentObjects, SaveUnderAnotherNameAndClose)
{
    Ptr<ITextDocument> document = OpenText("first.txt", "text");
    Ptr<ITextSelection> selection = SelectionOf(document);
    selection->put_Text(Wide(">"));
    VARIANT other = Text(File("second.txt").c_str());
    LONG status = 0;
    ASSERT_EQ(document->Save(other, Missing(), &status), S_OK);
    VariantClear(&other);
    EXPECT_EQ(ReadFileBytes(File("second.txt")), ">text");
    EXPECT_EQ(ReadFileBytes(File("first.txt")), "text");
    EXPECT_EQ(Property(document, &IGenericDocument::get_Name), "second.txt");

    // Closing with changes: the answer decides, and a closed document's object fails politely.
    selection->put_Text(Wide("!"));
    m_studio.SetSaveQuestion([](CDocument&) { return CStudio::SaveAnswer::Cancel; });
    ASSERT_EQ(document->Close(Missing(), &status), S_OK);
    EXPECT_EQ(status, dsSaveCanceled);
    VARIANT no = Long(dsSaveChangesNo);
    ASSERT_EQ(document->Close(no, &status), S_OK);
    EXPECT_EQ(status, dsSaveSucceeded);
    EXPECT_EQ(ReadFileBytes(File("second.txt")), ">text");
    EXPECT_TRUE(m_studio.Documents().empty());
    CComBSTR name;
    EXPECT_EQ(document->get_Name(&name), RPC_E_DISCONNECTED);
    EXPECT_EQ(selection->put_Text(Wide("late")), RPC_E_DISCONNECTED);
    VARIANT bad = Long(9);
    EXPECT_EQ(document->Close(bad, &status), RPC_E_DISCONNECTED);
}

TEST_F(DocumentObjects, ReadOnlyCanBeSetAndRefusesTheSave)
{
    Ptr<ITextDocument> document = OpenText("flag.txt", "x");
    ASSERT_EQ(document->put_ReadOnly(VARIANT_TRUE), S_OK);
    SelectionOf(document)->put_Text(Wide("y"));
    LONG status = 0;
    EXPECT_EQ(document->Save(Missing(), Missing(), &status), E_ACCESSDENIED);
    ASSERT_EQ(document->put_ReadOnly(VARIANT_FALSE), S_OK);
    EXPECT_EQ(document->Save(Missing(), Missing(), &status), S_OK);
    EXPECT_EQ(ReadFileBytes(File("flag.txt")), "yx");
}

TEST_F(DocumentObjects, ImagesAreDocumentsOfTheirOwnType)
{
    WriteFileBytes(File("icon.bmp"), TinyBmp());
    Ptr<IDispatch> opened;
    VARIANT type = Text("Auto");
    ASSERT_EQ(Documents()->Open(Wide(File("icon.bmp")), type, Long(0), &opened), S_OK);
    VariantClear(&type);
    Ptr<IDispatch> active;
    ASSERT_EQ(m_application->get_ActiveDocument(&active), S_OK);
    CComQIPtr<IGenericDocument> image(active.p);
    ASSERT_NE(image.p, nullptr);
    EXPECT_EQ(Property(image, &IGenericDocument::get_Type), "Image");
    VARIANT_BOOL saved = VARIANT_FALSE;
    image->get_Saved(&saved);
    EXPECT_EQ(saved, VARIANT_TRUE);
    LONG status = 0;
    EXPECT_EQ(image->Save(Missing(), Missing(), &status), S_OK);
    EXPECT_EQ(ReadFileBytes(File("icon.bmp")), TinyBmp());
}

} // namespace
