// The headers every source file of the add-in uses, as one precompiled set.
#pragma once

#include <afxwin.h>
#include <afxext.h>
#include <afxdisp.h>
#include <afxdlgs.h>
#include <afxtempl.h>

#include <atlbase.h>
// The module record: one per process, filled by CAddInApp::InitInstance.
extern CComModule _Module;
#include <atlcom.h>

#include <comdef.h>
