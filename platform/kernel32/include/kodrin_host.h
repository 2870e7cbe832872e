// What the platform's modules share beneath the Windows API: host paths, host errors and the
// characters of ANSI text.
// Windows has no names for these; they are ours.
#pragma once

#include "winbase.h"
#include "windef.h"

#include <string>
#include <string_view>

namespace kodrin {

// Turns a Windows-style path ("\" or "/" separators) into a host path. When the path does not exist
// as spelled, each component is looked up without regard to case, from the first one that fails;
// a component that matches nothing (a file about to be created) is kept as spelled, as is the rest.
// A relative path stays relative to the current directory.
std::string HostPath(std::string_view windowsPath);

// The Win32 error code that stands for a host errno value.
DWORD Win32ErrorFromErrno(int err);

// The same, for a call on hostPath: a missing file whose folder is missing too is
// ERROR_PATH_NOT_FOUND, as on Windows.
DWORD Win32ErrorFromErrno(int err, std::string_view hostPath);

// Why the last LoadLibraryA of this thread failed, as the host's loader said it (empty when it did
// not fail in the loader). Also written to stderr when KODRIN_DEBUG_OUTPUT is set.
std::string LastLoadError();

// The characters of ANSI text, for the modules that draw, measure and step through it. `codePage` is
// CP_ACP, 1252 or CP_UTF8. In Windows-1252 every byte is a character. In UTF-8 a character is a
// well-formed sequence, or else the longest start of one that is cut short (at least one byte),
// which stands for U+FFFD, so that every byte belongs to exactly one character.
//
// The code point of the character at text (of `size` bytes, none read beyond), and its length.
char32_t AnsiCharCode(UINT codePage, const char* text, size_t size, size_t* length);
// The length alone: at least 1 when size is not 0.
size_t AnsiCharLength(UINT codePage, const char* text, size_t size);
// Whether the bytes are the start of one character that more bytes would complete, as while a
// character typed one byte at a time arrives. Never in Windows-1252.
bool AnsiCharIncomplete(UINT codePage, const char* text, size_t size);
// Where the character that holds byte offset - 1 starts; 0 when offset is 0. Reads no byte at or
// after offset.
size_t AnsiCharBefore(UINT codePage, const char* text, size_t offset);

// Gathers a character typed as one WM_CHAR a byte, as a multi-byte code page sends it: Take holds
// the first bytes of a character and gives it whole with its last byte. A character cut short by a
// byte that cannot go on is dropped; the byte then starts afresh.
class TypedCharacter {
public:
    // The whole character, or nothing while it is incomplete.
    std::string Take(char byte)
    {
        std::string typed = m_pending + byte;
        m_pending.clear();
        if (typed.size() > 1 && AnsiCharLength(CP_ACP, typed.data(), typed.size()) < typed.size())
            typed.assign(1, byte);
        if (AnsiCharIncomplete(CP_ACP, typed.data(), typed.size())) {
            m_pending = typed;
            return std::string();
        }
        return typed;
    }
    // Another key came between the bytes: what was held goes.
    void Reset() { m_pending.clear(); }

private:
    std::string m_pending;
};

} // namespace kodrin
