// Pixel buffers and their PNG snapshots.
#include "kodrin_display.h"

#include "icons.h"

#include <png.h>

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

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};

void PngErrorToString(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error)
        *error = message;
    png_longjmp(png, 1);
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
    std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "wb"));
    if (!file)
        return fail("cannot create the file");

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, PngErrorToString, nullptr);
    if (!png)
        return fail("out of memory");
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row(static_cast<size_t>(buffer.width) * 3);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return fail(reason.empty() ? "cannot write the image" : reason);
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, buffer.width, buffer.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < buffer.height; ++y) {
        const uint32_t* src = buffer.Row(y);
        for (int x = 0; x < buffer.width; ++x) {
            row[x * 3] = static_cast<png_byte>(src[x] >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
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
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->size - reader->at < length)
        png_error(png, "the image is truncated");
    memcpy(out, reader->data + reader->at, length);
    reader->at += length;
}

} // namespace

namespace gdi {

bool DecodePng(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint32_t>& pixels,
               std::string* why)
{
    std::string reason;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reason, PngErrorToString, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{data, size};
    std::vector<png_bytep> rows;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (why)
            *why = reason.empty() ? "the image is not a PNG we can read" : reason;
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > 4096 || h > 4096)
        png_error(png, "the image's size is out of range");
    // Everything becomes 8-bit BGRA, which is 0xAARRGGBB in a little-endian word.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != w * 4)
        png_error(png, "unexpected PNG layout");
    pixels.assign(static_cast<size_t>(w) * h, 0);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = reinterpret_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * w);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

} // namespace gdi

} // namespace kodrin
