// lsp_session_bench FILE [--no-change] SERVER [ARG...]
// One session of a language server over its standard input and output, timed as its client sees
// it: after initialize, the didOpen of FILE and a documentSymbol request are written, and the time
// runs from the first byte written to the last byte of the symbols' answer read. Then (unless
// --no-change) one character is inserted in the middle line of the file by an incremental
// didChange, and the next documentSymbol is timed the same way. The session ends with shutdown
// and exit. Prints "<open ns> <change ns> <peak resident KB of the server> <answer bytes>".
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long long Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string Quote(const std::string& text)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string Frame(const std::string& body)
{
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class Session {
public:
    Session(int in, int out)
        : m_in(in)
        , m_out(out)
    {
    }

    void Write(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t wrote = write(m_in, bytes.data() + done, bytes.size() - done);
            if (wrote <= 0) {
                fprintf(stderr, "lsp_session_bench: the server stopped reading\n");
                exit(1);
            }
            done += static_cast<size_t>(wrote);
        }
    }

    // Reads messages until the answer to `id`; returns its body's size and the time its last byte came.
    size_t Await(int id, long long& when)
    {
        for (;;) {
            std::string body = Next(when);
            rapidjson::Document message;
            message.Parse(body.c_str(), body.size());
            if (message.IsObject() && message.HasMember("id") && !message.HasMember("method")
                && message["id"].IsInt() && message["id"].GetInt() == id) {
                if (message.HasMember("error")) {
                    fprintf(stderr, "lsp_session_bench: request %d failed: %s\n", id, body.c_str());
                    exit(1);
                }
                return body.size();
            }
            // A request of the server's own gets an empty answer, so that it does not wait on us.
            if (message.IsObject() && message.HasMember("id") && message.HasMember("method")) {
                rapidjson::StringBuffer buffer;
                rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
                message["id"].Accept(writer);
                Write(Frame(
                    "{\"jsonrpc\":\"2.0\",\"id\":" + std::string(buffer.GetString()) + ",\"result\":null}"));
            }
        }
    }

private:
    std::string Next(long long& when)
    {
        for (;;) {
            size_t end = m_buffer.find("\r\n\r\n");
            if (end != std::string::npos) {
                size_t at = m_buffer.find("Content-Length:");
                size_t length = strtoul(m_buffer.c_str() + at + 15, nullptr, 10);
                if (m_buffer.size() >= end + 4 + length) {
                    when = Now();
                    std::string body = m_buffer.substr(end + 4, length);
                    m_buffer.erase(0, end + 4 + length);
                    return body;
                }
            }
            char block[1 << 16];
            ssize_t got = read(m_out, block, sizeof(block));
            if (got <= 0) {
                fprintf(stderr, "lsp_session_bench: the server ended the session\n");
                exit(1);
            }
            m_buffer.append(block, static_cast<size_t>(got));
        }
    }

    int m_in;
    int m_out;
    std::string m_buffer;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: lsp_session_bench FILE [--no-change] SERVER [ARG...]\n");
        return 2;
    }
    std::string path = argv[1];
    int first = 2;
    bool change = true;
    if (strcmp(argv[first], "--no-change") == 0) {
        change = false;
        ++first;
    }
    std::string text;
    if (FILE* file = fopen(path.c_str(), "rb")) {
        char block[1 << 16];
        size_t got;
        while ((got = fread(block, 1, sizeof(block), file)) > 0)
            text.append(block, got);
        fclose(file);
    } else {
        fprintf(stderr, "lsp_session_bench: cannot read %s\n", path.c_str());
        return 2;
    }
    char absolute[4096];
    std::string uri = "file://" + std::string(realpath(path.c_str(), absolute) ? absolute : path.c_str());

    int toServer[2], fromServer[2];
    if (pipe(toServer) != 0 || pipe(fromServer) != 0)
        return 2;
    signal(SIGPIPE, SIG_IGN);
    pid_t child = fork();
    if (child == 0) {
        dup2(toServer[0], 0);
        dup2(fromServer[1], 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(toServer[1]);
        close(fromServer[0]);
        execvp(argv[first], argv + first);
        _exit(127);
    }
    close(toServer[0]);
    close(fromServer[1]);
    Session session(toServer[1], fromServer[0]);

    long long when = 0;
    session.Write(
        Frame("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{\"processId\":null,"
              "\"rootUri\":null,\"capabilities\":{\"textDocument\":{\"documentSymbol\":{"
              "\"hierarchicalDocumentSymbolSupport\":true}}}}}"));
    session.Await(1, when);
    session.Write(Frame("{\"jsonrpc\":\"2.0\",\"method\":\"initialized\",\"params\":{}}"));

    std::string symbols
        = "{\"jsonrpc\":\"2.0\",\"id\":ID,\"method\":\"textDocument/documentSymbol\",\"params\":{"
          "\"textDocument\":{\"uri\":"
        + Quote(uri) + "}}}";
    auto symbolsRequest = [&](int id) {
        std::string body = symbols;
        body.replace(body.find("ID"), 2, std::to_string(id));
        return Frame(body);
    };
    std::string open
        = Frame("{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{\"textDocument\":{"
                "\"uri\":"
              + Quote(uri) + ",\"languageId\":\"c\",\"version\":1,\"text\":" + Quote(text) + "}}}")
        + symbolsRequest(2);
    // The messages are written beside the reading, so that a server that talks while it reads
    // does not wait on a full pipe.
    long long start = Now();
    std::thread writer([&] { session.Write(open); });
    size_t answer = session.Await(2, when);
    writer.join();
    long long opened = when - start;

    long long changed = 0;
    if (change) {
        size_t lines = 0;
        for (char c : text)
            lines += c == '\n';
        std::string edit
            = Frame(
                  "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didChange\",\"params\":{\"textDocument\":{"
                  "\"uri\":"
                  + Quote(uri)
                  + ",\"version\":2},\"contentChanges\":[{\"range\":{\"start\":"
                    "{\"line\":"
                  + std::to_string(lines / 2) + ",\"character\":1},\"end\":{\"line\":"
                  + std::to_string(lines / 2) + ",\"character\":1}},\"text\":\"x\"}]}}")
            + symbolsRequest(3);
        start = Now();
        session.Write(edit);
        session.Await(3, when);
        changed = when - start;
    }

    session.Write(Frame("{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":\"shutdown\",\"params\":null}"));
    session.Await(4, when);
    session.Write(Frame("{\"jsonrpc\":\"2.0\",\"method\":\"exit\",\"params\":null}"));
    close(toServer[1]);
    int status = 0;
    rusage usage;
    wait4(child, &status, 0, &usage);
    printf("%lld %lld %ld %zu\n", opened, changed, usage.ru_maxrss, answer);
    return 0;
}
