// Writes the savefile seeds of the fuzz targets from fixed-seed characters,
// so they always follow the current format and no binary file is kept in the
// checkout: "fuzz_savefile_seeds <out>" makes <out>/savefile_raw/ (whole
// files) and <out>/savefile_fields/ (the plain bytes between the version and
// the sums), and <out>/datafile_cache/ (the caches of the data-file text
// seeds that parse, under the cache target's small limits). The characters: one new in the town, one on a dungeon level
// with objects, monsters and a loaded monster trap, and one dead.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/strings.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/savefile_bytes.h"
#include "data/savefile_layout.h"
#include "fuzz_support.h"
#include "game/option_menus.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "game/play_stand_ins.h"
#include "data/savefile_dungeon.h"
#include "monsters/monster_list.h"
#include "objects/creation.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "player/birth.h"
#include "state/player_record.h"
#include "player/recalculation.h"
#include "player/skills.h"
#include "world/generate.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/trap_list.h"

#include "../../quick_character.h"

// The fuzz harness calls this entry; the seed maker has none of its own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }

namespace {

void make_character(const char* name, uint32_t seed) {
    fuzz_savefile_reset();
    rng_quick_mode = 0;
    rng_seed_table(seed);
    make_quick_human(name);
}

void build_level(int depth) {
    empty_current_level();
    player->dungeon_level = static_cast<int16_t>(depth);
    if (player->deepest_level < depth) player->deepest_level = static_cast<int16_t>(depth);
    make_level();
    level_is_live = 1;
}

// A monster trap next to the player, loaded with a fresh object.
bool load_a_monster_trap() {
    static constexpr int steps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    for (const auto& step : steps) {
        const int y = player->pos_y + step[0], x = player->pos_x + step[1];
        if (!trap_placement_allowed(y, x)) continue;
        int slot = 1;
        while (slot < size_limits.traps && trap_list[slot].kind) slot++;
        if (slot >= size_limits.traps) return false;
        object_entry o{};
        if (!create_object_for_depth(&o, false, false, false)) continue;
        const int16_t held = obtain_object_slot();
        if (!held) return false;
        copy_object_entry(&object_list[held], &o);
        object_list[held].holder = static_cast<int16_t>(-slot);
        trap_list[slot] = trap_record{TRAP_MONSTER_TRAP, static_cast<uint8_t>(y), static_cast<uint8_t>(x), held, 0};
        if (trap_list_size <= slot) trap_list_size = static_cast<int16_t>(slot + 1);
        cave_info[y][x] |= cave_flags.has_trap;
        return true;
    }
    return false;
}

void* zeroed(size_t n) {
    void* p = memory_alloc(n ? n : 1);
    std::memset(p, 0, n ? n : 1);
    return p;
}

bool parses_cleanly(const fuzz_data_file& file, const std::string& text) {
    data_file_header header{};
    file.init(&header);
    header.records = zeroed(static_cast<size_t>(header.record_count) * header.record_stride);
    if (header.name_capacity) header.names = static_cast<char*>(zeroed(header.name_capacity));
    if (header.text_capacity) header.texts = static_cast<char*>(zeroed(header.text_capacity));
    std::string copy = text;
    FILE* stream = fmemopen(copy.data(), copy.size(), "r");
    char line[DATA_FILE_LINE_SIZE];
    int code = stream ? edit_file_parse_lines(stream, line, sizeof line, &header, header.line_parser) : -1;
    if (stream) std::fclose(stream);
    for (int i = 0; code == 0 && header.check_record && i < header.record_count; i++) code = header.check_record(header, i);
    data_file_free(&header);
    return code == 0;
}

std::string whole_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each text seed that parses under the small limits, loaded the way start-up
// loads it, gives the cache it writes.
void write_cache_seeds(const std::string& out) {
    const std::string scratch = fuzz_temp_dir() + "cache-seeds/";
    std::filesystem::create_directories(scratch + "edit");
    std::filesystem::create_directories(scratch + "data");
    char* saved_edit = lib_dir_edit;
    char* saved_data = lib_dir_data;
    lib_dir_edit = string_duplicate((scratch + "edit/").c_str());
    lib_dir_data = string_duplicate((scratch + "data/").c_str());
    fuzz_small_limits();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(QUELMIRE_SOURCE_DIR "/tests/fuzz/corpus/datafile_text", ec)) {
        const std::string input = whole_file(e.path());
        if (input.size() < 2) continue;
        const fuzz_data_file& file = fuzz_data_files[static_cast<uint8_t>(input[0]) % FUZZ_DATA_FILES];
        const std::string text = input.substr(1);
        if (!parses_cleanly(file, text)) continue;
        const std::string name = file.name;
        std::filesystem::remove(scratch + "data/" + name + ".raw", ec);
        std::ofstream(scratch + "edit/" + name + ".txt", std::ios::binary) << text;
        data_file_header header{};
        file.init(&header);
        data_file_load(file.name, &header);
        data_file_free(&header);
        const std::string cache = std::string(1, input[0]) + whole_file(scratch + "data/" + name + ".raw");
        fuzz_write_file(out + "/datafile_cache/" + e.path().filename().string(),
                        reinterpret_cast<const uint8_t*>(cache.data()), cache.size());
    }
    fuzz_shipped_limits();
    string_release(lib_dir_edit);
    string_release(lib_dir_data);
    lib_dir_edit = saved_edit;
    lib_dir_data = saved_data;
}

void write_seed(const std::string& out, const char* name) {
    std::vector<uint8_t> written;
    if (savefile_write(&written) != 0) fuzz_fail("a seed character cannot be saved");
    std::vector<uint8_t> plain = savefile_decode(written);
    if (plain.size() < 16 + SAVEFILE_SUM_BYTES) fuzz_fail("a seed file is too short");
    // The save time (bytes 8..11) is the wall clock's; a fixed one keeps the
    // seeds, and so a fuzz run, the same from run to run.
    const uint32_t fixed_time = 1700000000;
    for (int i = 0; i < 4; i++) plain[8 + static_cast<size_t>(i)] = static_cast<uint8_t>(fixed_time >> (8 * i));
    const std::vector<uint8_t> file = savefile_encode(plain);
    // A seed the reader refuses would leave the fuzzers short of the fields.
    fuzz_savefile_reset();
    if (savefile_read(file) != 0) fuzz_fail("a seed savefile does not load");
    fuzz_write_file(out + "/savefile_raw/" + name, file.data(), file.size());
    fuzz_write_file(out + "/savefile_fields/" + name, plain.data() + SAVEFILE_VERSION_BYTES,
                    plain.size() - SAVEFILE_VERSION_BYTES - SAVEFILE_SUM_BYTES);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_savefile_seeds <out>\n");
        return 2;
    }
    const std::string out = argv[1];
    for (const char* sub : {"/savefile_raw", "/savefile_fields", "/datafile_cache"}) std::filesystem::create_directories(out + sub);
    fuzz_common_setup();
    fuzz_game_start();

    write_cache_seeds(out);

    make_character("Townie", 101);
    build_level(0);
    write_seed(out, "town");

    make_character("Delver", 202);
    build_level(5);
    if (!load_a_monster_trap()) fuzz_fail("no monster trap next to the seed character");
    if (monster_count == 0 || object_count < 2) fuzz_fail("the seed level has no monsters or objects");
    write_seed(out, "dungeon");

    make_character("Fallen", 303);
    build_level(0);
    player->dead = 1;
    copy_bounded(player->death_cause, "a fall", sizeof player->death_cause);
    write_seed(out, "dead");
    return 0;
}
