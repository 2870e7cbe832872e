// Device contexts: buffer DCs (a window's pixels, handed out by user32) and memory DCs (a bitmap).
#pragma once

#include "objects.h"
#include "surface.h"

namespace kodrin::gdi {

struct DcState {
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ bitmap = nullptr; // memory DCs only
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    int rop2 = R2_COPYPEN;
    POINT pos {};
    POINT windowOrg {};
    POINT viewportOrg {};
    POINT brushOrg {};
    bool hasClip = false;
    Region clip; // device coordinates
};

class DeviceContext : public Object {
public:
    static constexpr Kind kKind = Kind::DC;
    DeviceContext()
        : Object(kKind)
    {
    }
    ~DeviceContext() override;

    bool memory = false;
    // Buffer DCs
    PixelBuffer* buffer = nullptr;
    POINT origin {};
    std::vector<RECT> vis; // buffer coordinates

    DcState state;
    std::vector<DcState> saved;

    Surface GetSurface() const;
    bool IsMono() const { return GetSurface().mono; }
    POINT DeviceOffset() const { return memory ? POINT {0, 0} : origin; }
    // What the DC may draw on at all, in device coordinates (before its clip region).
    Region Bounds() const;
    Canvas MakeCanvas() const;
    POINT ToDevice(int x, int y) const
    {
        return {x - state.windowOrg.x + state.viewportOrg.x, y - state.windowOrg.y + state.viewportOrg.y};
    }
    POINT ToLogical(int x, int y) const
    {
        return {x + state.windowOrg.x - state.viewportOrg.x, y + state.windowOrg.y - state.viewportOrg.y};
    }
};

DeviceContext* DcOf(HDC hdc);

// Selection bookkeeping for every object a state names.
void HoldState(const DcState& state);
void ReleaseState(DcState& state);

} // namespace kodrin::gdi
