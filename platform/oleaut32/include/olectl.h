// OLE controls' header: here only what a self-registering server includes, the connection points and
// OLE Automation. The SELFREG_E_ and CONNECT_E_ codes are in winerror.h.
#pragma once

#include "ocidl.h"
#include "oleauto.h"
