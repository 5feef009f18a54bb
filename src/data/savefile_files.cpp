/*
 * Moves the savefile between disk and memory and runs the commands built on it. A load reads the
 * whole file, checks its version bytes, snapshots the state that a bad file could overwrite, and
 * hands the bytes to savefile_read; on failure the snapshot is given back before the error is
 * shown. A save has savefile_write build the image, and replace_savefile puts it on disk by way of
 * a ".new" file. save_game wraps that in messages and a temporary death cause, while
 * retire_or_suicide only sets flags on the player. Both directions work on the path in
 * savefile_path.
 */
#include "data/savefile_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <vector>

#include "core/files.h"
#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "data/character_list.h"
#include "core/lib_paths.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/object_data.h"
#include "data/player_files.h"
#include "data/savefile_bytes.h"
#include "data/savefile_dungeon.h"
#include "data/savefile_layout.h"
#include "state/options.h"
#include "state/play_state.h"
#include "state/monster_list.h"
#include "objects/item_sets.h"
#include "state/object_record.h"
#include "platform/machine.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "world/level_mapping.h"

bool (*savefile_fault_hook)(savefile_step step) = nullptr;
int64_t savefile_sync_microseconds = 0;

namespace {

// Must equal the VERSION_ constants of savefile_layout.cpp: savefile_load compares the file's
// version with these, so a mismatch would report freshly written files as converted.
constexpr uint8_t PROGRAM_MAJOR = 1, PROGRAM_MINOR = 0, PROGRAM_PATCH = 0;

bool fault(savefile_step step) { return savefile_fault_hook && savefile_fault_hook(step); }

void show(const char* text) { message_show(text); }

template <typename... A>
void showf(const char* format, const A&... a) {
    char text[SAVEFILE_NOTE_SIZE];
    format_bounded(text, sizeof text, format, a...);
    message_show(text);
}

// Reads a whole file of at most SAVEFILE_LARGEST bytes. 0; 1 when it cannot
// be opened; 2 when it cannot be read; 3 when it is too large.
int read_whole_file(const char* path, std::vector<uint8_t>* out) {
    const int fd = file_open_binary(path, O_RDONLY);
    if (fd < 0) return 1;
    out->clear();
    uint8_t chunk[16384];
    int result = 0;
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0) {
            result = 2;
            break;
        }
        if (n == 0) break;
        // Tested before the chunk is appended, so out never grows past the limit: a file of
        // exactly SAVEFILE_LARGEST bytes passes, one byte more gives 3.
        if (out->size() + static_cast<size_t>(n) > SAVEFILE_LARGEST) {
            result = 3;
            break;
        }
        out->insert(out->end(), chunk, chunk + n);
    }
    file_close(fd);
    return result;
}

// What a failed load must give back, so that a new character inherits
// nothing of the file.
struct load_snapshot {
    player_settings_record settings;
    int16_t autosave = 0;
    std::array<uint8_t, STATUS_ROW_KIND_SLOTS> status_rows{};
    uint8_t tall = 0, precise = 0;
    int16_t cy = 0, cx = 0;
    std::vector<monster_memory> memories;
    std::vector<uint8_t> kind_memory;
    std::vector<quest_record> quests;
    int32_t lives = 0;

    void take() {
        settings = player_settings;
        autosave = autosave_frequency;
        status_rows = status_row_kinds;
        tall = more_tall_display;
        precise = map_display_precise_fit;
        cy = clear_y;
        cx = clear_x;
        // A table that is still null is skipped and its vector stays empty, so give_back then has
        // nothing to copy for it.
        if (monster_memory_list) memories.assign(monster_memory_list, monster_memory_list + size_limits.monster_races);
        kind_memory.clear();
        // Only the memory byte of each kind is kept, as that is the one field of a kind that
        // object_memory_block changes.
        for (int k = 0; object_kind_list && k < size_limits.object_kinds; k++) kind_memory.push_back(object_kind_list[k].memory);
        if (quest_list) quests.assign(quest_list, quest_list + size_limits.quests);
        lives = lives_count;
    }
    void give_back() const {
        player_settings = settings;
        autosave_frequency = autosave;
        status_row_kinds = status_rows;
        more_tall_display = tall;
        map_display_precise_fit = precise;
        clear_y = cy;
        clear_x = cx;
        if (monster_memory_list) std::copy(memories.begin(), memories.end(), monster_memory_list);
        for (size_t k = 0; k < kind_memory.size(); k++) object_kind_list[k].memory = kind_memory[k];
        if (quest_list) std::copy(quests.begin(), quests.end(), quest_list);
        lives_count = static_cast<uint16_t>(lives);
        // From here on nothing is restored but emptied: messages, level and inventory may be half
        // filled by the file, and no earlier copy of them was taken.
        free_message_log();
        empty_current_level();
        for (object_entry& o : inventory) clear_object_entry(&o);
        player->dead = 0;
        turn = 0;
    }
};

