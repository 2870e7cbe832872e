// kodrin-lsp on arbitrary input. The first byte chooses:
//  - even: the bytes are the client's side of a session, given to the server as its input; it
//    must end, whatever they hold, with nothing but errors in its answers;
//  - odd: the bytes are a document and edits of it; after every edit the document's line index
//    and its outline, updated part by part, must be those of its text indexed and built afresh.
#include "DocumentOutline.h"
#include "LanguageServer.h"
#include "SourceDocument.h"

#include "outline/KeywordTable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <ftw.h>
#include <sys/mman.h>
#include <unistd.h>

std::string g_folder;

namespace {

void Session(const uint8_t* data, size_t size)
{
    int input = memfd_create("lsp-input", 0);
    if (input < 0)
        return;
    if (write(input, data, size) != static_cast<ssize_t>(size)) {
        close(input);
        return;
    }
    lseek(input, 0, SEEK_SET);
    int output = open("/dev/null", O_WRONLY);
    // The session runs in the run's folder; libFuzzer's own paths are relative to where it began.
    int here = open(".", O_RDONLY | O_DIRECTORY);
    if (here < 0 || chdir(g_folder.c_str()) != 0)
        abort();
    {
        // Room for the large sessions' documents of megabytes.
        CLanguageServer server(input, output, 1 << 24);
        server.Run();
    }
    if (fchdir(here) != 0)
        abort();
    close(here);
    close(output);
    close(input);
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool More() const { return at < size; }
    uint32_t Number(uint32_t bound)
    {
        uint32_t value = 0;
        for (int i = 0; i < 3 && at < size; ++i)
            value = value * 256 + data[at++];
        return bound ? value % bound : 0;
    }
    std::string Text(size_t length)
    {
        length = std::min(length, size - at);
        std::string text(reinterpret_cast<const char*>(data + at), length);
        at += length;
        return text;
    }
};

void Check(const CSourceDocument& document, const CDocumentOutline& outline, const COutlineRules& rules)
{
    CSourceDocument fresh("file:///f.c", document.Text(), 1, PositionEncoding::Utf16);
    if (fresh.LineCount() != document.LineCount())
        abort();
    for (uint32_t line = 0; line < fresh.LineCount(); ++line) {
        if (fresh.LineStart(line) != document.LineStart(line))
            abort();
    }
    CDocumentOutline whole;
    whole.Build(fresh, rules);
    if (whole.TotalLines() != outline.TotalLines() || whole.ProgramLines() != outline.ProgramLines())
        abort();
    std::vector<COutlineLine> a, b;
    whole.ForEach([&](const COutlineLine& line) { a.push_back(line); });
    outline.ForEach([&](const COutlineLine& line) { b.push_back(line); });
    if (a.size() != b.size())
        abort();
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].line != b[i].line || a[i].color != b[i].color || a[i].row != b[i].row
            || a[i].isInclude != b[i].isInclude)
            abort();
    }
}

void Edits(const uint8_t* data, size_t size)
{
    Reader reader {data, size};
    COutlineRules rules;
    memcpy(rules.table, g_defaultKeywordTable, sizeof(rules.table));
    for (int row = 0; row < KEYWORD_COUNT; ++row)
        rules.keywords[row] = std::string(rules.table[row].keyword, KeywordLength(rules.table[row]));
    // The text is repeated so that it spans several parts of the outline.
    std::string seed = reader.Text(reader.Number(4096));
    std::string text;
    uint32_t copies = reader.Number(40) + 1;
    for (uint32_t i = 0; i < copies; ++i)
        text += seed;
    CSourceDocument document(
        "file:///f.c", text, 1, reader.Number(2) ? PositionEncoding::Utf8 : PositionEncoding::Utf16);
    CDocumentOutline outline;
    outline.Build(document, rules);
    Check(document, outline, rules);
    for (int edits = 0; edits < 16 && reader.More(); ++edits) {
        CTextPosition start {reader.Number(document.LineCount() + 2), reader.Number(200)};
        CTextPosition end {start.line + reader.Number(4), reader.Number(200)};
        size_t begin = document.Offset(start);
        size_t finish = std::max(begin, document.Offset(end));
        std::string insert = reader.Text(reader.Number(64));
        document.Replace(begin, finish, insert);
        outline.Update(document, rules, begin, finish, insert.size());
        Check(document, outline, rules);
    }
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}

void RemoveRunFolder()
{
    nftw(g_folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

// A registry and a folder of the run's own: sessions may save bookmarks. It goes when the run ends
// (a run that crashes leaves it, beside its artifact).
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/tmp/kodrin-lsp-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        abort();
    g_folder = folder;
    atexit(RemoveRunFolder);
    setenv("KODRIN_REGISTRY_DIR", (g_folder + "/registry").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0)
        Session(data + 1, size - 1);
    else
        Edits(data + 1, size - 1);
    return 0;
}
