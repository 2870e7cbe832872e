// Helpers shared by the registry tests: child processes, and reading values back whole.
#pragma once

#include "winreg.h"

#include <functional>
#include <string>
#include <vector>

namespace kodrin::test {

// A literal's bytes, embedded NULs and all, without the NUL the compiler adds.
template <size_t N> std::string Bytes(const char (&literal)[N])
{
    return std::string(literal, N - 1);
}

struct StoredValue {
    LONG status = ERROR_SUCCESS;
    DWORD type = 0;
    std::string bytes;
};

// Opens root\path for reading and queries name with the size first, as callers do.
StoredValue QueryValue(HKEY root, const char* path, const char* name);

// Creates root\path and sets one value; the status of the first call that fails.
LONG SetValue(HKEY root, const char* path, const char* name, DWORD type, const std::string& bytes);

} // namespace kodrin::test
