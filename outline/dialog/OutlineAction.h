// What the outline dialog ends with: the action the user chose.
#pragma once

enum OutlineAction {
    OA_NONE = 0, // nothing (the dialog was ended with Enter)
    OA_SAVE_BOOKMARKS = 1, // BmkSave
    OA_LOAD_BOOKMARKS = 2, // BmkLoad
    OA_INSERT_COMMENT = 3, // Comment: a header above every function definition
    OA_INSERT_REVISION = 4, // Revision: a dated entry at the top of the file
    OA_GOTO_LINE = 5, // an outline line: m_nLine, m_strSelectedText
    OA_OPEN_FILE = 6, // an include, the companion file or stdafx.h: m_strFileName
};
