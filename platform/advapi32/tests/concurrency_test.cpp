// Writers in several processes at once: nothing that any of them wrote is lost.
#include "registry_test_util.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace kodrin::test;

namespace {

constexpr int kProcesses = 8;
constexpr int kValuesEach = 50;

std::string NameOf(int process, int value)
{
    return "p" + std::to_string(process) + "_v" + std::to_string(value);
}

std::string DataOf(int process, int value)
{
    return std::string(4, static_cast<char>(process)) + std::to_string(value * 7919);
}

// Starts every writer, then lets them go at once so that their writes overlap.
void RunWritersTogether(const std::function<int(int)>& writer)
{
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(gate[1]);
            char go;
            if (read(gate[0], &go, 1) != 0)
                _exit(100);
            _exit(writer(p));
        }
        children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
    }
}

TEST(ConcurrentWriters, DistinctValuesFromEveryProcessAllSurvive)
{
    ScopedRegistryDir registry;
    RunWritersTogether([](int p) {
        for (int v = 0; v < kValuesEach; ++v) {
            std::string data = DataOf(p, v);
            if (SetValue(HKEY_CURRENT_USER, "Software\\Shared", NameOf(p, v).c_str(), REG_BINARY, data))
                return 1;
        }
        return 0;
    });
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                  nullptr, nullptr, nullptr),
        ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(values, DWORD(kProcesses * kValuesEach));
    for (int p = 0; p < kProcesses; ++p) {
        for (int v = 0; v < kValuesEach; ++v) {
            StoredValue back = QueryValue(HKEY_CURRENT_USER, "Software\\Shared", NameOf(p, v).c_str());
            EXPECT_EQ(back.status, ERROR_SUCCESS) << NameOf(p, v);
            EXPECT_EQ(back.bytes, DataOf(p, v)) << NameOf(p, v);
        }
    }
    EXPECT_TRUE(FilesStartingWith(registry.path(), "HKEY_CURRENT_USER.reg.corrupt").empty());
    EXPECT_TRUE(FilesStartingWith(registry.path(), "HKEY_CURRENT_USER.reg.tmp").empty());
}

TEST(ConcurrentWriters, KeysCreatedAndDeletedByOthersDoNotUndoEachOther)
{
    ScopedRegistryDir registry;
    // Each process makes its own keys under one parent and deletes every other one again.
    RunWritersTogether([](int p) {
        for (int v = 0; v < 20; ++v) {
            std::string path = "Classes\\P" + std::to_string(p) + "\\K" + std::to_string(v);
            HKEY key = nullptr;
            DWORD disposition = 0;
            if (RegCreateKeyExA(
                    HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition)
                || disposition != REG_CREATED_NEW_KEY)
                return 1;
            RegCloseKey(key);
            if (v % 2 == 1 && RegDeleteKeyA(HKEY_CLASSES_ROOT, path.c_str()))
                return 2;
        }
        return 0;
    });
    for (int p = 0; p < kProcesses; ++p) {
        for (int v = 0; v < 20; ++v) {
            std::string path = "Classes\\P" + std::to_string(p) + "\\K" + std::to_string(v);
            HKEY key = nullptr;
            LONG status = RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key);
            EXPECT_EQ(status, v % 2 == 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND) << path;
            if (key)
                RegCloseKey(key);
        }
    }
}

} // namespace
