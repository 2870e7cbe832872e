// The benchmark programs' source file: sqlite3.c, named by KODRIN_BENCH_SQLITE (bench/run sets it).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kodrin::bench {

// The file's bytes, or an empty string (with a message once) when it cannot be read.
inline const std::string& SqliteSource()
{
    static const std::string bytes = [] {
        std::string text;
        const char* path = getenv("KODRIN_BENCH_SQLITE");
        if (!path || !*path) {
            fprintf(stderr, "KODRIN_BENCH_SQLITE is not set: run bench/run, or point it at sqlite3.c\n");
            return text;
        }
        FILE* file = fopen(path, "rb");
        if (!file) {
            fprintf(stderr, "cannot open %s\n", path);
            return text;
        }
        char block[1 << 16];
        size_t got;
        while ((got = fread(block, 1, sizeof(block), file)) > 0)
            text.append(block, got);
        fclose(file);
        return text;
    }();
    return bytes;
}

} // namespace kodrin::bench
