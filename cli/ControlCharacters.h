// Bytes from outside (a source's lines, the paths on a command line) as kodrin-outline writes them
// where they could do harm: into records that a line feed or a tab would split, and onto a terminal,
// which takes escape sequences for commands (a window title, a cleared screen).
#pragma once

#include <cstddef>
#include <string>

enum class Escaping {
    None, // the bytes as they are
    // A backslash and every control character but the tab as C writes them: \\ \n \r \xHH; a tab
    // as \t where it is written at all (the outline's texts hold blanks for tabs).
    Tsv,
    // Control characters as `cat -v` shows them (^[, ^?); the tab stays a tab. C1 controls too: in a
    // UTF-8 character set their two-byte form (M-BM-^[), in another one the byte itself (M-^[).
    TerminalUtf8,
    Terminal8Bit,
};

// The escaping for a terminal on `fd` in the locale's character set; None when `fd` is no terminal.
Escaping TerminalEscaping(int fd);

class CEscaper {
public:
    explicit CEscaper(Escaping escaping);

    Escaping Kind() const { return m_escaping; }
    // False when Append leaves the text as it is, tabs included; a quick look, which may say true
    // for a UTF-8 character that only begins like a control.
    bool Changes(const char* text, size_t length) const
    {
        for (size_t i = 0; i < length; ++i) {
            if (m_special[static_cast<unsigned char>(text[i])])
                return true;
        }
        return false;
    }
    void Append(std::string& out, const char* text, size_t length) const;
    std::string Escaped(const std::string& text) const;

private:
    Escaping m_escaping;
    bool m_special[256] = {};
};
