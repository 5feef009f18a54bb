#pragma once
// Helpers for the tests of the limits, terrain and vault files: private
// edit and data directories, and parsing a fixture text the way the loader
// does (lines, then the record checks) without quitting on an error.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/strings.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "../test_support.h"

// Points lib_dir_edit and lib_dir_data at fresh directories (or the edit
// directory at a given one) and restores them afterwards; also collects the
// messages the data files show.
class data_dirs_test : public ::testing::Test {
protected:
    std::string edit_dir;
    std::string data_dir;
    char* saved_edit = nullptr;
    char* saved_data = nullptr;
    size_limits_record saved_limits;
    void (*saved_hook)(const char*) = nullptr;

    static std::vector<std::string>& shown() {
        static std::vector<std::string> messages;
        return messages;
    }
    static void capture(const char* text) { shown().emplace_back(text); }

    void SetUp() override {
        static int serial = 0;
        const std::string root = test_temp_dir() + "lib" + std::to_string(++serial);
        edit_dir = root + "/edit";
        data_dir = root + "/data";
        std::filesystem::create_directories(edit_dir);
        std::filesystem::create_directories(data_dir);
        saved_edit = lib_dir_edit;
        saved_data = lib_dir_data;
        lib_dir_edit = string_duplicate(edit_dir.c_str());
        lib_dir_data = string_duplicate(data_dir.c_str());
        saved_limits = size_limits;
        saved_hook = data_file_message_hook;
        data_file_message_hook = capture;
        shown().clear();
    }
    void TearDown() override {
        string_release(lib_dir_edit);
        string_release(lib_dir_data);
        lib_dir_edit = saved_edit;
        lib_dir_data = saved_data;
        size_limits = saved_limits;
        data_file_message_hook = saved_hook;
    }

    // Reads the edit files from dir instead of the private edit directory.
    void use_edit_dir(const std::string& dir) {
        string_release(lib_dir_edit);
        lib_dir_edit = string_duplicate(dir.c_str());
        edit_dir = dir;
    }

    void write_edit(const std::string& name, const std::string& text) {
        std::ofstream(edit_dir + "/" + name) << text;
    }
    std::string raw_path(const std::string& name) const { return data_dir + "/" + name + ".raw"; }
    std::vector<uint8_t> read_raw(const std::string& name) const {
        std::ifstream in(raw_path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Rewrites a cache and dates it after its text, so the next load reads it.
    void write_raw(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(raw_path(name), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        struct timeval later[2];
        gettimeofday(&later[0], nullptr);
        later[0].tv_sec += 60;
        later[1] = later[0];
        utimes(raw_path(name).c_str(), later);
    }

    // Limits good enough for small fixtures.
    static void set_fixture_limits(uint16_t features = 16, uint16_t vaults = 8) {
        size_limits = size_limits_record{};
        size_limits.text_bytes = 8192;
        size_limits.name_bytes = 4096;
        size_limits.features = features;
        size_limits.vaults = vaults;
        size_limits.artifacts = 256;
        size_limits.monster_races = 800;
        size_limits.monsters = 300;
    }
};

inline uint16_t raw_u16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}
inline uint32_t raw_u32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(raw_u16(b, at)) | static_cast<uint32_t>(raw_u16(b, at + 2)) << 16;
}

// Parses text with the header's own line parser into freshly zeroed
// buffers, then runs the record checks as the loader does. 0 or the first
// error code; the header keeps what was parsed (free with data_file_free).
inline int parse_fixture(const std::string& text, data_file_header* header, bool run_checks = true) {
    data_file_free(header);
    auto zeroed = [](size_t n) {
        void* p = memory_alloc(n ? n : 1);
        std::memset(p, 0, n ? n : 1);
        return p;
    };
    header->records = zeroed(static_cast<size_t>(header->record_count) * header->record_stride);
    if (header->name_capacity) header->names = static_cast<char*>(zeroed(header->name_capacity));
    if (header->text_capacity) header->texts = static_cast<char*>(zeroed(header->text_capacity));
    std::string copy = text;
    FILE* stream = fmemopen(copy.data(), copy.size(), "r");
    if (!stream) return -1;
    char line[DATA_FILE_LINE_SIZE];
    int code = edit_file_parse_lines(stream, line, sizeof line, header, header->line_parser);
    std::fclose(stream);
    if (code || !run_checks || !header->check_record) return code;
    for (int i = 0; i < header->record_count; i++) {
        code = header->check_record(*header, i);
        if (code) return code;
    }
    return 0;
}
