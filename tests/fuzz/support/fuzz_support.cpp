/*
 * Gives the fuzz targets one process-wide game to run against and a way to put it back between
 * inputs. The first call to fuzz_game_start does the common setup, builds a private library tree,
 * runs the start-up and copies the limits and record tables into a snapshot. Later calls return at
 * once, and fuzz_savefile_reset writes the snapshot back over the live tables and clears the rest
 * by hand. The limits are swapped separately, through fuzz_small_limits and fuzz_shipped_limits.
 * Failures found here end in abort, so a fuzzer or test runner sees a crash.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "core/format.h"
#include "ui/messages.h"
#include "core/quarks.h"
#include "core/random.h"
#include "core/strings.h"
#include "data/datafile.h"
#include "game/init.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/object_data.h"
#include "data/savefile_dungeon.h"
#include "data/terrain.h"
#include "data/vaults.h"
#include "data/savefile_bytes.h"
#include "data/savefile_layout.h"
#include "game/invariants.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "monsters/monster_list.h"
#include "objects/object_record.h"
#include "objects/stores.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "game/startup.h"
#include "state/player_record.h"
#include "world/effects.h"
#include "world/generate.h"
#include "world/map_draw.h"
#include "monsters/monster_stand_ins.h"
#include "world/trap_list.h"

namespace {

// Makes a uniquely named directory when constructed and removes it with its contents when
// destroyed.
struct owned_dir {
    std::string path;
    // Remembered because a forked child inherits this object; without the check in the destructor,
    // a child that exits normally would delete the directory its parent still uses.
    pid_t owner = getpid();
    owned_dir() {
        // Targets write a file for every input: in memory when the machine
        // has a memory file system and no other place was asked for.
        const char* base = std::getenv("TMPDIR");
        // A TMPDIR that is unset, empty or relative counts as not given: "scratch" leads to
        // /dev/shm if that is writable, else to /tmp, while "/var/tmp" is used as it stands.
        std::string root = base && *base == '/' ? base : "/tmp";
        if (!(base && *base == '/') && access("/dev/shm", W_OK | X_OK) == 0) root = "/dev/shm";
        std::string pattern = root + "/quelmire-fuzz-XXXXXX";
        // mkdtemp replaces the X's inside the pattern itself, so afterwards the string holds the
        // real name.
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern + "/";
    }
    ~owned_dir() {
        if (getpid() != owner) return;
        // The overload taking an error code reports failure without throwing such an error; an
        // exception leaving a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The shipped records as start-up left them; loads change some in place.
struct shipped_snapshot {
    std::vector<feature_type> features;
    std::vector<flavor_record> flavors;
    std::vector<object_kind> kinds;
    std::vector<monster_kind> races;
    std::vector<quest_record> quests;
    std::vector<artifact_record> artifacts;
    std::vector<char> artifact_name_bytes;
};
shipped_snapshot shipped;
bool game_started = false;
size_limits_record shipped_limits;

}  // namespace

// The directory is made on the first call and removed by the static's destructor at normal exit.
// An abort runs no destructors, so after a failure the scratch files remain for a look.
const std::string& fuzz_temp_dir() {
    static owned_dir dir;
    return dir.path;
}

void fuzz_fail(const char* what) {
    std::fprintf(stderr, "fuzz harness: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

void fuzz_write_file(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) fuzz_fail("cannot create a scratch file");
    // An empty input skips the write, since its data pointer may be null, and leaves a file of
    // zero bytes.
    if (size && std::fwrite(data, 1, size, f) != size) fuzz_fail("cannot write a scratch file");
    std::fclose(f);
}

void fuzz_common_setup() {
    static bool done = false;
    if (done) return;
    done = true;
    // A reader must report bad input, never end the program.
    quit_hook = [](const char* msg) {
        std::fprintf(stderr, "a reader quit: %s\n", msg ? msg : "(no message)");
        std::fflush(stderr);
        std::abort();
    };
    data_file_message_hook = [](const char*) {};
    setenv("QUELMIRE_MACHINE", "headless", 1);
    reset_color_table();
    headless_reset();
    char name[] = "fuzz";
    char* argv[] = {name, nullptr};
    if (init_dos_display(1, argv) != 0) fuzz_fail("cannot open the headless display");
    (void)fuzz_temp_dir();
}

void fuzz_game_start() {
    if (game_started) return;
    game_started = true;
    fuzz_common_setup();
    const std::string lib = fuzz_temp_dir() + "lib/";
    std::filesystem::create_directories(lib);
    for (const char* shared : {"edit", "file", "help", "info", "pref", "xtra"}) {
        // These are links into the source tree, so a write through them would change the checkout.
        // Directories that a run writes to belong in the list below, which makes real ones.
        std::filesystem::create_directory_symlink(std::string(QUELMIRE_SOURCE_DIR "/lib/") + shared, lib + shared);
    }
    for (const char* own : {"data", "save", "apex", "bone", "user"}) std::filesystem::create_directories(lib + own);
    set_lib_paths(lib.c_str());
    game_data_init();
    // Taken after the start-up and before the copies, whose lengths come from the same counts.
    shipped_limits = size_limits;
    shipped.features.assign(feature_list, feature_list + size_limits.features);
    shipped.flavors.assign(flavor_list, flavor_list + size_limits.flavors);
    shipped.kinds.assign(object_kind_list, object_kind_list + size_limits.object_kinds);
    shipped.races.assign(monster_kind_list, monster_kind_list + size_limits.monster_races);
    shipped.quests.assign(quest_list, quest_list + size_limits.quests);
    shipped.artifacts.assign(artifact_list, artifact_list + size_limits.artifacts);
    // Copied by count and not as a C string, so a zero byte inside the block does not cut it
    // short.
    shipped.artifact_name_bytes.assign(artifact_names, artifact_names + artifact_name_size());
}

// State that an input can change and the next one can see has to be put back here, or a crash
// would depend on the inputs run before it.
void fuzz_savefile_reset() {
    if (!game_started) fuzz_fail("fuzz_savefile_reset before fuzz_game_start");
    empty_current_level();
    *player = player_record{};
    std::memset(&player_settings, 0, sizeof player_settings);
    set_option_defaults();
    // These two start above zero, so they must follow the memset, which would wipe them.
    player_settings.delay_factor = 5;
    player_settings.hitpoint_warn = 3;
    autosave_frequency = 0;
    more_tall_display = 0;
    map_display_precise_fit = 0;
    status_row_kinds.fill(0);
    free_message_log();
    set_up_message_log();
    free_quark_table();
    set_up_quark_table();
    // Pref files change the looks of terrain and flavors too.
    std::copy(shipped.features.begin(), shipped.features.end(), feature_list);
    // The copies write as many records as the snapshot holds, whatever size_limits says now.
    std::copy(shipped.flavors.begin(), shipped.flavors.end(), flavor_list);
    std::copy(shipped.kinds.begin(), shipped.kinds.end(), object_kind_list);
    std::copy(shipped.races.begin(), shipped.races.end(), monster_kind_list);
    std::copy(shipped.quests.begin(), shipped.quests.end(), quest_list);
    std::copy(shipped.artifacts.begin(), shipped.artifacts.end(), artifact_list);
    char* names = static_cast<char*>(memory_alloc(shipped.artifact_name_bytes.size()));
    std::memcpy(names, shipped.artifact_name_bytes.data(), shipped.artifact_name_bytes.size());
    replace_artifact_names(names, static_cast<uint32_t>(shipped.artifact_name_bytes.size()));
    // This loop runs to the current limit, so the shipped limits must be in force: under the small
    // ones only the first 24 memories would be cleared.
    for (int r = 0; r < size_limits.monster_races; r++) monster_memory_list[r] = monster_memory{};
    for (object_entry& o : inventory) clear_object_entry(&o);
    free_store_list();
    allocate_store_list();
    lives_count = 0;
    savefile_save_count = 0;
    savefile_time = 0;
    rng_index = 0;
    rng_table.fill(0);
    flavor_seed = town_seed = 0;
    glyph_count = monster_trap_count = theft_alert = 0;
    ghost_bone_number = 0;
    level_feeling = feeling_pending = 0;
    noise_total = 0;
    level_start_turn = 0;
    turn = 0;
    request_fiddle_mode = 0;
    savefile_last_note[0] = '\0';
}

// The order is part of the input format: a first byte of 12 gives 12 % 9 = 3, the object file, so
// moving a row changes what existing inputs test. The names also form the seed maker's scratch
// file names.
const fuzz_data_file fuzz_data_files[FUZZ_DATA_FILES] = {
    {"limits", limits_header_init},   {"terrain", terrain_header_init}, {"vault", vault_header_init},
    {"object", object_header_init},   {"artifact", artifact_header_init}, {"ego_item", ego_item_header_init},
    {"flavor", flavor_header_init},   {"monster", monster_header_init}, {"quest", quest_header_init},
};

void fuzz_small_limits() {
    if (!game_started) fuzz_fail("fuzz_small_limits before fuzz_game_start");
    // Starting from the shipped limits keeps the fields not set below at their shipped values,
    // whatever was in force before.
    size_limits = shipped_limits;
    size_limits.text_bytes = 4096;
    size_limits.name_bytes = 2048;
    size_limits.features = 96;
    size_limits.object_kinds = 24;
    size_limits.artifacts = 12;
    size_limits.ego_items = 12;
    size_limits.monster_races = 24;
    size_limits.vaults = 8;
    size_limits.quests = 8;
    size_limits.flavors = 24;
}

// Needs fuzz_game_start first, because shipped_limits is filled only there.
void fuzz_shipped_limits() { size_limits = shipped_limits; }

void fuzz_input_start(const char* keys) {
    fuzz_common_setup();
    std::string error;
    // A script that does not parse is the target's own mistake and not a finding about the input,
    // so the parser's message becomes the failure text.
    if (!headless_load_keys(keys, &error)) fuzz_fail(error.c_str());
    message_line_busy = 0;
    message_column = 0;
}

void fuzz_check_loaded_game() {
    if (player->dead || !level_is_live) return;
    // Saved levels may be edged with granite; the reader accepts that.
    invariant_checks_border = false;
    char what[160];
    // On failure the text in what is printed first, because fuzz_fail adds only a fixed word
    // before it aborts.
    if (!check_game_invariants(true, what, sizeof what)) {
        std::fprintf(stderr, "an accepted savefile gives a broken game: %s\n", what);
        fuzz_fail("invariant");
    }
}
