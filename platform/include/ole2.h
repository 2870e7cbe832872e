// The umbrella header of COM and OLE Automation: link ole32 and oleaut32. It leaves out windows.h,
// whose windowing modules COM does not need.
#pragma once

#include "objbase.h"
#include "oleauto.h"
