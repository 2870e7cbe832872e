// When memory runs short the studio refuses what does not fit and keeps everything else: an open
// is refused with a message and leaves the other documents, and an edit, an undo or a save that
// cannot have its memory changes nothing. Each case runs in a child process whose address space is
// limited; the sanitizer's shadow memory fits under no such limit, so these run in the other builds.
#include "studio/app/Studio.h"
#include "studio/app/TextDocument.h"

#include "kodrin_test.h"
#include "kodrin_test_memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <new>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

#if !defined(__SANITIZE_ADDRESS__)

using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

// The exit status of body in a child that may map only `room` more bytes than it has when the
// limit is set (`prepare` runs before, unlimited).
int WithLittleRoom(size_t room, const std::function<void()>& prepare, const std::function<int()>& body)
{
    fflush(nullptr);
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        prepare();
        if (!kodrin::test::LimitAddressSpace(room))
            _exit(100);
        try {
            _exit(body());
        } catch (const std::bad_alloc&) {
            _exit(101); // memory ran short where the studio should have refused
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether the document's lines are the lines of `text`, compared one by one: under the limit there
// is no room for a copy of the whole.
bool Holds(const CTextDocument& document, const std::string& text)
{
    const CTextBuffer& buffer = document.Buffer();
    size_t at = 0;
    for (int line = 0; line < buffer.LineCount(); ++line) {
        size_t end = text.find('\n', at);
        size_t stop = end == std::string::npos ? text.size() : end;
        size_t length = stop > at && text[stop - 1] == '\r' ? stop - 1 - at : stop - at;
        if (text.compare(at, length, buffer.Line(line)) != 0)
            return false;
        if (end == std::string::npos)
            return line + 1 == buffer.LineCount();
        at = end + 1;
    }
    return false;
}

off_t SizeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

std::string Lines(const char* word, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += word + std::to_string(i) + "\n";
    return text;
}

// A file of line feeds costs the studio tens of bytes a byte: it is refused, with the reason, and
// the document already open stays open and editable.
TEST(MemoryShort, AnOpenThatDoesNotFitIsRefusedAndTheOthersStay)
{
    TempDir dir;
    WriteFileBytes(dir.file("small.cpp"), "int a;\n");
    WriteFileBytes(dir.file("feeds.txt"), std::string(16 << 20, '\n'));
    CStudio studio;
    std::string error;
    int status = WithLittleRoom(
        128u << 20, [&] { studio.Open(dir.file("small.cpp"), CStudio::OpenAs::Text, false, error); },
        [&] {
            if (studio.Documents().size() != 1)
                return 1;
            if (studio.Open(dir.file("feeds.txt"), CStudio::OpenAs::Text, false, error))
                return 2;
            if (error != "Cannot open " + dir.file("feeds.txt") + ": there is not enough memory for it")
                return 3;
            if (studio.Documents().size() != 1 || studio.Active() != studio.Documents()[0].get())
                return 4;
            auto& small = static_cast<CTextDocument&>(*studio.Documents()[0]);
            small.ReplaceSelection("// kept\n");
            return small.Buffer().Save() == "// kept\nint a;\n" ? 0 : 5;
        });
    EXPECT_EQ(status, 0) << "the open was not refused as it should be";
}

// Each edit that memory refuses leaves the document, its history and its file as they were, and
// the next edit that fits goes through.
TEST(MemoryShort, AnEditAnUndoOrASaveThatDoesNotFitChangesNothing)
{
    TempDir dir;
    const std::string path = dir.file("doc.cpp");
    const std::string original = Lines("int value", 1600000); // about 26 MB
    WriteFileBytes(path, original);
    struct Case {
        const char* what;
        std::function<void(CTextDocument&, std::string&)> prepare;
        std::function<bool(CTextDocument&, const std::string&)> refused;
    };
    const Case cases[] = {
        {"a large paste", [](CTextDocument&, std::string& paste) { paste = Lines("pasted", 4000000); },
            [](CTextDocument& d, const std::string& paste) {
                try {
                    d.ReplaceSelection(paste);
                } catch (const std::bad_alloc&) {
                    return !d.CanUndo() && !d.IsModified();
                }
                return false;
            }},
        {"deleting it all", [](CTextDocument& d, std::string&) { d.SelectAll(); },
            [](CTextDocument& d, const std::string&) {
                try {
                    d.ReplaceSelection("");
                } catch (const std::bad_alloc&) {
                    return !d.CanUndo() && d.HasSelection();
                }
                return false;
            }},
        {"undoing a deletion of it all",
            [](CTextDocument& d, std::string&) {
                d.SelectAll();
                d.ReplaceSelection("");
                d.ReplaceSelection("x");
                d.Undo();
            },
            [](CTextDocument& d, const std::string&) {
                try {
                    d.Undo();
                } catch (const std::bad_alloc&) {
                    return d.CanUndo() && d.LineCount() == 1 && d.Buffer().Line(0).empty();
                }
                return false;
            }},
        {"saving it", [](CTextDocument& d, std::string&) { d.ReplaceSelection("// changed\n"); },
            [&](CTextDocument& d, const std::string&) {
                studio::FileError error = d.Save();
                return error.code == ENOMEM
                    && error.message == "Cannot save " + path + ": there is not enough memory for it"
                    && d.IsModified() && SizeOf(path) == static_cast<off_t>(original.size());
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTextDocument document(path, original);
        std::string paste;
        std::string before;
        int status = WithLittleRoom(
            4u << 20,
            [&] {
                c.prepare(document, paste);
                before = document.Buffer().Save();
            },
            [&] {
                if (!c.refused(document, paste))
                    return 1;
                if (!Holds(document, before))
                    return 2;
                document.SetCaret({0, 0});
                document.ReplaceSelection("y");
                return document.Buffer().Line(0).front() == 'y' ? 0 : 3;
            });
        EXPECT_EQ(status, 0);
    }
}

#endif

} // namespace
