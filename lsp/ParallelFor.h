// Runs f(i) for every i below count on up to eight threads (as many as the process may run on),
// the calling thread among them; returns when all are done. f(i, worker) learns which worker it
// runs on, from 0, so that each worker can keep its own state.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include <sched.h>

inline unsigned WorkerCount(size_t jobs)
{
    cpu_set_t set;
    unsigned cpus = sched_getaffinity(0, sizeof(set), &set) == 0 ? static_cast<unsigned>(CPU_COUNT(&set)) : 1;
    return static_cast<unsigned>(std::max<size_t>(1, std::min<size_t>({jobs, cpus, 8})));
}

template <class F> void ParallelFor(size_t count, unsigned workers, F&& f)
{
    std::atomic<size_t> next {0};
    auto work = [&](unsigned worker) {
        for (size_t i; (i = next.fetch_add(1)) < count;)
            f(i, worker);
    };
    std::vector<std::thread> threads;
    for (unsigned worker = 1; worker < workers; ++worker)
        threads.emplace_back(work, worker);
    work(0);
    for (std::thread& thread : threads)
        thread.join();
}
