// The keyword table stored in the registry, as the options sheet stores it, for the tests that
// check kodrin-outline follows it.
#pragma once

#include "outline/KeywordTable.h"

// Stores `table` with `row` switched off as the "Colors" value of the add-in's settings key;
// call it within ASSERT_NO_FATAL_FAILURE.
void StoreRulesWithout(const KeywordEntry (&table)[KEYWORD_COUNT], KeywordRow row);
