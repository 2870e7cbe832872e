// The add-in's persistent settings: the keyword table, the two text templates and the outline
// dialog's last window rectangle, all under one registry key of the current user. Every access
// opens the key, reads or writes, and closes it again; failures fall back silently.
#pragma once

#include <afx.h>

#include "SettingsKey.h"

// The function header comment and the revision log entry that the editor actions insert.
extern CString CommentTemplate;
extern CString RevisionTemplate;

// The default texts (99 and 188 bytes, CR LF line ends).
CString DefaultCommentTemplate();
CString DefaultRevisionTemplate();

// Resets both templates to their defaults, then overlays the keyword table and the templates with
// what the key holds. The key is opened for reading only, so settings the user may not write are
// still read, and a missing key is not made.
void LoadSettings();

// The outline dialog's saved window rectangle; all zero when none is saved.
RECT LoadWindowPos();
void SaveWindowPos(RECT rect);
