#include "probe.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {
std::mutex g_mutex;
std::map<std::pair<std::string, DWORD>, int> g_counts;
std::map<std::string, HINSTANCE> g_instances;
} // namespace

extern "C" {

void K32ProbeRecord(const char* module, DWORD reason, HINSTANCE instance)
{
    std::lock_guard lock(g_mutex);
    ++g_counts[{module, reason}];
    g_instances[module] = instance;
}

int K32ProbeCount(const char* module, DWORD reason)
{
    std::lock_guard lock(g_mutex);
    auto it = g_counts.find({module, reason});
    return it == g_counts.end() ? 0 : it->second;
}

HINSTANCE K32ProbeInstance(const char* module)
{
    std::lock_guard lock(g_mutex);
    auto it = g_instances.find(module);
    return it == g_instances.end() ? nullptr : it->second;
}

void K32ProbeReset()
{
    std::lock_guard lock(g_mutex);
    g_counts.clear();
    g_instances.clear();
}

} // extern "C"
