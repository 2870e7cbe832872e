// A document's bookmarks kept outside the editor: "BookMarks\<name>.bmk", an archive of one
// CDWordArray of line numbers. The add-in's BmkSave and BmkLoad and kodrin-lsp both read and
// write it here, so the files are the same byte for byte.
#pragma once

#include <afx.h>
#include <afxcoll.h>

// The folder, relative to the current directory.
extern const char BOOKMARK_DIRECTORY[];

// "BookMarks\" + name + ".bmk"; FALSE for a name that is not a plain file name and would leave
// that folder.
BOOL BookmarkFileName(const CString& documentName, CString& fileName);

// Creates the folder; an existing one is fine, and a failure shows when the file is written.
void CreateBookmarkDirectory();

// Writes the list beside the file and renames it over, so that a failed write leaves the old
// list. The temporary is always a new file, never one through a link planted in its place, and the
// folder must be a folder of its name, no link to elsewhere. FALSE with the reason, in a sentence,
// when the list could not be written.
BOOL WriteBookmarkFile(const CString& fileName, const CDWordArray& lines, CString& reason);

// Reads the list. FALSE when the file cannot be opened (nothing is read), and then `refusal` is
// empty, or when it is a pipe or a device, whose first read could wait for ever, and then
// `refusal` says so. A file that is not an archive of one CDWordArray throws CArchiveException
// before any line is read.
BOOL ReadBookmarkFile(const CString& fileName, CDWordArray& lines, CString& refusal);

// The file's full path, for a message.
CString BookmarkFilePath(const CString& fileName);
