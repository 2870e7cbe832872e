// Pixel buffers and their PNG snapshots.
#include "kodrin_display.h"

#include <png.h>

#include <cstdio>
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

} // namespace kodrin
