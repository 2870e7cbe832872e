// The studio's own picture decoder on arbitrary files: a BMP or an icon (with DIB or PNG images) is
// decoded or refused, never more than the room it is given, and what it decodes is whole. The first
// byte chooses the room: the largest picture, or a small one that most pictures do not fit.
#include "studio/app/ImageFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint64_t room = data[0] & 1 ? kLargestPicture : uint64_t(data[0]) * 97;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    CImage image;
    std::string error;
    const bool decoded = DecodeImage(bytes, image, error, room);
    const uint64_t pixels = static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height);
    if (decoded) {
        if (image.width < 1 || image.height < 1 || image.width > 16384 || image.height > 16384
            || pixels > room || image.pixels.size() != pixels || !error.empty())
            abort();
        // Every pixel is there to be read.
        uint32_t sum = 0;
        for (uint32_t pixel : image.pixels)
            sum ^= pixel;
        (void)sum;
        return 0;
    }
    if (error.empty())
        abort();
    // A refusal for want of room says the picture's size, and only that.
    if (!image.pixels.empty() || (image.width != 0 && pixels <= room))
        abort();
    return 0;
}
