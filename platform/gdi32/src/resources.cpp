// Pictures from a module's resources: LoadBitmap and LoadIcon.
#include "bitmaps.h"
#include "icons.h"

#include "winbase.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

using namespace kodrin::gdi;

namespace {

struct Resource {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

bool FindData(HINSTANCE module, LPCSTR name, LPCSTR type, Resource& out)
{
    HRSRC info = FindResourceA(module, name, type);
    if (!info)
        return false;
    HGLOBAL loaded = LoadResource(module, info);
    out.data = static_cast<const uint8_t*>(LockResource(loaded));
    out.size = SizeofResource(module, info);
    return out.data != nullptr;
}

std::string NameKey(LPCSTR name)
{
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    std::string key(name);
    for (char& c : key)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return key;
}

template <class T> T ReadAt(const uint8_t* p)
{
    T v;
    memcpy(&v, p, sizeof(T));
    return v;
}

// The entry of an icon group to load: the one nearest to 32x32, then the one of the most colours.
int ChooseIcon(const Resource& group, WORD& id)
{
    constexpr size_t kHeader = 6, kEntry = 14;
    if (group.size < kHeader || ReadAt<WORD>(group.data + 2) != 1)
        return -1;
    WORD count = ReadAt<WORD>(group.data + 4);
    if (group.size < kHeader + kEntry * count)
        return -1;
    int best = -1, bestDistance = 0, bestDepth = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = group.data + kHeader + kEntry * i;
        int width = e[0] ? e[0] : 256;
        int height = e[1] ? e[1] : 256;
        int depth = ReadAt<WORD>(e + 6);
        if (depth == 0)
            depth = e[2] == 0 ? 8 : e[2] <= 2 ? 1 : e[2] <= 16 ? 4 : 8;
        int distance = std::abs(width - 32) + std::abs(height - 32);
        if (best < 0 || distance < bestDistance || (distance == bestDistance && depth > bestDepth)) {
            best = i;
            bestDistance = distance;
            bestDepth = depth;
            id = ReadAt<WORD>(e + 12);
        }
    }
    return best;
}

HICON LoadModuleIcon(HINSTANCE module, LPCSTR name)
{
    Resource group;
    if (!FindData(module, name, RT_GROUP_ICON, group))
        return nullptr;
    WORD id = 0;
    if (ChooseIcon(group, id) < 0) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    Resource image;
    if (!FindData(module, MAKEINTRESOURCEA(id), RT_ICON, image))
        return nullptr;
    std::unique_ptr<Icon> icon = IconFromImage(image.data, image.size, nullptr);
    if (!icon) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    icon->shared = true;
    return RegisterIcon(std::move(icon));
}

} // namespace

WINEXPORT HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName)
{
    // The system's own bitmaps (OBM_*) are not served.
    if (!hInstance || !lpBitmapName)
        return nullptr;
    Resource res;
    if (!FindData(hInstance, lpBitmapName, RT_BITMAP, res))
        return nullptr;
    DibLayout layout;
    if (!ParseDib(res.data, res.size, layout, nullptr)
        || res.size < layout.headerSize + layout.ImageBytes()) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HBITMAP handle = NewBitmap(layout.width, layout.height, layout.IsBlackAndWhite());
    Bitmap* bitmap = As<Bitmap>(handle);
    if (!bitmap) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const uint8_t* bits = res.data + layout.headerSize;
    for (int y = 0; y < layout.height; ++y) {
        uint32_t* row = bitmap->pixels.data() + static_cast<size_t>(y) * layout.width;
        DecodeDibRow(layout, bits, y, row);
        if (bitmap->mono)
            for (int x = 0; x < layout.width; ++x)
                row[x] = ToMono(row[x]);
    }
    return handle;
}

WINEXPORT HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    if (!lpIconName)
        return nullptr;
    static std::mutex mutex;
    static auto* cache = new std::map<std::pair<HINSTANCE, std::string>, HICON>;
    std::lock_guard lock(mutex);
    auto key = std::make_pair(hInstance, NameKey(lpIconName));
    if (auto it = cache->find(key); it != cache->end() && As<Icon>(it->second))
        return it->second;
    HICON icon = nullptr;
    if (!hInstance) {
        if (!IS_INTRESOURCE(lpIconName))
            return nullptr;
        std::unique_ptr<Icon> stock
            = DrawStockIcon(static_cast<int>(reinterpret_cast<uintptr_t>(lpIconName)));
        if (!stock) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        stock->shared = true;
        icon = RegisterIcon(std::move(stock));
    } else {
        icon = LoadModuleIcon(hInstance, lpIconName);
    }
    if (icon)
        (*cache)[key] = icon;
    return icon;
}
