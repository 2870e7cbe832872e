// The umbrella header of COM and OLE Automation.
#pragma once

#include "windows.h"
#include "objbase.h"
#include "oleauto.h"
