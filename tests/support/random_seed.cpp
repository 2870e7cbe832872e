#include "kodrin_test.h"

#include <cstdlib>
#include <random>

namespace kodrin::test {

unsigned RandomSeed()
{
    if (const char* given = std::getenv("KODRIN_TEST_SEED")) {
        char* end = nullptr;
        unsigned long value = std::strtoul(given, &end, 10);
        if (*given && end && !*end)
            return static_cast<unsigned>(value);
    }
    return std::random_device()();
}

std::string SeedNote(unsigned seed)
{
    return "seed " + std::to_string(seed) + " (KODRIN_TEST_SEED=" + std::to_string(seed) + " repeats it)";
}

} // namespace kodrin::test
