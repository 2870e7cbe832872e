// The IDE's object model as the add-in sees it: the interfaces declared once from the IDE's type
// libraries, and smart pointers on them.
#pragma once

#include <comdef.h>

#include "devdbg.h"
#include "devshl.h"

_COM_SMARTPTR_TYPEDEF(IApplication, __uuidof(IApplication));
_COM_SMARTPTR_TYPEDEF(IDocuments, __uuidof(IDocuments));
_COM_SMARTPTR_TYPEDEF(IGenericDocument, __uuidof(IGenericDocument));
_COM_SMARTPTR_TYPEDEF(ITextDocument, __uuidof(ITextDocument));
_COM_SMARTPTR_TYPEDEF(ITextSelection, __uuidof(ITextSelection));
_COM_SMARTPTR_TYPEDEF(IDebugger, __uuidof(IDebugger));
