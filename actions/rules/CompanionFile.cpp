#include "CompanionFile.h"

const char STDAFX_FILE_NAME[] = "stdafx.h";

BOOL CompanionFileName(const CString& documentName, CString& fileName)
{
    CString upper = documentName;
    upper.MakeUpper();
    int cpp = upper.Find(".CPP");
    int header = upper.Find(".H");
    if (cpp >= 0)
        fileName = documentName.Left(cpp) + ".H";
    else if (header >= 0)
        fileName = documentName.Left(header) + ".CPP";
    else
        return FALSE;
    return TRUE;
}
