// The studio's model: opening files by kind, one window per file, the active document, closing
// with and without saving, nested EnableModeless, and the order of its events.
#include "studio/app/ImageDocument.h"
#include "studio/app/Studio.h"
#include "studio/app/StudioSettings.h"
#include "studio/app/TextDocument.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using kodrin::test::ReadFileBytes;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

// A 1 × 1 24-bit BMP.
std::string TinyBmp()
{
    std::string b = "BM";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b += char((v >> (8 * i)) & 0xFF);
    };
    put32(58), put32(0), put32(54);
    put32(40), put32(1), put32(1);
    b += '\1', b += '\0', b += '\x18', b += '\0';
    put32(0), put32(4), put32(0), put32(0), put32(0), put32(0);
    b += std::string("\x10\x20\x30\0", 4);
    return b;
}

class Recorder : public IStudioListener {
public:
    std::vector<std::string> events;

    void OnDocumentOpened(CDocument& d) override { events.push_back("open " + d.Name()); }
    void OnNewDocument(CDocument& d) override { events.push_back("new " + d.Name()); }
    void OnBeforeDocumentClose(CDocument& d) override { events.push_back("close " + d.Name()); }
    void OnDocumentSaved(CDocument& d) override { events.push_back("save " + d.Name()); }
    void OnWindowActivated(CDocument& d) override { events.push_back("activate " + d.Name()); }
    void OnWindowDeactivated(CDocument& d) override { events.push_back("deactivate " + d.Name()); }
    void OnModelessChanged(bool enabled) override { events.push_back(enabled ? "enabled" : "disabled"); }
};

class StudioModel : public ::testing::Test {
protected:
    void SetUp() override { m_studio.AddListener(&m_recorder); }
    std::shared_ptr<CDocument> Open(const std::string& path, CStudio::OpenAs as = CStudio::OpenAs::Auto)
    {
        std::string error;
        auto document = m_studio.Open(path, as, false, error);
        EXPECT_TRUE(document) << error;
        return document;
    }

    TempDir m_dir;
    CStudio m_studio;
    Recorder m_recorder;
};

TEST_F(StudioModel, AutoOpensPicturesAsImagesAndTheRestAsText)
{
    WriteFileBytes(m_dir.file("a.cpp"), "int a;\n");
    WriteFileBytes(m_dir.file("Logo.BMP"), TinyBmp());
    WriteFileBytes(m_dir.file("fake.ico"), "not an icon");
    EXPECT_STREQ(Open(m_dir.file("a.cpp"))->TypeName(), "Text");
    auto image = Open(m_dir.file("Logo.BMP"));
    ASSERT_EQ(image->GetKind(), CDocument::Kind::Image);
    EXPECT_STREQ(image->TypeName(), "Image");
    EXPECT_EQ(static_cast<CImageDocument&>(*image).Image().At(0, 0), 0xFF302010u);

    // An icon of one opaque pixel: header, one directory entry, then the image and its mask.
    std::string icon("\0\0\1\0\1\0"
                     "\1\1\0\0\1\0\x20\0"
                     "\x30\0\0\0\x16\0\0\0",
        22);
    for (uint32_t v : {40u, 1u, 2u, 0x200001u, 0u, 8u, 0u, 0u, 0u, 0u})
        for (int i = 0; i < 4; ++i)
            icon += char((v >> (8 * i)) & 0xFF);
    icon += std::string("\x10\x20\x30\xFF\0\0\0\0", 8);
    WriteFileBytes(m_dir.file("tiny.ico"), icon);
    auto ico = Open(m_dir.file("tiny.ico"));
    ASSERT_EQ(ico->GetKind(), CDocument::Kind::Image);
    EXPECT_STREQ(ico->TypeName(), "Image");
    EXPECT_EQ(static_cast<CImageDocument&>(*ico).Image().At(0, 0), 0xFF302010u);

    std::string error;
    EXPECT_FALSE(m_studio.Open(m_dir.file("fake.ico"), CStudio::OpenAs::Auto, false, error));
    EXPECT_NE(error.find("fake.ico"), std::string::npos);
    // Asked for as text, any file is text.
    EXPECT_EQ(Open(m_dir.file("fake.ico"), CStudio::OpenAs::Text)->GetKind(), CDocument::Kind::Text);
    EXPECT_FALSE(m_studio.Open(m_dir.file("missing.cpp"), CStudio::OpenAs::Auto, false, error));
    EXPECT_EQ(m_studio.Documents().size(), 4u);
}

