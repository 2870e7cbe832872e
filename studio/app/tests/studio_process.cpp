#include "studio_process.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace studiotest {

StudioRun RunStudio(const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment, const std::string& directory,
    unsigned long long addressSpace)
{
    StudioRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return run;
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (!directory.empty() && chdir(directory.c_str()) != 0)
            _exit(126);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        rlimit limit {addressSpace, addressSpace};
        if (addressSpace && setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(125);
        std::vector<std::string> all = {KODRIN_STUDIO_PATH, "--headless"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) == child)
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

StudioRun RunScript(const std::string& scriptPath, const std::string& script,
    const std::vector<std::string>& moreArguments,
    const std::vector<std::pair<std::string, std::string>>& environment)
{
    kodrin::test::WriteFileBytes(scriptPath, script);
    std::vector<std::string> arguments = {"--script", scriptPath};
    arguments.insert(arguments.end(), moreArguments.begin(), moreArguments.end());
    return RunStudio(arguments, environment);
}

unsigned ModeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

int CountPixels(const std::string& path, uint32_t rgb, int rows)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return -1;
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr))
        return -1;
    size_t end = rows < 0 ? pixels.size() : std::min(pixels.size(), size_t(rows) * png.width * 3);
    int count = 0;
    for (size_t i = 0; i + 2 < end; i += 3) {
        uint32_t pixel = uint32_t(pixels[i]) << 16 | uint32_t(pixels[i + 1]) << 8 | pixels[i + 2];
        count += pixel == rgb;
    }
    return count;
}

} // namespace studiotest
