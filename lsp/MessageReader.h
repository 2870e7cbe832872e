// Reads the messages of the base protocol: header fields up to an empty line, then a body of
// exactly Content-Length bytes. It never trusts the length further than the limit it was given,
// and finds its way back to the next header after a body that was not what its length promised.
#pragma once

#include <cstddef>
#include <string>

class CMessageReader {
public:
    enum class Result {
        Message, // a body was read
        End, // the input ended between messages
        Cut, // the input ended inside a message
        TooLarge, // the length was over the limit; the body was skipped
        BadHeader, // a header block without a usable Content-Length; skipped
    };

    CMessageReader(int fd, size_t maxBody);

    // The next message's body: `length` bytes, then PADDING zero bytes that the parser may read
    // (it works in place and reads in blocks of 16 bytes).
    enum { PADDING = 64 };
    Result Next(std::string& body, size_t& length);

    // The length a TooLarge or BadHeader block gave, for the error that reports it.
    unsigned long long LastLength() const { return m_lastLength; }
    size_t MaxBody() const { return m_maxBody; }

private:
    bool Fill();
    bool ReadLine(std::string& line, bool& cut);
    bool Skip(unsigned long long count);

    int m_fd;
    size_t m_maxBody;
    char m_buffer[64 * 1024];
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_eof = false;
    unsigned long long m_lastLength = 0;
};