TEST_F(StudioModel, AFileOpensOnceWhateverItsSpelling)
{
    WriteFileBytes(m_dir.file("Main.cpp"), "x");
    auto first = Open(m_dir.file("Main.cpp"));
    auto other = m_studio.NewText();
    // Upper case and backslashes, as an add-in may spell it; and through a link.
    std::string shouted = m_dir.path() + "\\MAIN.CPP";
    ASSERT_EQ(symlink(m_dir.file("Main.cpp").c_str(), m_dir.file("link.cpp").c_str()), 0);
    EXPECT_EQ(Open(shouted), first);
    EXPECT_EQ(m_studio.Active(), first.get());
    EXPECT_EQ(Open(m_dir.file("link.cpp")), first);
    EXPECT_EQ(first->Path(), m_dir.file("Main.cpp"));
    EXPECT_EQ(m_studio.Documents().size(), 2u);
}

TEST_F(StudioModel, EventsComeInTheOrderThingsHappen)
{
    WriteFileBytes(m_dir.file("a.cpp"), "a");
    auto a = Open(m_dir.file("a.cpp"));
    auto text = m_studio.NewText();
    text->ReplaceSelection("new text");
    ASSERT_FALSE(m_studio.Save(*text, m_dir.file("b.cpp")));
    m_studio.Activate(a.get());
    EXPECT_TRUE(m_studio.Close(*a, CStudio::CloseChoice::Ask));
    EXPECT_EQ(m_recorder.events,
        (std::vector<std::string> {"open a.cpp", "activate a.cpp", "new Text1", "deactivate a.cpp",
            "activate Text1", "save b.cpp", "deactivate b.cpp", "activate a.cpp", "close a.cpp",
            "deactivate a.cpp", "activate b.cpp"}));
    EXPECT_TRUE(a->IsClosed());
    EXPECT_EQ(m_studio.Active(), text.get());
    m_studio.Close(*text, CStudio::CloseChoice::Ask);
    EXPECT_EQ(m_studio.Active(), nullptr);
}

TEST_F(StudioModel, ClosingWithChangesAsksAndDoesWhatTheAnswerSays)
{
    struct Case {
        CStudio::SaveAnswer answer;
        bool closed;
        const char* onDisk;
    };
    const Case cases[] = {
        {CStudio::SaveAnswer::Yes, true, "changed old"},
        {CStudio::SaveAnswer::No, true, "old"},
        {CStudio::SaveAnswer::Cancel, false, "old"},
    };
    for (const Case& c : cases) {
        std::string path = m_dir.file("doc.txt");
        WriteFileBytes(path, "old");
        auto document = std::static_pointer_cast<CTextDocument>(Open(path));
        document->ReplaceSelection("changed ");
        int asked = 0;
        m_studio.SetSaveQuestion([&](CDocument& d) {
            ++asked;
            EXPECT_EQ(&d, document.get());
            return c.answer;
        });
        EXPECT_EQ(m_studio.Close(*document, CStudio::CloseChoice::Ask), c.closed);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(ReadFileBytes(path), c.onDisk);
        m_studio.Close(*document, CStudio::CloseChoice::Discard);
    }
    // Unchanged documents close without a question; without anyone to ask, nothing is lost.
    WriteFileBytes(m_dir.file("c.txt"), "c");
    auto unchanged = Open(m_dir.file("c.txt"));
    m_studio.SetSaveQuestion(nullptr);
    EXPECT_TRUE(m_studio.Close(*unchanged, CStudio::CloseChoice::Ask));
    auto changed = std::static_pointer_cast<CTextDocument>(Open(m_dir.file("c.txt")));
    changed->ReplaceSelection("x");
    EXPECT_FALSE(m_studio.Close(*changed, CStudio::CloseChoice::Ask));
    EXPECT_FALSE(m_studio.CloseAll(CStudio::CloseChoice::Ask));
    EXPECT_TRUE(m_studio.CloseAll(CStudio::CloseChoice::Discard));
    EXPECT_TRUE(m_studio.Documents().empty());
}

