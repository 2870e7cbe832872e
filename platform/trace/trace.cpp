#include "kodrin_trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace kodrin {

namespace {

bool Listed(std::string_view list, std::string_view name)
{
    while (!list.empty()) {
        size_t end = list.find_first_of(", ");
        std::string_view item = list.substr(0, end);
        if (item == name || item == "all")
            return true;
        if (end == std::string_view::npos)
            break;
        list.remove_prefix(end + 1);
    }
    return false;
}

bool Set(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

// One write, so that lines of several threads or processes do not interleave.
void Emit(const std::string& text)
{
    const char* path = std::getenv("KODRIN_TRACE_FILE");
    if (path && *path) {
        int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ssize_t ignored = write(fd, text.data(), text.size());
            (void)ignored;
            close(fd);
            return;
        }
    }
    fflush(stderr);
    ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
}

} // namespace

bool TraceChannel::Read() const
{
    const char* list = std::getenv("KODRIN_TRACE");
    bool on = (list && Listed(list, m_name))
        || (Set("KODRIN_DEBUG_OUTPUT")
            && (std::strcmp(m_name, "debug") == 0 || std::strcmp(m_name, "loader") == 0));
    m_state.store(on ? State::On : State::Off, std::memory_order_relaxed);
    return on;
}

void TraceChannel::Write(const char* format, ...) const
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char stamp[64];
    snprintf(stamp, sizeof stamp, "%lld %s ", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
        m_name);
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string line = stamp;
    if (length > 0) {
        size_t start = line.size();
        line.resize(start + static_cast<size_t>(length) + 1);
        vsnprintf(line.data() + start, static_cast<size_t>(length) + 1, format, again);
        line.resize(start + static_cast<size_t>(length));
    }
    va_end(again);
    line += '\n';
    Emit(line);
}

void TraceChannel::WriteText(const char* text) const
{
    if (text)
        Emit(text);
}

} // namespace kodrin
