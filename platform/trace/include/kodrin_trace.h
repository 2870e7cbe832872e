// Traces on named channels, in the manner of a debug channel per module: off unless
// KODRIN_TRACE lists the channel ("loader,registry", or "all"). Each line is
// "<CLOCK_MONOTONIC nanoseconds> <channel> <message>", written to stderr or appended to the file
// KODRIN_TRACE_FILE names. KODRIN_DEBUG_OUTPUT, the older switch, turns on "debug" and "loader".
//
// A source declares its channel once and traces through it:
//     kodrin::TraceChannel g_trace("loader");
//     KODRIN_TRACE(g_trace, "loaded %s", path.c_str());
// A channel that is off costs a load and a test: the environment is read once per channel.
#pragma once

#include <atomic>

namespace kodrin {

class TraceChannel {
public:
    explicit constexpr TraceChannel(const char* name)
        : m_name(name)
    {
    }
    TraceChannel(const TraceChannel&) = delete;
    TraceChannel& operator=(const TraceChannel&) = delete;

    const char* Name() const { return m_name; }
    bool On() const
    {
        State state = m_state.load(std::memory_order_relaxed);
        return state == State::Unread ? Read() : state == State::On;
    }
    // For a channel a program may switch while it runs: the environment is read again on the next On().
    void Reread() const { m_state.store(State::Unread, std::memory_order_relaxed); }

    // One line, from printf's format and arguments; the stamp and the line end are added.
    void Write(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // Text as it is, without stamp or line end: what a program hands a debugger.
    void WriteText(const char* text) const;

private:
    enum class State { Unread, Off, On };
    bool Read() const;

    const char* m_name;
    mutable std::atomic<State> m_state {State::Unread};
};

} // namespace kodrin

#define KODRIN_TRACE(channel, ...)                                                                           \
    do {                                                                                                     \
        if ((channel).On())                                                                                  \
            (channel).Write(__VA_ARGS__);                                                                    \
    } while (false)
