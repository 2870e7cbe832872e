// The studio's two small dialogs: choosing a file to open or a name to save under, and going to a
// line.
#pragma once

#include <windows.h>

#include <string>

// Runs the open dialog (or, with `save`, the save dialog) over `folder`. The chosen file's path,
// or empty when the user cancelled.
std::string ChooseFile(HWND owner, bool save, const std::string& folder, const std::string& name);

// Runs the go-to-line dialog for a document of `lines` lines. The chosen line from 1, or 0 when
// the user cancelled.
int ChooseLine(HWND owner, int lines, int current);
