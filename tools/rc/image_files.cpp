/*
 * Checks bitmap and icon files and reshapes them into resource data. A bitmap loses its file
 * header; an icon file is split by IconImages into separate images, for which IconGroupData writes
 * a directory that refers to them by id. Sizes and offsets come from the file itself, so each is
 * compared with the real length before it is used, and a mismatch stops the compilation at the
 * token passed in.
 */
#include "image_files.h"

#include "byte_writer.h"

#include <string>

namespace rc {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kCoreHeaderSize = 12;
constexpr size_t kIconDirSize = 6;
constexpr size_t kIconDirEntrySize = 16;
constexpr size_t kInfoHeaderSize = 40;

// Reads little-endian without a bounds check, so callers must have checked the length. The casts
// to uint8_t keep bytes above 0x7F from being sign-extended.
uint16_t ReadU16(const std::string& b, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

uint32_t ReadU32(const std::string& b, size_t at)
{
    return ReadU16(b, at) | static_cast<uint32_t>(ReadU16(b, at + 2)) << 16;
}

[[noreturn]] void Bad(const LoadedFile& file, const Token& at, const std::string& why)
{
    Fail(at, "'" + file.path + "' " + why);
}

bool IsPng(const std::string& bytes, size_t offset)
{
    return bytes.compare(offset, 8, "\x89PNG\r\n\x1a\n") == 0;
}

} // namespace

std::vector<uint8_t> BitmapResourceData(const LoadedFile& file, const Token& at)
{
    const std::string& b = file.bytes;
    // The minimum of 26 bytes also covers the three header fields read next, the last of which
    // ends at byte 18.
    if (b.size() < kFileHeaderSize + kCoreHeaderSize || b[0] != 'B' || b[1] != 'M')
        Bad(file, at, "is not a bitmap file (no \"BM\" header)");
    uint32_t fileSize = ReadU32(b, 2);
    uint32_t bitsOffset = ReadU32(b, 10);
    uint32_t headerSize = ReadU32(b, 14);
    // A stored size of 0 is accepted as not filled in.
    if (fileSize != 0 && fileSize != b.size())
        Bad(file, at,
            "says it is " + std::to_string(fileSize) + " bytes long but has " + std::to_string(b.size()));
    if (headerSize < kCoreHeaderSize || kFileHeaderSize + headerSize > b.size())
        Bad(file, at, "has a bitmap header that does not fit in the file");
    if (bitsOffset < kFileHeaderSize + headerSize || bitsOffset > b.size())
        Bad(file, at, "has its pixels outside the file");
    // A bitmap resource is the file without its first 14 bytes, starting at the info header.
    return std::vector<uint8_t>(b.begin() + kFileHeaderSize, b.end());
}

std::vector<IconImage> IconImages(const LoadedFile& file, const Token& at)
{
    const std::string& b = file.bytes;
    if (b.size() < kIconDirSize || ReadU16(b, 0) != 0 || ReadU16(b, 2) != 1)
        Bad(file, at, "is not an icon file");
    uint16_t count = ReadU16(b, 4);
    if (count == 0)
        Bad(file, at, "holds no images");
    if (kIconDirSize + size_t(count) * kIconDirEntrySize > b.size())
        Bad(file, at, "is cut short in its directory");
    std::vector<IconImage> images;
    // Images of an icon file lie side by side after the directory; entries that share bytes would
    // copy the file once for each of up to 65535 entries.
    size_t room = b.size() - (kIconDirSize + size_t(count) * kIconDirEntrySize);
    for (size_t i = 0; i < count; ++i) {
        size_t entry = kIconDirSize + i * kIconDirEntrySize;
        uint32_t size = ReadU32(b, entry + 8);
        uint32_t offset = ReadU32(b, entry + 12);
        // The offset is tested first so that the subtraction cannot wrap. The minimum of 40 bytes
        // keeps the signature test and the header reads below inside the image.
        if (offset > b.size() || size > b.size() - offset || size < kInfoHeaderSize)
            Bad(file, at, "has image " + std::to_string(i + 1) + " outside the file");
        // Only the sum of sizes is checked. In a 1038-byte file with two entries, room starts at
        // 1000; if both claim the same 1000 bytes, the first brings it to 0 and the second fails.
        if (size > room)
            Bad(file, at, "has images that overlap");
        room -= size;
        IconImage image;
        // One byte cannot hold 256, so icon files store that width or height as 0; it is passed on
        // unchanged.
        image.width = static_cast<uint8_t>(b[entry]);
        image.height = static_cast<uint8_t>(b[entry + 1]);
        image.colorCount = static_cast<uint8_t>(b[entry + 2]);
        image.planes = ReadU16(b, entry + 4);
        image.bitCount = ReadU16(b, entry + 6);
        // Many icon writers leave these two fields 0; the image's own header knows them.
        if (!IsPng(b, offset) && (image.planes == 0 || image.bitCount == 0)) {
            // In a bitmap info header the planes are at offset 12 and the bit count at 14. A PNG
            // image has other data there, so it keeps the directory's values.
            image.planes = ReadU16(b, offset + 12);
            image.bitCount = ReadU16(b, offset + 14);
        }
        image.data.assign(b.begin() + offset, b.begin() + offset + size);
        images.push_back(std::move(image));
    }
    return images;
}

// Each entry repeats the icon file's entry but ends in a 16-bit id instead of a 32-bit file
// offset. Image i gets firstId + i, so three images from 5 get 5, 6 and 7, and the caller must
// store them under those ids in the same order.
std::vector<uint8_t> IconGroupData(const std::vector<IconImage>& images, uint16_t firstId)
{
    ByteWriter out;
    out.u16(0);
    out.u16(1);
    out.u16(static_cast<uint16_t>(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        const IconImage& image = images[i];
        out.u8(image.width);
        out.u8(image.height);
        out.u8(image.colorCount);
        out.u8(0);
        out.u16(image.planes);
        out.u16(image.bitCount);
        out.u32(static_cast<uint32_t>(image.data.size()));
        out.u16(static_cast<uint16_t>(firstId + i));
    }
    return std::move(out.data());
}

} // namespace rc
