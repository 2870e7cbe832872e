// Writers in several processes at once: nothing that any of them wrote is lost.
#include "registry_test_util.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

// The add-in's settings as several studio processes write them at once: the same four values of the
// same key, over and over. Each value read, during the writes or after, is whole and is one that a
// process wrote; after the last write each value is some process's last one.
struct SettingValue {
    const char* name;
    DWORD type;
    size_t size;
};

const SettingValue kSettingValues[] = {
    {"Colors", REG_BINARY, 640},
    {"Comment", REG_SZ, 120},
    {"Revision", REG_SZ, 90},
    {"WindowPos", REG_BINARY, 16},
};

constexpr int kRounds = 25;
const char kSettingsKey[] = "Software\\Velmora\\Kodrin";

// Bytes that name their writer and round throughout, so that a mixture of two writes shows.
std::string SettingData(const SettingValue& value, int process, int round)
{
    std::string bytes(value.size, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('A' + (process * 7 + round * 3 + int(i)) % 26);
    bytes[0] = static_cast<char>('a' + process);
    bytes[1] = static_cast<char>('a' + round);
    if (value.type == REG_SZ)
        bytes.back() = '\0';
    return bytes;
}

// The round of the stored value's writer, or -1 when the bytes are no process's whole write.
int RoundOf(const SettingValue& value, const StoredValue& stored, int* process)
{
    if (stored.status != ERROR_SUCCESS || stored.type != value.type || stored.bytes.size() != value.size)
        return -1;
    *process = stored.bytes[0] - 'a';
    int round = stored.bytes[1] - 'a';
    if (*process < 0 || *process >= kProcesses || round < 0 || round >= kRounds)
        return -1;
    return stored.bytes == SettingData(value, *process, round) ? round : -1;
}

TEST(ConcurrentWriters, StudiosWritingTheSettingsKeyAtOnceLeaveWholeValues)
{
    ScopedRegistryDir registry;
    RunWritersTogether([](int p) {
        for (int round = 0; round < kRounds; ++round) {
            for (const SettingValue& value : kSettingValues) {
                if (SetValue(HKEY_CURRENT_USER, kSettingsKey, value.name, value.type,
                        SettingData(value, p, round)))
                    return 1;
            }
            for (const SettingValue& value : kSettingValues) {
                int writer = -1;
                if (RoundOf(value, QueryValue(HKEY_CURRENT_USER, kSettingsKey, value.name), &writer) < 0)
                    return 2;
            }
        }
        return 0;
    });

    // A process that has not watched the writes reads the hive afresh.
    const std::string hive = ReadFileBytes(registry.path() + "/HKEY_CURRENT_USER.reg");
    TempDir fresh;
    WriteFileBytes(fresh.file("HKEY_CURRENT_USER.reg"), hive);
    int status = RunInChild([&] {
        setenv("KODRIN_REGISTRY_DIR", fresh.path().c_str(), 1);
        for (const SettingValue& value : kSettingValues) {
            int writer = -1;
            if (RoundOf(value, QueryValue(HKEY_CURRENT_USER, kSettingsKey, value.name), &writer)
                != kRounds - 1)
                return 1;
        }
        return 0;
    });
    EXPECT_EQ(status, 0) << hive;
    EXPECT_TRUE(FilesStartingWith(fresh.path(), "HKEY_CURRENT_USER.reg.corrupt").empty());
    EXPECT_TRUE(FilesStartingWith(registry.path(), "HKEY_CURRENT_USER.reg.corrupt").empty());
    EXPECT_TRUE(FilesStartingWith(registry.path(), "HKEY_CURRENT_USER.reg.tmp").empty());
}

} // namespace
