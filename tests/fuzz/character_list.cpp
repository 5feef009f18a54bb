// The saved-character list "global.svg" in a save directory holding a few
// savefiles: whatever it holds, the list read, written back and read again
// gives the same entries.
#include <cstring>
#include <string>
#include <vector>

#include "data/character_list.h"
#include "core/lib_paths.h"
#include "data/player_files.h"
#include "fuzz_support.h"
#include "state/options.h"
#include "state/player_record.h"

namespace {

struct entry {
    uint8_t alive;
    std::string name, text;
    bool operator==(const entry&) const = default;
};

std::vector<entry> read_list() {
    const int n = character_list_read();
    if (n < 0 || n > CHARACTER_LIST_SIZE) fuzz_fail("a list count outside the list");
    std::vector<entry> out;
    for (int i = 0; i < n; i++) {
        if (!std::memchr(character_list_names[i], 0, CHARACTER_LIST_NAME_SIZE) ||
            !std::memchr(character_list_texts[i], 0, CHARACTER_LIST_TEXT_SIZE))
            fuzz_fail("an unterminated list entry");
        out.push_back({character_list_alive[i], character_list_names[i], character_list_texts[i]});
    }
    return out;
}

void save_path(char* out, size_t size, const char* name) {
    if (join_save_path(out, size, name) != 0) fuzz_fail("join_save_path");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_game_start();
    fuzz_input_start();
    static bool made = false;
    if (!made) {
        made = true;
        // The savefiles the list may name; an entry for any other is dropped.
        for (const char* name : {"PLAYER", "Wren", "Ashford", "Z"}) {
            char path[SAVEFILE_PATH_SIZE];
            save_path(path, sizeof path, name);
            fuzz_write_file(path, reinterpret_cast<const uint8_t*>("x"), 1);
        }
    }
    char list[SAVEFILE_PATH_SIZE];
    save_path(list, sizeof list, "global.svg");
    fuzz_write_file(list, data, size);
    // No current character: the list is written back as it was read.
    player_settings.base_name[0] = '\0';
    const std::vector<entry> before = read_list();
    character_list_write();
    const std::vector<entry> after = read_list();
    const size_t kept = std::min<size_t>(before.size(), CHARACTER_LIST_SIZE - 1);
    if (after.size() != kept || !std::equal(after.begin(), after.end(), before.begin()))
        fuzz_fail("the list written back reads as other entries");
    return 0;
}
