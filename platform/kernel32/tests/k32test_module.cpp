// A module that attaches, exports a function and carries a hand-written resource table.
#include "kodrin_resources.h"
#include "probe.h"

extern "C" WINEXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    K32ProbeRecord("module", reason, instance);
    return TRUE;
}

extern "C" WINEXPORT int K32TestModuleAnswer()
{
    return 42;
}

namespace {

// String block 1 holds ids 0-15: each string is its length in UTF-16 units, then the units.
const char16_t kStrings0To15[] = {
    0, // 0
    6, u'K', u'o', u'd', u'r', u'i', u'n', // 1
    7, u'C', u'a', u'f', u'\u00E9', u' ', u'\u20AC', u'5', // 2
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 3-14
    4, u'L', u'a', u's', u't', // 15
};

// String block 7 holds ids 96-111; id 102 is the seventh string, in two languages.
const char16_t kStrings96To111German[] = {
    0,
    0,
    0,
    0,
    0,
    0,
    6,
    u'D',
    u'e',
    u'u',
    u't',
    u'c',
    u'h',
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
};
const char16_t kStrings96To111Neutral[] = {
    0,
    0,
    0,
    0,
    0,
    0,
    7,
    u'N',
    u'e',
    u'u',
    u't',
    u'r',
    u'a',
    u'l',
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
};

const BYTE kTypeLib[] = {'M', 'S', 'F', 'T', 2, 0, 1, 0};
const BYTE kConfig[] = {'a', 'b', 'c'};
const BYTE kBitmapUs[] = {'B', 'M', 'u', 's'};
const BYTE kBitmapGerman[] = {'B', 'M', 'd', 'e'};
const BYTE kGerman[] = {'d', 'e'};
const BYTE kFrench[] = {'f', 'r'};

template <typename T, size_t N> constexpr DWORD SizeOf(const T (&)[N])
{
    return static_cast<DWORD>(sizeof(T) * N);
}

template <typename T> const BYTE* Bytes(const T* data)
{
    return reinterpret_cast<const BYTE*>(data);
}

const KodrinResourceEntry kEntries[] = {
    {nullptr, 6, nullptr, 1, 0x0409, Bytes(kStrings0To15), SizeOf(kStrings0To15)},
    {nullptr, 6, nullptr, 7, 0x0407, Bytes(kStrings96To111German), SizeOf(kStrings96To111German)},
    {nullptr, 6, nullptr, 7, 0x0000, Bytes(kStrings96To111Neutral), SizeOf(kStrings96To111Neutral)},
    {"TYPELIB", 0, nullptr, 1, 0x0000, kTypeLib, SizeOf(kTypeLib)},
    {nullptr, 10, "CONFIG", 0, 0x0409, kConfig, SizeOf(kConfig)},
    {nullptr, 2, nullptr, 144, 0x0407, kBitmapGerman, SizeOf(kBitmapGerman)},
    {nullptr, 2, nullptr, 144, 0x0409, kBitmapUs, SizeOf(kBitmapUs)},
    {nullptr, 10, nullptr, 200, 0x0407, kGerman, SizeOf(kGerman)},
    {nullptr, 10, nullptr, 200, 0x040C, kFrench, SizeOf(kFrench)},
};

const KodrinResourceTable kTable
    = {KODRIN_RESOURCE_TABLE_MAGIC, sizeof kEntries / sizeof kEntries[0], kEntries};

struct Registrar {
    Registrar() { KodrinRegisterResources(&kTable, &kTable); }
    ~Registrar() { KodrinUnregisterResources(&kTable); }
} g_registrar;

} // namespace
