// kodrin-lsp: Kodrin's outline, line counts and actions for any editor that speaks the Language
// Server Protocol, over standard input and output.
#include "LanguageServer.h"

#include <kodrin_version.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char HELP[]
    = "usage: kodrin-lsp [--stdio] [--max-message-size BYTES]\n"
      "       kodrin-lsp --version | --help\n"
      "\n"
      "A language server for C and C++ sources: speaks the Language Server Protocol 3.17 on standard\n"
      "input and output. It answers document symbols (Kodrin's outline, by the keyword rules of your\n"
      "settings under HKEY_CURRENT_USER\\Software\\Velmora\\Kodrin), include links, a code lens with the\n"
      "line counts, and the commands kodrin.insertFunctionComments, kodrin.insertRevision,\n"
      "kodrin.saveBookmarks, kodrin.loadBookmarks, kodrin.switchSourceHeader and kodrin.openStdAfx.\n"
      "Bookmark files are written to BookMarks/ in the current directory, as the add-in writes them.\n"
      "\n"
      "  --max-message-size BYTES  the largest message read (default 268435456); a larger one is\n"
      "                            answered with an error and skipped\n"
      "  --stdio                   accepted and ignored: standard input and output are the only way\n"
      "                            the server speaks, and editors pass it to servers started so\n"
      "\n"
      "Exit status: 0 after shutdown and exit, 1 when the input ended or exit came without shutdown,\n"
      "2 for a usage error.\n";

const size_t DEFAULT_MAX_MESSAGE = 256u << 20;

int UsageError(const std::string& message)
{
    fprintf(stderr,
        "kodrin-lsp: %s\nusage: kodrin-lsp [--stdio] [--max-message-size BYTES] | --version | --help\n",
        message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    size_t maxMessage = DEFAULT_MAX_MESSAGE;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--version") {
            fputs(KODRIN_VERSION_LINE("kodrin-lsp"), stdout);
            return kodrin::AnsweredStatus("kodrin-lsp");
        }
        if (argument == "--help" || argument == "-h") {
            fputs(HELP, stdout);
            return kodrin::AnsweredStatus("kodrin-lsp");
        }
        if (argument == "--max-message-size" || argument.rfind("--max-message-size=", 0) == 0) {
            std::string value;
            if (argument == "--max-message-size") {
                if (i + 1 >= argc)
                    return UsageError("--max-message-size needs a value");
                value = argv[++i];
            } else {
                value = argument.substr(strlen("--max-message-size="));
            }
            char* end = nullptr;
            unsigned long long number = strtoull(value.c_str(), &end, 10);
            if (value.empty() || value[0] == '-' || *end != '\0' || number == 0 || number > (1ull << 31))
                return UsageError("--max-message-size takes a number of bytes from 1 to 2147483648");
            maxMessage = static_cast<size_t>(number);
            continue;
        }
        // Editors pass --stdio to every server they start this way; it is the only way we speak.
        if (argument == "--stdio")
            continue;
        return UsageError("unknown argument '" + argument + "'");
    }
    // A client that goes away makes writes fail; that ends the server, not a signal.
    signal(SIGPIPE, SIG_IGN);
    // A large document comes and its outline goes in fewer turns through larger pipes (where the
    // ends are pipes; the system's limit for one is 1 MB unless raised).
    for (int fd : {STDIN_FILENO, STDOUT_FILENO})
        fcntl(fd, F_SETPIPE_SZ, 1 << 20);
    CLanguageServer server(STDIN_FILENO, STDOUT_FILENO, maxMessage);
    return server.Run();
}
