#include "mfctest_probe.h"

#include <map>
#include <string>

namespace {

std::map<std::string, MfcTestAppRecord>& Records()
{
    static std::map<std::string, MfcTestAppRecord> records;
    return records;
}

} // namespace

extern "C" MfcTestAppRecord* MfcTestRecord(const char* module)
{
    return &Records()[module];
}

extern "C" void MfcTestResetRecords()
{
    Records().clear();
}
