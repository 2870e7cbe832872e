// The precompiled header of the sample program.
#pragma once

#include <windows.h>
#include <afxwin.h>
