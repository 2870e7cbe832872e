// midl on arbitrary sources: it may refuse them, never crash; and every library it writes, the
// reader reads back whole.
#include "compiler.h"
#include "diagnostics.h"
#include "header_writer.h"
#include "msft_writer.h"
#include "parser.h"
#include "typelib_data.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kodrin::midl;
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        // An import reads whatever file the source names: sources with one are only parsed.
        if (text.find("importlib") != std::string::npos) {
            Parse("fuzz.odl", text);
            return 0;
        }
        LibraryModel lib = Compile("fuzz.odl", text, CompileOptions());
        std::vector<uint8_t> tlb = WriteMsft(lib);
        WriteHeader(lib, "fuzz.odl");
        kodrin::typelib::TypeLibData back;
        if (FAILED(kodrin::typelib::ParseTypeLib(tlb.data(), tlb.size(), back))
            || back.types.size() != lib.types.size())
            abort();
    } catch (const CompileError&) {
    } catch (const std::length_error&) {
    }
    return 0;
}
