// gdi32 on arbitrary pictures and text: a bitmap resource through LoadBitmap, an icon image, and
// DrawText with any bytes and flags. Each may be refused, never crash.
#include "kodrin_display.h"
#include "kodrin_resource_writer.h"
#include "kodrin_resources.h"
#include "picture_formats.h"
#include "windows.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void LoadAsBitmap(const uint8_t* data, size_t size)
{
    // The bitmap is the table's last bytes: a read past it is a read past the table.
    kodrin::ResourceItem item;
    item.typeId = 2; // RT_BITMAP
    item.nameId = 1;
    item.data.assign(data, data + size);
    std::vector<uint8_t> table = kodrin::ResourceTableBytes({item});
    KodrinRegisterResources(
        reinterpret_cast<const void*>(&LoadAsBitmap), table.data(), static_cast<DWORD>(table.size()));
    HMODULE self = GetModuleHandleA(nullptr);
    if (HBITMAP bitmap = LoadBitmapA(self, MAKEINTRESOURCEA(1))) {
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ initial = SelectObject(memory, bitmap);
        GetPixel(memory, 0, 0);
        SelectObject(memory, initial);
        DeleteDC(memory);
        DeleteObject(bitmap);
    }
    KodrinUnregisterResources(table.data());
}

void DrawAsText(const uint8_t* data, size_t size)
{
    if (size < 6)
        return;
    UINT format;
    memcpy(&format, data, 4);
    int width = data[4] % 80, height = data[5] % 40;
    kodrin::PixelBuffer buffer;
    buffer.Resize(64, 32, 0xFFFFFF);
    HDC dc = kodrin::CreateBufferDC(&buffer, {0, 0}, {{0, 0, 64, 32}});
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    SelectObject(dc, font);
    std::string text(reinterpret_cast<const char*>(data + 6), size - 6);
    RECT r {2, 2, 2 + width, 2 + height};
    DrawTextA(dc, text.data(), static_cast<int>(text.size()), &r, format);
    DeleteDC(dc);
    DeleteObject(font);
}

} // namespace

// fontconfig loses a few bytes of its own when it first reads its configuration.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 3) {
    case 0:
        LoadAsBitmap(data + 1, size - 1);
        break;
    case 1: {
        kodrin::gdi::IconImage image;
        kodrin::gdi::ReadIconImage(data + 1, size - 1, image, nullptr);
        break;
    }
    default:
        DrawAsText(data + 1, size - 1);
        break;
    }
    return 0;
}