TEST_F(StudioModel, ASaveThatFailsKeepsTheDocumentOpen)
{
    std::string path = m_dir.file("locked.txt");
    WriteFileBytes(path, "locked");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    auto document = std::static_pointer_cast<CTextDocument>(Open(path));
    EXPECT_TRUE(document->IsReadOnly());
    document->ReplaceSelection("still ");
    EXPECT_TRUE(static_cast<bool>(m_studio.Save(*document)));
    EXPECT_FALSE(m_studio.Close(*document, CStudio::CloseChoice::Save));
    EXPECT_EQ(ReadFileBytes(path), "locked");
    EXPECT_EQ(document->Buffer().Save(), "still locked");
    EXPECT_EQ(std::count(m_recorder.events.begin(), m_recorder.events.end(), "save locked.txt"), 0);
}

TEST_F(StudioModel, ANewDocumentIsNamedWhenFirstSaved)
{
    auto document = m_studio.NewText();
    auto second = m_studio.NewText();
    EXPECT_EQ(second->Name(), "Text2");
    document->ReplaceSelection("x");
    EXPECT_EQ(m_studio.Save(*document).code, ECANCELED);
    m_studio.SetSaveAsQuestion([&](CDocument&) { return m_dir.file("named.txt"); });
    ASSERT_FALSE(m_studio.Save(*document));
    EXPECT_EQ(document->Name(), "named.txt");
    EXPECT_EQ(ReadFileBytes(m_dir.file("named.txt")), "x");
}

TEST_F(StudioModel, NextDocumentWrapsRoundBothWays)
{
    auto a = m_studio.NewText();
    auto b = m_studio.NewText();
    auto c = m_studio.NewText();
    m_studio.ActivateNext();
    EXPECT_EQ(m_studio.Active(), a.get());
    m_studio.ActivateNext(-1);
    EXPECT_EQ(m_studio.Active(), c.get());
    m_studio.ActivateNext(-1);
    EXPECT_EQ(m_studio.Active(), b.get());
}

TEST_F(StudioModel, EnableModelessNests)
{
    m_studio.EnableModeless(false);
    m_studio.EnableModeless(false);
    m_studio.EnableModeless(true);
    EXPECT_FALSE(m_studio.ModelessEnabled());
    m_studio.EnableModeless(true);
    m_studio.EnableModeless(true); // one too many changes nothing
    EXPECT_TRUE(m_studio.ModelessEnabled());
    EXPECT_EQ(m_recorder.events, (std::vector<std::string> {"disabled", "enabled"}));
}

TEST_F(StudioModel, ToolbarButtonsPersist)
{
    kodrin::test::ScopedRegistryDir registry;
    m_studio.AddToolbarButton("One");
    m_studio.AddToolbarButton("Two");
    m_studio.AddToolbarButton("One");
    CStudio later;
    later.LoadToolbarButtons();
    EXPECT_EQ(later.ToolbarButtons(), (std::vector<std::string> {"One", "Two"}));
}

TEST(StudioSettings, RemembersEnabledAndConnectedAddIns)
{
    kodrin::test::ScopedRegistryDir registry;
    EXPECT_TRUE(CStudioSettings::EnabledAddIns().empty());
    CStudioSettings::SetAddInEnabled("B.AddIn.1", true);
    CStudioSettings::SetAddInEnabled("A.AddIn.1", true);
    CStudioSettings::SetAddInEnabled("C.AddIn.1", false);
    EXPECT_EQ(CStudioSettings::EnabledAddIns(), (std::vector<std::string> {"A.AddIn.1", "B.AddIn.1"}));
    EXPECT_FALSE(CStudioSettings::HasConnectedBefore("A.AddIn.1"));
    CStudioSettings::SetConnectedBefore("A.AddIn.1");
    EXPECT_TRUE(CStudioSettings::HasConnectedBefore("A.AddIn.1"));
    EXPECT_FALSE(CStudioSettings::HasConnectedBefore("B.AddIn.1"));
    // A name that is no key name is not stored anywhere.
    CStudioSettings::SetAddInEnabled("bad\\name", true);
    EXPECT_EQ(CStudioSettings::EnabledAddIns().size(), 2u);
}

} // namespace

