#pragma once
// Private user and pref directories for a test fixture, in place of the
// library's, so that what a test saves never meets another test's files.

#include <filesystem>
#include <string>

#include "core/strings.h"
#include "core/lib_paths.h"
#include "test_support.h"

class private_lib_dirs {
protected:
    // The private user directory (no trailing '/').
    std::string user_dir;

    // Fresh user and pref directories under the test's own temporary
    // directory, named from the stem; the library's are kept for later.
    void use_private_lib_dirs(const std::string& stem) {
        static int serial = 0;
        const std::string root = test_temp_dir() + stem + std::to_string(++serial);
        user_dir = root + "/user";
        std::filesystem::create_directories(user_dir);
        std::filesystem::create_directories(root + "/pref");
        saved_user = lib_dir_user;
        saved_pref = lib_dir_pref;
        lib_dir_user = string_duplicate(user_dir.c_str());
        lib_dir_pref = string_duplicate((root + "/pref").c_str());
    }
    // The library's directories back.
    void restore_lib_dirs() {
        string_release(lib_dir_user);
        string_release(lib_dir_pref);
        lib_dir_user = saved_user;
        lib_dir_pref = saved_pref;
    }

private:
    char* saved_user = nullptr;
    char* saved_pref = nullptr;
};