int load_failed(const char* reason) {
    showf("Error (%s) reading %d.%d.%d savefile.", reason, savefile_version_major, savefile_version_minor,
          savefile_version_patch);
    settle_message_line();
    return 1;
}

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
    // An injected write fault returns before any byte goes out, leaving an empty ".new" file that
    // replace_savefile then deletes.
    if (fault(savefile_step::write)) return false;
    return file_write_chunked(fd, bytes.data(), bytes.size()) == 0;
}

int64_t microseconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t).count();
}

// The directory part of a path ("." when there is none).
void directory_of(const char* path, char* out, size_t size) {
    copy_bounded(out, path, size);
    char* slash = std::strrchr(out, '/');
    if (!slash) {
        copy_bounded(out, ".", size);
    } else if (slash == out) {
        // The only slash is the leading one, so it is kept: "/hero" gives "/", while
        // "lib/save/hero" gives "lib/save" below.
        out[1] = '\0';
    } else {
        *slash = '\0';
    }
}

// Writes the image under ".new", checks it, and renames it over the savefile.
bool replace_savefile(const std::vector<uint8_t>& image) {
    char fresh[SAVEFILE_PATH_SIZE];
    format_bounded(fresh, sizeof fresh, "%s.new", static_cast<const char*>(savefile_path));
    // ".new" adds exactly 4 characters. Any other length means the name was cut to fit the buffer,
    // and a cut name could be that of some other file, so nothing is deleted or created.
    if (std::strlen(fresh) != std::strlen(savefile_path) + 4) return false;
    file_delete(fresh);
    savefile_sync_microseconds = 0;
    file_access_begin();
    const int fd = fault(savefile_step::create) ? -1 : file_create(fresh, 0644);
    file_access_end();
    if (fd < 0) return false;
    bool ok = write_all(fd, image);
    if (ok) {
        const auto t = std::chrono::steady_clock::now();
        ok = !fault(savefile_step::sync) && file_sync(fd) == 0;
        savefile_sync_microseconds += microseconds_since(t);
    }
    // A close can report a write error that the earlier calls did not, so its failure also counts
    // against the save.
    if (file_close(fd) != 0) ok = false;
    if (ok) {
        // Read back through a new descriptor and compared byte for byte while the previous
        // savefile is still in place; a mismatch costs only the ".new" file.
        std::vector<uint8_t> back;
        ok = read_whole_file(fresh, &back) == 0 && back == image && !fault(savefile_step::compare);
    }
    // Both names lie in the same directory, so the rename swaps the files in one step and the
    // savefile's name refers to either the old or the new content.
    if (ok) ok = !fault(savefile_step::rename) && file_rename(fresh, savefile_path) == 0;
    if (!ok) {
        file_delete(fresh);
        return false;
    }
    char dir[SAVEFILE_PATH_SIZE];
    directory_of(savefile_path, dir, sizeof dir);
    // Syncing the directory makes the rename itself durable. Its result does not change the return
    // value, since the new file has already taken the old one's place.
    const auto t = std::chrono::steady_clock::now();
    file_sync_directory(dir);
    savefile_sync_microseconds += microseconds_since(t);
    return true;
}

}  // namespace

