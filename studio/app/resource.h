// Resource and control ids of the studio.
#pragma once

// Bitmaps
#define IDB_STUDIO_TOOLBAR 101 // New, Open and Save, 16 × 16 each

// The main window's menu bar and its accelerators
#define IDR_MAINFRAME 128
// The places of the bar's pop-ups
#define MENU_FILE 0
#define MENU_EDIT 1
#define MENU_VIEW 2
#define MENU_TOOLS 3
#define MENU_WINDOW 4
#define MENU_HELP 5

// Dialogs
#define IDD_OPEN 200
#define IDD_GOTO_LINE 201
#define IDD_ADDINS 202

// Controls of the open and save dialogs
#define IDC_FILE_NAME 1152 // the file name field
#define IDC_FILE_LIST 1120 // the files and folders of the folder shown
#define IDC_FOLDER 1088 // the folder shown
// Controls of the go-to-line dialog
#define IDC_LINE_NUMBER 1200
#define IDC_LINE_RANGE 1201
// Controls of the add-ins dialog: what could not be done, and a check box per add-in from the first id
#define IDC_ADDIN_STATUS 1300
#define IDC_ADDIN_FIRST 1301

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
#define ID_FILE_SAVE_AS 0xE104
#define ID_FILE_MRU_FIRST 0xE110 // the recent files, up to eight
#define ID_FILE_MRU_LAST 0xE117
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_CUT 0xE123
#define ID_EDIT_FIND 0xE124
#define ID_EDIT_PASTE 0xE125
#define ID_EDIT_REPEAT 0xE128 // Find Next
#define ID_EDIT_REPLACE 0xE129
#define ID_EDIT_SELECT_ALL 0xE12A
#define ID_APP_ABOUT 0xE140
#define ID_VIEW_TOOLBAR 0xE800
#define ID_VIEW_STATUS_BAR 0xE801
#define ID_EDIT_FIND_PREVIOUS 0xE206
#define ID_CLEAR_BOOKMARKS 0xE207
#define ID_VIEW_LINE_NUMBERS 0xE208
#define ID_TOOLS_CUSTOMIZE 0xE209
// Toolbar buttons of add-in commands: the first id, plus the button's place among them.
#define ID_ADDIN_COMMAND_FIRST 0xE400
#define ID_ADDIN_COMMAND_LAST 0xE4FF
// The Tools menu's add-in commands, in the order the add-ins added them.
#define ID_TOOLS_COMMAND_FIRST 0xE500
#define ID_TOOLS_COMMAND_LAST 0xE5FF
// The Window menu's documents, in the order of the tabs.
#define ID_WINDOW_DOCUMENT_FIRST 0xE600
#define ID_WINDOW_DOCUMENT_LAST 0xE6FF
