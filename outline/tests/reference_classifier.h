// The line rules read plainly, one substring search per question: what the fast classifier is
// checked against.
#pragma once

#include "outline/KeywordTable.h"

#include <string>

COLORREF ReferenceClassify(const std::string& line, bool& isInclude, const KeywordEntry* table);
bool ReferenceIsCommentLine(const std::string& line);
