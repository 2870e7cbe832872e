// A module's file read as data, as LoadLibraryEx(LOAD_LIBRARY_AS_DATAFILE) reads it: the ELF header
// and program headers, then the PT_NOTE segments, each bounded by the file's size; nothing is mapped
// to be run. The file may be anything: every size and offset it claims is checked first.
#pragma once

#include "windef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kodrin {

// The notes of a module file, each PT_NOTE segment as its bytes and its alignment.
struct ModuleNotes {
    struct Segment {
        std::vector<uint8_t> bytes;
        size_t alignment = 4;
    };
    std::vector<Segment> segments;
};

// The PT_NOTE segments of the 64-bit little-endian ELF file at path, whose resource tables must all
// hold together. ERROR_SUCCESS, or ERROR_MOD_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_BAD_EXE_FORMAT
// (not such a file, or one whose headers or tables run past what it holds, or that is not a
// regular file: a FIFO would hold the read), ERROR_NOT_ENOUGH_MEMORY (notes beyond the bound).
DWORD ReadModuleNotes(const std::string& path, ModuleNotes& notes);

} // namespace kodrin
