// Resource and control ids of the studio.
#pragma once

// Bitmaps
#define IDB_STUDIO_TOOLBAR 101  // New, Open and Save, 16 × 16 each

// Dialogs
#define IDD_OPEN 200
#define IDD_GOTO_LINE 201

// Controls of the open and save dialogs
#define IDC_FILE_NAME 1152   // the file name field
#define IDC_FILE_LIST 1120   // the files and folders of the folder shown
#define IDC_FOLDER 1088      // the folder shown
// Controls of the go-to-line dialog
#define IDC_LINE_NUMBER 1200
#define IDC_LINE_RANGE 1201

// Windows of the main frame
#define IDC_TOOLBAR 2200
#define IDC_TABS 2100
#define IDC_VIEW 2300
#define IDC_STATUS_BAR 2000
#define IDC_STATUS_MESSAGE 2001
#define IDC_STATUS_POSITION 2002
#define IDC_STATUS_MODIFIED 2003
#define IDC_STATUS_READONLY 2004

// Commands
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_CLOSE 0xE102
#define ID_FILE_SAVE 0xE103
#define ID_APP_EXIT 0xE141
#define ID_EDIT_UNDO 0xE12B
#define ID_EDIT_REDO 0xE12C
#define ID_NEXT_DOCUMENT 0xE200
#define ID_PREVIOUS_DOCUMENT 0xE201
#define ID_GOTO_LINE 0xE202
#define ID_TOGGLE_BOOKMARK 0xE203
#define ID_NEXT_BOOKMARK 0xE204
#define ID_PREVIOUS_BOOKMARK 0xE205
// Toolbar buttons of add-in commands: the first id, plus the button's place among them.
#define ID_ADDIN_COMMAND_FIRST 0xE400
#define ID_ADDIN_COMMAND_LAST 0xE4FF
