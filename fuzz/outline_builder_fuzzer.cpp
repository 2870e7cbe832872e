// The outline builder on an arbitrary file, as the add-in reads the document from disk: the counts,
// the entries and the include names it finds must hang together, whatever the bytes.
#include "stdafx.h"

#include "outline/KeywordTable.h"
#include "outline/dialog/OutlineDialog.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string g_file;

template <class List> void CheckIncreasing(const List& lines, int total)
{
    int previous = 0;
    for (POSITION p = lines.GetHeadPosition(); p;) {
        int line = lines.GetNext(p);
        if (line <= previous || line > total)
            abort();
        previous = line;
    }
}

} // namespace

// The settings are read from a registry of the fuzzer's own, never the user's.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char dir[] = "/tmp/kodrin-fuzz-outline-builder-XXXXXX";
    if (!mkdtemp(dir))
        abort();
    setenv("KODRIN_REGISTRY_DIR", dir, 1);
    g_file = std::string(dir) + "/source.cpp";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int fd = open(g_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size))
        abort();
    close(fd);

    COutlineDialog dialog;
    if (!dialog.BuildOutline(g_file.c_str()))
        abort();
    const int total = dialog.m_nTotalLines;
    if (total < 1 || dialog.m_nProgramLines < 0 || dialog.m_nProgramLines > total)
        abort();
    if (dialog.m_outlineTexts.GetCount() != dialog.m_outlineLines.GetCount()
        || dialog.m_outlineColors.GetCount() != dialog.m_outlineLines.GetCount()
        || dialog.m_includeNames.GetCount() != dialog.m_includeLines.GetCount())
        abort();
    CheckIncreasing(dialog.m_outlineLines, total);
    CheckIncreasing(dialog.m_includeLines, total);
    for (POSITION p = dialog.m_outlineTexts.GetHeadPosition(); p;)
        if (dialog.m_outlineTexts.GetNext(p).Find('\t') >= 0)
            abort();
    for (POSITION p = dialog.m_outlineColors.GetHeadPosition(); p;)
        if (dialog.m_outlineColors.GetNext(p) == NO_MATCH_COLOR)
            abort();
    for (POSITION p = dialog.m_includeNames.GetHeadPosition(); p;)
        if (dialog.m_includeNames.GetNext(p).IsEmpty())
            abort();
    return 0;
}
