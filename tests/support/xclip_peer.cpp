#include "kodrin_xclip.h"

#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kodrin::test {

XclipPeer::XclipPeer(const std::vector<std::string>& arguments, const std::string& input)
{
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("xclip"));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    m_started = posix_spawnp(&m_pid, "xclip", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    m_output = out[0];
    fcntl(m_output, F_SETFL, O_NONBLOCK);
    // The input goes on its own thread: a large text fills the pipe before xclip reads it.
    m_writer = std::thread([fd = in[1], input] {
        for (size_t done = 0; done < input.size();) {
            ssize_t n = write(fd, input.data() + done, input.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        close(fd);
    });
}

XclipPeer::~XclipPeer()
{
    if (m_started && !m_exited) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_writer.joinable())
        m_writer.join();
    if (m_output >= 0)
        close(m_output);
}

void XclipPeer::Drain()
{
    char buffer[65536];
    for (ssize_t n; (n = read(m_output, buffer, sizeof buffer)) > 0;)
        m_read.append(buffer, static_cast<size_t>(n));
}

bool XclipPeer::Finish(const std::function<void()>& pump, std::string* output)
{
    if (!m_started)
        return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pump();
        Drain();
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exited = true;
            Drain();
            if (output)
                *output = m_read;
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace kodrin::test
