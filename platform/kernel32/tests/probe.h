// Records the DllMain calls of the test modules, kept outside them so that the record outlives
// a module that has been unloaded.
#pragma once

#include "winbase.h"

extern "C" {
void K32ProbeRecord(const char* module, DWORD reason, HINSTANCE instance);
int K32ProbeCount(const char* module, DWORD reason);
HINSTANCE K32ProbeInstance(const char* module);
void K32ProbeReset();
}
