#include "kodrin_test_locale.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace kodrin::test {

LocaleFolder::LocaleFolder(const std::vector<std::string>& names)
{
    std::vector<pid_t> builders;
    for (const std::string& name : names) {
        size_t dot = name.find('.');
        std::string source = name.substr(0, dot);
        std::string charmap = dot == std::string::npos ? "UTF-8" : name.substr(dot + 1);
        std::string target = m_dir.file(name);
        // -c: the sources' own warnings do not stop the build.
        std::vector<std::string> arguments = {"localedef", "-c", "-i", source, "-f", charmap, target};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawnp(&pid, "localedef", &quiet, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&quiet);
        builders.push_back(pid);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        int status = 0;
        if (builders[i] > 0)
            waitpid(builders[i], &status, 0);
        struct stat info;
        if (builders[i] <= 0 || stat((m_dir.file(names[i]) + "/LC_CTYPE").c_str(), &info) != 0)
            m_error += (m_error.empty() ? "" : ", ") + names[i];
    }
    if (!m_error.empty())
        m_error = "localedef could not build " + m_error
            + " (are the sources of Debian's locales package there?)";
}

} // namespace kodrin::test
