// The names CppH and StdAfx open: the document's companion, its name with ".CPP" exchanged for
// ".H" or the other way round, and "stdafx.h".
#pragma once

#include <afx.h>

// The stem before the first ".CPP" (in any case) followed by ".H"; else the stem before the first
// ".H" followed by ".CPP". FALSE, and nothing set, for a name with neither.
BOOL CompanionFileName(const CString& documentName, CString& fileName);

extern const char STDAFX_FILE_NAME[];
