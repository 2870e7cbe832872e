// The test program's own string table, for LoadString on the executable.
#include "kodrin_resources.h"

namespace {

// String block 2 holds ids 16 to 31; only 31 is set.
// clang-format off
const char16_t kStrings16To31[] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    14, u'V', u'a', u'l', u'u', u'e', u' ', u'%', u'd', u' ', u'o', u'f', u' ', u'%', u's',
};
// clang-format on

const KodrinResourceEntry kEntries[] = {
    {nullptr, 6, nullptr, 2, 0x0409, reinterpret_cast<const BYTE*>(kStrings16To31), sizeof kStrings16To31},
};

const KodrinResourceTable kTable = {KODRIN_RESOURCE_TABLE_MAGIC, 1, kEntries};

struct Registrar {
    Registrar() { KodrinRegisterResources(&kTable, &kTable); }
    ~Registrar() { KodrinUnregisterResources(&kTable); }
} g_registrar;

} // namespace
