// How an accepted line becomes what the outline shows, for every holder of the outline alike.
#pragma once

#include <cstddef>

// An entry holds at most this much of its line (an include, the name found in it): no window shows
// more of one line, and a line of gigabytes then costs no more than a short one. The counts and the
// rules see the whole line.
enum { MAX_OUTLINE_TEXT = 4096 };

// Outline texts show a tab as three blanks.
const char OUTLINE_TAB[] = "   ";
enum { OUTLINE_TAB_WIDTH = 3 };

// The file name of an #include line: between the first and last double quote when the line has one,
// else between the first "<" and the last ">". False when a delimiter is missing or the name would be
// empty.
bool FindIncludeName(const char* text, size_t length, size_t& start, size_t& nameLength);
