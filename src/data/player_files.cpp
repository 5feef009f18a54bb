/*
 * Turns the character's full name into a short base name and a savefile path, and runs the name
 * prompt. The prompt edits the full name, has derive_savefile_name rebuild the base name and path
 * in the shared player_settings and savefile_path, then claims the path by creating an empty file
 * there. An empty savefile_path means that no usable path could be made, and the prompt then
 * leaves without touching the disk.
 */
#include "data/player_files.h"

#include <fcntl.h>

#include <cerrno>

#include <cstring>

#include "core/files.h"
#include "core/format.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "core/strings.h"
#include "ui/text_output.h"
#include "core/lib_paths.h"
#include "state/options.h"

uint8_t character_loaded = 0;
uint8_t character_ready = 0;
char savefile_path[SAVEFILE_PATH_SIZE] = {};

namespace {

bool plain_alnum(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Room for the ".new" the save appends.
constexpr size_t NEW_SUFFIX = 4;

// Opening for reading is the test, so a file that is there but cannot be opened counts as absent.
bool file_exists(const char* path) {
    const int fd = file_open_binary(path, O_RDONLY);
    if (fd < 0) return false;
    file_close(fd);
    return true;
}

}  // namespace

int join_save_path(char* out, size_t size, const char* name) {
    if (!lib_dir_save || !lib_dir_save[0]) {
        if (out && size) out[0] = '\0';
        return -1;
    }
    char dir[SAVEFILE_PATH_SIZE];
    // The slashes are cut from a local copy, which leaves lib_dir_save as it is. The cut stops at
    // one character, so a root directory "/" survives.
    copy_bounded(dir, lib_dir_save, sizeof dir);
    // The directory is kept with its '/'; join_path adds its own.
    size_t n = std::strlen(dir);
    while (n > 1 && dir[n - 1] == '/') dir[--n] = '\0';
    return join_path_checked(out, size, dir, name);
}

bool valid_base_name(const char* name) {
    if (!name) return false;
    size_t n = 0;
    for (; name[n]; n++) {
        // Reached with a character at index n, so eight pass and a ninth, at n == 8, is refused.
        if (n >= BASE_NAME_LIMIT) return false;
        if (!plain_alnum(static_cast<unsigned char>(name[n])) && name[n] != '_') return false;
    }
    return n > 0;
}

void derive_savefile_name(bool with_path) {
    player_settings.full_name[FULL_NAME_LIMIT] = '\0';
    if (!player_settings.base_name[0]) copy_bounded(player_settings.base_name, "PLAYER", PLAYER_NAME_SIZE);
    // Leaving here keeps the base name and the path, so a new full name does not move an existing
    // character to another savefile.
    if (!with_path) return;
    char base[BASE_NAME_LIMIT + 1] = {};
    int n = 0;
    for (const char* p = player_settings.full_name; *p && n < BASE_NAME_LIMIT; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        // The table covers bytes 128 to 255, hence the shift; its result still has to pass the
        // letter and digit test below.
        if (c >= 128) c = ascii_fallback_table[c - 128];
        // One character in gives one out: "Al Bo-3xyz" becomes "Al_Bo_3x", cut at eight.
        base[n++] = plain_alnum(c) ? static_cast<char>(c) : '_';
    }
    copy_bounded(player_settings.base_name, n ? base : "PLAYER", PLAYER_NAME_SIZE);
    char path[SAVEFILE_PATH_SIZE + 1];
    // Cleared before the join, so both early returns below leave the path empty and not the one of
    // an earlier name.
    savefile_path[0] = '\0';
    if (join_save_path(path, sizeof path, player_settings.base_name) != 0) return;
    // With its suffix and the zero byte a path must fit 256 bytes: 251 characters pass (251 + 4 =
    // 255), 252 do not.
    if (std::strlen(path) + NEW_SUFFIX >= SAVEFILE_PATH_SIZE) return;
    copy_bounded(savefile_path, path, SAVEFILE_PATH_SIZE);
}

void prompt_player_name() {
    static constexpr const char* prompt = "Enter a name for your character: ";
    const bool check = !character_ready || option_on(option_id::change_save_names);
    // The derivation overwrites all three values, so all three are kept to undo a refused name.
    char old_full[PLAYER_NAME_SIZE], old_base[PLAYER_NAME_SIZE], old_path[SAVEFILE_PATH_SIZE];
    copy_bounded(old_full, player_settings.full_name, sizeof old_full);
    copy_bounded(old_base, player_settings.base_name, sizeof old_base);
    copy_bounded(old_path, savefile_path, sizeof old_path);
    for (;;) {
        char name[PLAYER_NAME_SIZE];
        copy_bounded(name, player_settings.full_name, sizeof name);
        put_line(prompt, 0, 0);
        set_cursor_position(0, static_cast<int>(std::strlen(prompt)));
        const bool typed = edit_line(name, PLAYER_NAME_SIZE, false);
        clear_row(0);
        // This round has changed nothing yet, and a refused earlier round has put the old values
        // back, so Escape needs no undo.
        if (!typed) return;
        copy_bounded(player_settings.full_name, name, PLAYER_NAME_SIZE);
        derive_savefile_name(check);
        if (!check) return;
        if (!savefile_path[0]) return;
        // The name is taken by making its savefile, new and empty.
        file_access_begin();
        const int fd = file_create(savefile_path, 0644);
        // errno is copied at once because file_access_end may make calls that change it.
        const int why = errno;
        file_access_end();
        if (fd >= 0) {
            file_close(fd);
            return;
        }
        // Only a file that is there can be overwritten; any other failure is
        // the save's to report.
        if (why != EEXIST && !file_exists(savefile_path)) return;
        message_show("Using that name would overwrite a previous savefile.");
        if (prompt_yes_no("Really do this?")) return;
        // The three go back together, or the name and the path would disagree; the next round is
        // then prefilled with the old name.
        copy_bounded(player_settings.full_name, old_full, PLAYER_NAME_SIZE);
        copy_bounded(player_settings.base_name, old_base, PLAYER_NAME_SIZE);
        copy_bounded(savefile_path, old_path, SAVEFILE_PATH_SIZE);
    }
}