namespace {

class StatusRecorder : public IStudioListener {
public:
    std::vector<std::string> messages;
    void OnStatusMessage(const std::string& message) override { messages.push_back(message); }
};

std::string Numbered(int count, const char* prefix)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += std::string(prefix) + std::to_string(i) + "\n";
    return text;
}

TEST_F(StudioModel, AFileChangedElsewhereIsReadAgainOrAskedAbout)
{
    StatusRecorder status;
    m_studio.AddListener(&status);
    int asked = 0;
    bool answer = false;
    m_studio.SetReloadQuestion([&](CDocument&) {
        ++asked;
        return answer;
    });
    const std::string path = m_dir.file("outside.cpp");
    WriteFileBytes(path, Numbered(10, "line "));
    auto document = std::static_pointer_cast<CTextDocument>(Open(path));
    document->SetCaret({7, 3});
    document->SetBookmark(2);
    document->SetBookmark(9);
    m_studio.CheckFilesOnDisk();
    EXPECT_EQ(document->Buffer().Save(), Numbered(10, "line ")) << "unchanged on disk: nothing happens";

    // Unmodified: read again at once; the caret keeps its line, bookmarks stay where lines are.
    WriteFileBytes(path, Numbered(8, "new "));
    m_studio.CheckFilesOnDisk();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(document->Buffer().Save(), Numbered(8, "new "));
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->Caret(), (TextPosition {7, 0}));
    EXPECT_EQ(document->Buffer().Bookmarks(), std::vector<int> {2})
        << "line 10 is gone, its bookmark with it";
    EXPECT_EQ(status.messages.back(), "outside.cpp was changed on disk and has been read again");
    EXPECT_FALSE(document->CanUndo());

    // Modified: asked; No keeps the changes, and the same change is not asked about again.
    document->SetCaret({0, 0});
    document->ReplaceSelection("mine ");
    WriteFileBytes(path, Numbered(3, "theirs "));
    m_studio.CheckFilesOnDisk();
    m_studio.CheckFilesOnDisk();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->Buffer().Line(0), "mine new 1");
    // Yes, the next time, reads the file and the changes go.
    WriteFileBytes(path, Numbered(4, "theirs "));
    answer = true;
    m_studio.CheckFilesOnDisk();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(document->Buffer().Save(), Numbered(4, "theirs "));
    EXPECT_FALSE(document->IsModified());
    m_studio.RemoveListener(&status);
}

TEST_F(StudioModel, AFileDeletedElsewhereIsMarkedAndSavingWritesItAgain)
{
    StatusRecorder status;
    m_studio.AddListener(&status);
    const std::string path = m_dir.file("gone.txt");
    WriteFileBytes(path, "kept in memory\n");
    auto document = std::static_pointer_cast<CTextDocument>(Open(path));
    EXPECT_FALSE(document->MissingOnDisk());
    ASSERT_EQ(unlink(path.c_str()), 0);
    m_studio.CheckFilesOnDisk();
    EXPECT_TRUE(document->MissingOnDisk());
    EXPECT_EQ(document->Buffer().Save(), "kept in memory\n") << "the text stays";
    EXPECT_EQ(status.messages.back(), "gone.txt has been deleted on disk; saving writes it again");
    m_studio.CheckFilesOnDisk();
    EXPECT_EQ(status.messages.size(), 1u) << "said once";
    ASSERT_FALSE(m_studio.Save(*document));
    EXPECT_EQ(ReadFileBytes(path), "kept in memory\n");
    EXPECT_FALSE(document->MissingOnDisk());
    // Its own save is no change from elsewhere.
    m_studio.CheckFilesOnDisk();
    EXPECT_EQ(status.messages.size(), 1u);
    m_studio.RemoveListener(&status);
}

} // namespace
