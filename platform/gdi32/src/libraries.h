// The drawing libraries (Xlib, FreeType, fontconfig, libpng) are loaded on first use: a program that
// never opens an X display, draws text or reads or writes a PNG maps none of them, nor what they pull
// in (xcb, expat, brotli, zlib ...), and starts that much sooner.
//
// Each user keeps a table of the calls it makes, one member per call with the function's own name
// and type, filled once per process:
//
//     #define PNG_CALLS(X) X(png_create_read_struct) X(png_read_info)
//     struct PngCalls { PNG_CALLS(KODRIN_DECLARE_CALL) };
//     static const LoadedCalls<PngCalls> png = LoadCalls<PngCalls>(
//         "libpng16.so.16", [](PngCalls& table, LoadedLibrary& library) { PNG_CALLS(KODRIN_RESOLVE_CALL) });
//     if (!png.ok) ... png.error says why; else png.table.png_read_info(...)
#pragma once

#include <string>

#define KODRIN_DECLARE_CALL(name) decltype(&::name) name;
#define KODRIN_RESOLVE_CALL(name) table.name = reinterpret_cast<decltype(table.name)>(library.Resolve(#name));

namespace kodrin::gdi {

// One shared library opened by its soname and kept for the life of the process.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const char* soname);

    // The address of a function, or null; the first failure is kept in Error().
    void* Resolve(const char* name);
    bool Ok() const { return m_error.empty(); }
    // "cannot load libX11.so.6: <reason>" or "libX11.so.6 has no XOpenDisplay".
    const std::string& Error() const { return m_error; }

private:
    std::string m_soname;
    void* m_handle = nullptr;
    std::string m_error;
};

// A table of calls and, when it could not be filled, why.
template <class Table> struct LoadedCalls {
    Table table {};
    bool ok = false;
    std::string error;
};

// Opens soname and fills a table with resolve(table, library).
template <class Table, class Resolve> LoadedCalls<Table> LoadCalls(const char* soname, Resolve resolve)
{
    LoadedCalls<Table> calls;
    LoadedLibrary library(soname);
    if (library.Ok()) {
        Table& table = calls.table;
        resolve(table, library);
    }
    calls.ok = library.Ok();
    calls.error = library.Error();
    return calls;
}

} // namespace kodrin::gdi