int savefile_load(bool quiet) {
    character_loaded = 0;
    turn = 0;
    player->dead = 0;
    if (!savefile_path[0]) {
        show("No savefile specified.");
        settle_message_line();
        return -1;
    }
    std::vector<uint8_t> file;
    const int got = read_whole_file(savefile_path, &file);
    if (got == 1) {
        if (quiet) return -1;
        showf("Savefile %s does not exist.", static_cast<const char*>(savefile_path));
        settle_message_line();
        return -1;
    }
    savefile_version_major = savefile_version_minor = savefile_version_patch = savefile_version_extra = 0;
    if (got == 2) return load_failed("Cannot read savefile");
    if (got == 3) return load_failed("savefile too large");
    if (file.size() < SAVEFILE_VERSION_BYTES) return load_failed("Cannot read savefile");
    savefile_version_major = file[0];
    savefile_version_minor = file[1];
    savefile_version_patch = file[2];
    savefile_version_extra = file[3];
    if (savefile_version_major == 0 && savefile_version_minor * 10 + savefile_version_patch < 99) {
        showf("Quelmire %d.%d.%d cannot read pre-0.9.9 save files.", PROGRAM_MAJOR, PROGRAM_MINOR, PROGRAM_PATCH);
        settle_message_line();
        return 1;
    }
    terminal_clear();
    load_snapshot before;
    before.take();
    const int r = savefile_read(file);
    // turn was set to 0 on entry and player_block fills it from the file, so a 0 here means the
    // file holds no started game, even though it parsed.
    if (r != 0 || turn == 0) {
        // Runs before load_failed because it frees the message log; the error shown afterwards is
        // not dropped with it.
        before.give_back();
        return load_failed(r != 0 ? "Cannot parse savefile" : "Broken savefile");
    }
    if (savefile_version_major != PROGRAM_MAJOR || savefile_version_minor != PROGRAM_MINOR ||
        savefile_version_patch != PROGRAM_PATCH) {
        showf("Converted a %d.%d.%d savefile.", savefile_version_major, savefile_version_minor, savefile_version_patch);
    }
    character_loaded = 1;
    if (player->dead) {
        // A dead character is normally not resumed. With request_wizard_mode it is revived as it
        // stands; otherwise lives_count goes up, the turn counters restart at 0 and
        // character_ready is not set here, which leaves the caller to make a new character.
        player->dead = 0;
        if (request_wizard_mode) {
            character_ready = 1;
            refresh_worn_sets();
            return 0;
        }
        lives_count++;
        level_start_turn = 0;
        turn = 0;
        return 0;
    }
    refresh_worn_sets();
    character_ready = 1;
    // Replaces the "(saved)" that save_game puts in the file. With negative hit points the stored
    // cause is left alone.
    if (player->hp_now >= 0) copy_bounded(player->death_cause, "(alive and well)", sizeof player->death_cause);
    return 0;
}

bool savefile_save() {
    std::vector<uint8_t> image;
    bool ok = savefile_path[0] && savefile_write(&image) == 0;
    if (ok) ok = replace_savefile(image);
    if (ok) {
        character_saved = 1;
        character_ready = 1;
    }
    // Runs whether or not the save worked; ok alone carries the result.
    character_list_write();
    return ok;
}

bool save_game(bool autosave) {
    if (!autosave) interrupt_player(0);
    settle_message_line();
    process_pending_updates();
    show(autosave ? "Autosaving the game..." : "Saving game...");
    terminal_refresh();
    // Only the file is meant to carry "(saved)"; the running game gets "(alive and well)" back
    // below, after success and failure alike.
    copy_bounded(player->death_cause, "(saved)", sizeof player->death_cause);
    // The file of an autosave holds a turn one higher than the game: at turn 500 it stores 501,
    // and the game goes on from 500.
    if (autosave) turn++;
    const bool ok = savefile_save();
    if (autosave) turn--;
    if (ok) {
        show("done.");
    } else {
        show("Failed to save the game!  Check to see if the \"lib/save\" directory exists.   ");
        show("On multi-user machines, the problem may be that you're not allowed to over-write the savefile you're "
             "using.");
    }
    copy_bounded(player->death_cause, "(alive and well)", sizeof player->death_cause);
    return ok;
}

void save_command() { save_game(false); }

void retire_or_suicide() {
    request_input_flush(0);
    player_record& p = *player;
    if (p.winner) {
        if (!prompt_yes_no("Do you want to retire?")) return;
        copy_bounded(p.death_cause, "Ripe Old Age", sizeof p.death_cause);
    } else {
        if (!prompt_yes_no("Do you really want to suicide?")) return;
        char key = 0;
        if (!prompt_for_key("Please verify SUICIDE by typing the '@' sign: ", &key) || key != '@') return;
        copy_bounded(p.death_cause, "(Quit the game)", sizeof p.death_cause);
    }
    // Reached only after every question was confirmed, so backing out at a prompt changes nothing.
    // Nothing is saved here; the flags tell the game loop to leave the level and stop.
    p.dead = 1;
    p.game_running = 0;
    p.leave_level = 1;
}
