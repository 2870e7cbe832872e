// The line classifier on arbitrary bytes: the first bytes choose a keyword table (as a "Colors"
// value of any content would), the rest is a file. Both scan paths must agree with the plain rules;
// any difference stops the fuzzer.
#include "outline/LineClassifier.h"
#include "outline/tests/reference_classifier.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Check(const KeywordEntry* table, const std::string& text, bool vectorized)
{
    CLineClassifier classifier(table);
    classifier.Scanner().SetVectorized(vectorized);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + CLineScanner::PADDING, 0);
    size_t used = classifier.Scanner().ScanLines(
        buffer.data(), text.size(), true, [&](const char* line, size_t length, const LineFacts& facts) {
            std::string copy(line, length);
            bool isInclude = false;
            bool expectedInclude = false;
            COLORREF color = classifier.Classify(line, length, facts, isInclude);
            if (color != ReferenceClassify(copy, expectedInclude, table))
                abort();
            if (color != NO_MATCH_COLOR && isInclude != expectedInclude)
                abort();
            if (classifier.IsCommentLine(line, length, facts) != ReferenceIsCommentLine(copy))
                abort();
            if (classifier.OpensBlockAtStart(facts) != (copy.compare(0, 2, "/*") == 0))
                abort();
            if (classifier.ContainsBlockClose(facts) != (copy.find("*/") != std::string::npos))
                abort();
        });
    if (used != text.size())
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KeywordEntry table[KEYWORD_COUNT];
    memcpy(table, g_defaultKeywordTable, sizeof(table));
    // A first byte of 0xFF says a stored table image follows, as long as the input has one.
    if (size > 0 && data[0] == 0xFF) {
        size_t image = std::min(size - 1, sizeof(table));
        memcpy(table, data + 1, image);
        data += 1 + image;
        size -= 1 + image;
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    Check(table, text, false);
    if (CLineScanner::VectorSupported())
        Check(table, text, true);
    return 0;
}
