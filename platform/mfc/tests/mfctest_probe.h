// What the test modules' applications saw, kept outside the modules so that the record outlives a
// module that refused to load.
#pragma once

#include <windef.h>

struct MfcTestAppRecord {
    int initCalls;
    int exitCalls;
    BOOL initInOwnState; // the module's own state was current, and the application's
    BOOL exitInOwnState;
    HINSTANCE instance; // m_hInstance
    HINSTANCE currentInstance;
    HINSTANCE resourceHandle;
    char appName[64];
    char loadedString[64]; // CString::LoadString(1) during InitInstance
};

extern "C" {
// The record of the module of that name, made empty on first use.
MfcTestAppRecord* MfcTestRecord(const char* module);
void MfcTestResetRecords();
}
