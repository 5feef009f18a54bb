#pragma once
// Helpers shared by the test binaries.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// A directory of this test process's own, removed when the process ends, so
// that tests running in parallel (and both build configurations) never share
// a file. The result ends with '/'.
inline const std::string& test_temp_dir() {
    struct owned_dir {
        std::string path;
        pid_t owner = getpid();
        owned_dir() {
            const char* base = std::getenv("TMPDIR");
            std::string pattern = std::string(base && *base == '/' ? base : "/tmp") + "/quelmire-test-XXXXXX";
            if (mkdtemp(pattern.data()) == nullptr) std::abort();
            path = pattern + "/";
        }
        ~owned_dir() {
            // A forked child (a death test) that exits must not take the parent's files.
            if (getpid() != owner) return;
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static owned_dir dir;
    return dir.path;
}
