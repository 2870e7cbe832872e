// The test program's own resources, for the calls that take a null module.
#include "kodrin_resources.h"

namespace {

const char16_t kStrings16To31[] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, u'P', u'r', u'o', u'g', u'r', u'a', u'm', // id 31
};
const BYTE kIcon[] = {0, 0, 1, 0};

const KodrinResourceEntry kEntries[] = {
    {nullptr, 6, nullptr, 2, 0x0409, reinterpret_cast<const BYTE*>(kStrings16To31), sizeof kStrings16To31},
    {nullptr, 14, nullptr, 132, 0x0409, kIcon, sizeof kIcon},
};

const KodrinResourceTable kTable = {KODRIN_RESOURCE_TABLE_MAGIC, 2, kEntries};

struct Registrar {
    Registrar() { KodrinRegisterResources(&kTable, &kTable); }
    ~Registrar() { KodrinUnregisterResources(&kTable); }
} g_registrar;

} // namespace
