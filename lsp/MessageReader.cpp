#include "MessageReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// A header line longer than this is no header of ours; its rest is dropped.
const size_t MAX_HEADER_LINE = 4096;

bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix)
{
    size_t length = strlen(prefix);
    if (text.size() - at < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// "Content-Length: 123" anywhere in the line (a body cut short leaves its rest before the next
// header); false when the line holds no such field or its value is no number.
bool ParseContentLength(const std::string& line, unsigned long long& length, bool& present)
{
    for (size_t at = 0; at < line.size(); ++at) {
        if (!StartsWithNoCase(line, at, "content-length:"))
            continue;
        present = true;
        size_t i = at + strlen("content-length:");
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        unsigned long long value = 0;
        size_t digits = 0;
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
            if (value > (~0ull - 9) / 10)
                return false;
            value = value * 10 + static_cast<unsigned>(line[i] - '0');
        }
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (digits == 0 || i != line.size())
            return false;
        length = value;
        return true;
    }
    return false;
}

} // namespace

CMessageReader::CMessageReader(int fd, size_t maxBody)
    : m_fd(fd)
    , m_maxBody(maxBody)
{
}

bool CMessageReader::Fill()
{
    if (m_eof)
        return false;
    if (m_begin == m_end)
        m_begin = m_end = 0;
    if (m_end == sizeof(m_buffer)) {
        memmove(m_buffer, m_buffer + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    for (;;) {
        ssize_t got = read(m_fd, m_buffer + m_end, sizeof(m_buffer) - m_end);
        if (got > 0) {
            m_end += static_cast<size_t>(got);
            return true;
        }
        if (got < 0 && errno == EINTR)
            continue;
        m_eof = true;
        return false;
    }
}

// One header line without its CR LF (a bare LF ends one too). False at the end of the input;
// `cut` tells whether a partial line was lost there.
bool CMessageReader::ReadLine(std::string& line, bool& cut)
{
    line.clear();
    cut = false;
    for (;;) {
        const char* start = m_buffer + m_begin;
        const void* feed = memchr(start, '\n', m_end - m_begin);
        size_t take = feed ? static_cast<size_t>(static_cast<const char*>(feed) - start) : m_end - m_begin;
        if (line.size() < MAX_HEADER_LINE)
            line.append(start, std::min(take, MAX_HEADER_LINE - line.size()));
        m_begin += take;
        if (feed) {
            ++m_begin;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        if (!Fill()) {
            cut = !line.empty();
            return false;
        }
    }
}

bool CMessageReader::Skip(unsigned long long count)
{
    while (count > 0) {
        if (m_begin == m_end && !Fill())
            return false;
        size_t take = static_cast<size_t>(std::min<unsigned long long>(count, m_end - m_begin));
        m_begin += take;
        count -= take;
    }
    return true;
}

CMessageReader::Result CMessageReader::Next(std::string& body, size_t& bodyLength)
{
    body.clear();
    bodyLength = 0;
    unsigned long long length = 0;
    bool haveLength = false;
    bool sawAnything = false;
    std::string line;
    for (;;) {
        bool cut = false;
        if (!ReadLine(line, cut))
            return sawAnything || cut ? Result::Cut : Result::End;
        if (line.empty()) {
            if (!sawAnything)
                continue; // blank lines between messages
            break;
        }
        sawAnything = true;
        unsigned long long value = 0;
        bool present = false;
        if (ParseContentLength(line, value, present)) {
            length = value;
            haveLength = true;
        } else if (present) {
            haveLength = false; // a length that is no number spoils the block
        }
    }
    if (!haveLength) {
        m_lastLength = 0;
        return Result::BadHeader;
    }
    m_lastLength = length;
    if (length > m_maxBody)
        return Skip(length) ? Result::TooLarge : Result::Cut;

    size_t size = static_cast<size_t>(length);
    body.assign(size + PADDING, '\0');
    size_t have = std::min(size, m_end - m_begin);
    memcpy(body.data(), m_buffer + m_begin, have);
    m_begin += have;
    // The rest goes straight into the body, without passing through the buffer.
    while (have < size) {
        ssize_t got = read(m_fd, body.data() + have, size - have);
        if (got > 0) {
            have += static_cast<size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        m_eof = true;
        body.clear();
        return Result::Cut;
    }
    bodyLength = size;
    return Result::Message;
}
