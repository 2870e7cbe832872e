// A writer killed at any instant leaves the old hive or the new one, never a torn one.
#include "registry_test_util.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kodrin::test;

namespace {

const char kKey[] = "Software\\Velmora\\Kodrin";
constexpr int kIterations = 400;
constexpr size_t kPayloadBytes = 24 * 1024;

// One value whose every byte depends on the generation, so that a mixture of two hives shows.
std::string Payload(uint32_t generation)
{
    std::string bytes(kPayloadBytes, '\0');
    memcpy(bytes.data(), &generation, 4);
    for (size_t i = 4; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((generation * 131 + i * 17) & 0xFF);
    return bytes;
}

// The generation the hive holds, or -1 when what it holds is no generation at all.
long long GenerationInHive()
{
    StoredValue stored = QueryValue(HKEY_CURRENT_USER, kKey, "Payload");
    if (stored.status != ERROR_SUCCESS || stored.type != REG_BINARY || stored.bytes.size() != kPayloadBytes)
        return -1;
    uint32_t generation;
    memcpy(&generation, stored.bytes.data(), 4);
    return stored.bytes == Payload(generation) ? generation : -1;
}

TEST(KilledWriter, LeavesTheOldOrTheNewHiveWhereverItDies)
{
    ScopedRegistryDir registry;
    ASSERT_EQ(SetValue(HKEY_CURRENT_USER, kKey, "Payload", REG_BINARY, Payload(0)), ERROR_SUCCESS);
    // Other values and keys ride along, so each write rewrites a hive of some size.
    for (int k = 0; k < 20; ++k) {
        std::string path = std::string(kKey) + "\\Sub" + std::to_string(k);
        ASSERT_EQ(SetValue(HKEY_CURRENT_USER, path.c_str(), "Text", REG_SZ, std::string(200, 'a' + k) + '\0'),
            ERROR_SUCCESS);
    }

    // How long one whole write takes here, so that the kills can be spread from before a write
    // starts to after it is done. Only the spread depends on it; no result does.
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(
        RunInChild([] { return SetValue(HKEY_CURRENT_USER, kKey, "Payload", REG_BINARY, Payload(1)); }), 0);
    auto writeTime
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(GenerationInHive(), 1);

    const unsigned seed = RandomSeed();
    SCOPED_TRACE(SeedNote(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delayMicroseconds(0, writeTime.count() * 3 / 2 + 100);

    uint32_t current = 1;
    int finished = 0, changed = 0;
    for (int i = 1; i <= kIterations; ++i) {
        const uint32_t next = current + 1;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            LONG status = SetValue(HKEY_CURRENT_USER, kKey, "Payload", REG_BINARY, Payload(next));
            _exit(status == ERROR_SUCCESS ? 0 : 1);
        }
        usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the writer failed in iteration " << i;
            ++finished;
        }

        long long found = GenerationInHive();
        ASSERT_TRUE(found == current || found == next)
            << "iteration " << i << " found generation " << found << " after " << current;
        // A writer that finished has its value on disk.
        if (WIFEXITED(status)) {
            ASSERT_EQ(found, next) << "iteration " << i;
        }
        changed += found == next;
        current = static_cast<uint32_t>(found);
        ASSERT_TRUE(FilesStartingWith(registry.path(), "HKEY_CURRENT_USER.reg.corrupt").empty())
            << "iteration " << i;
    }
    // The rest of the hive came through every kill too, as a fresh process reads it.
    EXPECT_EQ(RunInChild([&] {
        for (int k = 0; k < 20; ++k) {
            std::string path = std::string(kKey) + "\\Sub" + std::to_string(k);
            if (QueryValue(HKEY_CURRENT_USER, path.c_str(), "Text").bytes != std::string(200, 'a' + k) + '\0')
                return 1;
        }
        return GenerationInHive() == current ? 0 : 2;
    }),
        0);
    RecordProperty("write_time_us", static_cast<int>(writeTime.count()));
    RecordProperty("writers_that_finished", finished);
    RecordProperty("writes_that_reached_the_disk", changed);
}

} // namespace
