// GDI objects and the handle table that names them.
//
// Handles are numbers that are never reused, so a stale handle fails cleanly instead of reaching a
// new object. An object selected into a DC (or into a saved state of one) is only marked when it is
// deleted, and goes when its last selection ends.
#pragma once

#include "region.h"
#include "wingdi.h"

#include <array>
#include <memory>
#include <vector>

namespace kodrin::gdi {

enum class Kind { Pen, Brush, Font, Bitmap, Region, DC, Icon };

class Object {
public:
    explicit Object(Kind kind)
        : m_kind(kind)
    {
    }
    virtual ~Object() = default;
    Kind kind() const { return m_kind; }

    HANDLE handle = nullptr;
    bool stock = false;
    int selections = 0;
    bool deletePending = false;

private:
    Kind m_kind;
};

HANDLE Register(std::unique_ptr<Object> object);
Object* Lookup(HANDLE handle);
void Destroy(HANDLE handle);

template <class T> T* As(HANDLE handle)
{
    Object* object = Lookup(handle);
    return object && object->kind() == T::kKind ? static_cast<T*>(object) : nullptr;
}

// Counts a selection of the object; ending the last one carries out a pending delete.
void AddSelection(HANDLE handle);
void EndSelection(HANDLE handle);

class Pen : public Object {
public:
    static constexpr Kind kKind = Kind::Pen;
    Pen()
        : Object(kKind)
    {
    }
    LOGPEN log {};
    bool dcPen = false; // DC_PEN: takes the DC's pen colour
};

class Bitmap;

class Brush : public Object {
public:
    static constexpr Kind kKind = Kind::Brush;
    Brush()
        : Object(kKind)
    {
    }
    LOGBRUSH log {};
    bool dcBrush = false; // DC_BRUSH: takes the DC's brush colour
    // BS_PATTERN: 8x8 pixels (0x00RRGGBB); monochrome patterns hold 0 or 0xFFFFFF and take the DC's
    // colours when used.
    std::array<uint32_t, 64> pattern {};
    bool monoPattern = false;
};

class RegionObject : public Object {
public:
    static constexpr Kind kKind = Kind::Region;
    RegionObject()
        : Object(kKind)
    {
    }
    Region region;
};

HGDIOBJ StockObject(int index);

// A pen or brush of any kind may be handed to these; a wrong handle gives null.
Pen* PenOf(HGDIOBJ handle);
Brush* BrushOf(HGDIOBJ handle);

} // namespace kodrin::gdi
