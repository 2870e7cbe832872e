// xclip, run beside a test that checks the X selections: the test's own program must keep taking
// its events meanwhile, so that it can answer xclip's requests.
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace kodrin::test {

class XclipPeer {
public:
    // Starts "xclip arguments..." with `input` on its standard input.
    XclipPeer(const std::vector<std::string>& arguments, const std::string& input);
    ~XclipPeer();
    XclipPeer(const XclipPeer&) = delete;
    XclipPeer& operator=(const XclipPeer&) = delete;

    // False when xclip could not be started (it is not installed).
    bool Started() const { return m_started; }
    // Calls `pump` every few milliseconds until xclip ends, and gives what it printed. False when it
    // failed, or did not end within ten seconds (it is stopped then).
    bool Finish(const std::function<void()>& pump, std::string* output = nullptr);

private:
    void Drain();

    pid_t m_pid = -1;
    bool m_started = false;
    bool m_exited = false;
    int m_output = -1;
    std::string m_read;
    std::thread m_writer;
};

} // namespace kodrin::test
