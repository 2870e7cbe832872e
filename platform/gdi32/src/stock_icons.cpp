// The system icons, drawn as 32x32 pictures with soft edges: the application window, the red
// error disc, the yellow warning triangle, and the information and question balloons.
#include "font.h"
#include "icons.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace kodrin::gdi {

namespace {

constexpr int kSize = 32;

// A picture built from shapes, each laid over the ones before with its coverage.
class Picture {
public:
    Picture()
        : m_rgb(kSize * kSize, 0)
        , m_alpha(kSize * kSize, 0.0)
    {
    }

    // `inside(x, y)` for points in pixel units; four by four samples per pixel.
    void Fill(const std::function<bool(double, double)>& inside, uint32_t rgb, double opacity = 1.0)
    {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
                Over(x, y, rgb, opacity * hits / 16.0);
            }
    }

    void Glyph(char c, uint32_t rgb, double cx, double cy, LONG height)
    {
        LOGFONTA lf {};
        lf.lfHeight = height;
        lf.lfWeight = FW_BOLD;
        lf.lfQuality = ANTIALIASED_QUALITY;
        strcpy(lf.lfFaceName, "Arial");
        std::shared_ptr<FontFace> face = RealizeFont(lf);
        const kodrin::gdi::Glyph& g = face->GlyphOf(static_cast<unsigned char>(c));
        int left = static_cast<int>(std::lround(cx - g.width / 2.0));
        int top = static_cast<int>(std::lround(cy - g.height / 2.0));
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                Over(left + x, top + y, rgb, g.coverage[static_cast<size_t>(y) * g.width + x] / 255.0);
    }

    std::unique_ptr<Icon> Finish() const
    {
        auto icon = std::make_unique<Icon>();
        icon->width = kSize;
        icon->height = kSize;
        icon->hasAlpha = true;
        icon->color.resize(m_rgb.size());
        icon->mask.resize(m_rgb.size());
        for (size_t i = 0; i < m_rgb.size(); ++i) {
            auto a = static_cast<uint32_t>(std::lround(m_alpha[i] * 255));
            icon->color[i] = (a << 24) | m_rgb[i];
            icon->mask[i] = a < 128;
        }
        return icon;
    }

private:
    void Over(int x, int y, uint32_t rgb, double a)
    {
        if (x < 0 || y < 0 || x >= kSize || y >= kSize || a <= 0)
            return;
        size_t i = static_cast<size_t>(y) * kSize + x;
        double below = m_alpha[i];
        double out = a + below * (1 - a);
        uint32_t mixed = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            double top = (rgb >> shift) & 0xFF;
            double bottom = (m_rgb[i] >> shift) & 0xFF;
            double v = out > 0 ? (top * a + bottom * below * (1 - a)) / out : 0;
            mixed |= static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)) << shift;
        }
        m_rgb[i] = mixed;
        m_alpha[i] = out;
    }

    std::vector<uint32_t> m_rgb;
    std::vector<double> m_alpha;
};

auto Disc(double cx, double cy, double r)
{
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

auto Bar(double x0, double y0, double x1, double y1, double r)
{
    return [=](double x, double y) {
        double dx = x1 - x0, dy = y1 - y0;
        double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        double px = x0 + t * dx - x, py = y0 + t * dy - y;
        return px * px + py * py <= r * r;
    };
}

auto Triangle(double ax, double ay, double bx, double by, double cx, double cy)
{
    return [=](double x, double y) {
        auto side = [](double x0, double y0, double x1, double y1, double px, double py) {
            return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
        };
        double d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y),
               d3 = side(cx, cy, ax, ay, x, y);
        bool negative = d1 < 0 || d2 < 0 || d3 < 0;
        bool positive = d1 > 0 || d2 > 0 || d3 > 0;
        return !(negative && positive);
    };
}

auto Box(double left, double top, double right, double bottom)
{
    return [=](double x, double y) { return x >= left && x < right && y >= top && y < bottom; };
}

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kDarkRed = 0x800000,
                   kYellow = 0xFFFF00, kBlue = 0x0000FF, kNavy = 0x000080, kGray = 0x808080;

std::unique_ptr<Icon> Application()
{
    Picture p;
    p.Fill(Box(2, 4, 30, 28), kBlack);
    p.Fill(Box(3, 5, 29, 27), kWhite);
    p.Fill(Box(3, 5, 29, 9), kNavy);
    p.Fill(Box(25, 6, 28, 8), 0xC0C0C0);
    return p.Finish();
}

std::unique_ptr<Icon> Error()
{
    Picture p;
    p.Fill(Disc(17.5, 17.5, 13.5), kGray, 0.5);
    p.Fill(Disc(15.5, 15.5, 13.5), kDarkRed);
    p.Fill(Disc(15.5, 15.5, 12.5), kRed);
    p.Fill(Bar(10.5, 10.5, 20.5, 20.5, 1.9), kWhite);
    p.Fill(Bar(20.5, 10.5, 10.5, 20.5, 1.9), kWhite);
    return p.Finish();
}

std::unique_ptr<Icon> Warning()
{
    Picture p;
    p.Fill(Triangle(16, 1.5, 30.5, 28.5, 1.5, 28.5), kBlack);
    p.Fill(Triangle(16, 4.2, 28.2, 27.2, 3.8, 27.2), kYellow);
    p.Glyph('!', kBlack, 16, 18.5, -19);
    return p.Finish();
}

std::unique_ptr<Icon> Balloon(char mark)
{
    Picture p;
    p.Fill(Disc(17.5, 15.5, 13), kGray, 0.5);
    p.Fill(Triangle(8, 22, 14, 26, 5, 31), kBlack);
    p.Fill(Disc(15.5, 13.5, 13), kBlack);
    p.Fill(Disc(15.5, 13.5, 12), kWhite);
    p.Fill(Triangle(9, 22.5, 13, 25, 6.5, 29), kWhite);
    p.Glyph(mark, kBlue, 15.5, 13.5, -20);
    return p.Finish();
}

} // namespace

std::unique_ptr<Icon> DrawStockIcon(int id)
{
    switch (id) {
    case 32512: // IDI_APPLICATION
    case 32517: // IDI_WINLOGO
        return Application();
    case 32513: // IDI_HAND
        return Error();
    case 32514: // IDI_QUESTION
        return Balloon('?');
    case 32515: // IDI_EXCLAMATION
        return Warning();
    case 32516: // IDI_ASTERISK
        return Balloon('i');
    default:
        return nullptr;
    }
}

} // namespace kodrin::gdi
