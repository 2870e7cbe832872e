// Pixel buffers and their PNG snapshots.
#include "kodrin_display.h"

#include "picture_formats.h"
#include "libraries.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kodrin {

void PixelBuffer::Resize(int w, int h, uint32_t fill)
{
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    pixels.assign(static_cast<size_t>(width) * height, fill);
}

namespace {

// clang-format lays out a list of calls differently on every run.
// clang-format off
#define PNG_CALLS(X)                                                                                      \
    X(png_create_write_struct) X(png_create_read_struct) X(png_create_info_struct)                        \
    X(png_destroy_write_struct) X(png_destroy_read_struct) X(png_set_longjmp_fn) X(png_longjmp)           \
    X(png_error) X(png_get_error_ptr) X(png_get_io_ptr) X(png_init_io) X(png_set_read_fn)                 \
    X(png_set_IHDR) X(png_write_info) X(png_write_row) X(png_write_end) X(png_read_info)                  \
    X(png_read_update_info) X(png_read_image) X(png_read_end) X(png_get_image_width)                      \
    X(png_get_image_height) X(png_get_rowbytes) X(png_set_expand) X(png_set_strip_16)                     \
    X(png_set_gray_to_rgb) X(png_set_add_alpha) X(png_set_bgr) X(png_set_interlace_handling)
// clang-format on

struct PngCalls {
    PNG_CALLS(KODRIN_DECLARE_CALL)
};

#define PNG_TEXT(number) #number
#define PNG_NUMBER_TEXT(number) PNG_TEXT(number)

const gdi::LoadedCalls<PngCalls>& LoadedPng()
{
    // The soname of the ABI that png.h describes: libpng16.so.16.
    static const gdi::LoadedCalls<PngCalls> calls = gdi::LoadCalls<PngCalls>(
        "libpng" PNG_NUMBER_TEXT(PNG_LIBPNG_VER_DLLNUM) ".so." PNG_NUMBER_TEXT(PNG_LIBPNG_VER_SONUM),
        [](PngCalls& table, gdi::LoadedLibrary& library) { PNG_CALLS(KODRIN_RESOLVE_CALL) });
    return calls;
}

// Only called once LoadedPng() has succeeded.
const PngCalls& Png()
{
    return LoadedPng().table;
}

// What png_jmpbuf() is, through the table.
jmp_buf& JumpBuffer(png_structp png)
{
    return *Png().png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf));
}

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};

void PngErrorToString(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(Png().png_get_error_ptr(png));
    if (error)
        *error = message;
    Png().png_longjmp(png, 1);
}

} // namespace

bool SavePng(const PixelBuffer& buffer, const std::string& path, std::string* error)
{
    std::string reason;
    auto fail = [&](const std::string& why) {
        if (error)
            *error = path + ": " + why;
        return false;
    };
    if (buffer.width <= 0 || buffer.height <= 0)
        return fail("the buffer is empty");
    if (!LoadedPng().ok)
        return fail(LoadedPng().error);
    std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "wb"));
    if (!file)
        return fail("cannot create the file");

    png_structp png
        = Png().png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, PngErrorToString, nullptr);
    if (!png)
        return fail("out of memory");
    png_infop info = Png().png_create_info_struct(png);
    std::vector<png_byte> row(static_cast<size_t>(buffer.width) * 3);
    if (!info || setjmp(JumpBuffer(png))) {
        Png().png_destroy_write_struct(&png, &info);
        return fail(reason.empty() ? "cannot write the image" : reason);
    }
    Png().png_init_io(png, file.get());
    Png().png_set_IHDR(png, info, buffer.width, buffer.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    Png().png_write_info(png, info);
    for (int y = 0; y < buffer.height; ++y) {
        const uint32_t* src = buffer.Row(y);
        for (int x = 0; x < buffer.width; ++x) {
            row[x * 3] = static_cast<png_byte>(src[x] >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(src[x]);
        }
        Png().png_write_row(png, row.data());
    }
    Png().png_write_end(png, info);
    Png().png_destroy_write_struct(&png, &info);
    if (fflush(file.get()) != 0)
        return fail("cannot write the file");
    return true;
}

namespace {

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<MemoryReader*>(Png().png_get_io_ptr(png));
    if (reader->size - reader->at < length)
        Png().png_error(png, "the image is truncated");
    memcpy(out, reader->data + reader->at, length);
    reader->at += length;
}

} // namespace

namespace gdi {

bool DecodePng(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint32_t>& pixels,
    std::string* why)
{
    if (!LoadedPng().ok) {
        if (why)
            *why = LoadedPng().error;
        return false;
    }
    std::string reason;
    png_structp png = Png().png_create_read_struct(PNG_LIBPNG_VER_STRING, &reason, PngErrorToString, nullptr);
    if (!png)
        return false;
    png_infop info = Png().png_create_info_struct(png);
    MemoryReader reader {data, size};
    std::vector<png_bytep> rows;
    if (!info || setjmp(JumpBuffer(png))) {
        Png().png_destroy_read_struct(&png, &info, nullptr);
        if (why)
            *why = reason.empty() ? "the image is not a PNG we can read" : reason;
        return false;
    }
    Png().png_set_read_fn(png, &reader, ReadFromMemory);
    Png().png_read_info(png, info);
    png_uint_32 w = Png().png_get_image_width(png, info), h = Png().png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > 4096 || h > 4096)
        Png().png_error(png, "the image's size is out of range");
    // Everything becomes 8-bit BGRA, which is 0xAARRGGBB in a little-endian word.
    Png().png_set_expand(png);
    Png().png_set_strip_16(png);
    Png().png_set_gray_to_rgb(png);
    Png().png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    Png().png_set_bgr(png);
    Png().png_set_interlace_handling(png);
    Png().png_read_update_info(png, info);
    if (Png().png_get_rowbytes(png, info) != w * 4)
        Png().png_error(png, "unexpected PNG layout");
    pixels.assign(static_cast<size_t>(w) * h, 0);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = reinterpret_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * w);
    Png().png_read_image(png, rows.data());
    Png().png_read_end(png, nullptr);
    Png().png_destroy_read_struct(&png, &info, nullptr);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

} // namespace gdi

} // namespace kodrin
