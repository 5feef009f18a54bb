/*
 * Runs the knowledge menu: a loop that draws the choices, reads a key and starts a browser, a
 * report or a list. The three browsers share run_browser and differ by browser_kind. It finds the
 * groups to list once at the start; then each pass draws the screen, which also collects the
 * selected group's members afresh, processes pending updates, and turns a key into a cursor move
 * or an inspection. Group numbers are rows of two constant tables, whose shape is checked at
 * compile time.
 */
#include "game/knowledge_menu.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/files.h"
#include "core/format.h"
#include "ui/help_viewer.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "data/high_scores.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/object_data.h"
#include "game/interface_commands.h"
#include "game/kill_count.h"
#include "objects/object_commands.h"
#include "state/options.h"
#include "game/play_stand_ins.h"
#include "state/monster_list.h"
#include "monsters/monster_recall.h"
#include "objects/creation.h"
#include "objects/object_names.h"
#include "objects/object_record.h"
#include "objects/self_knowledge.h"
#include "state/stores.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "world/level_mapping.h"

namespace {

constexpr std::array<object_group_row, OBJECT_GROUP_COUNT + 1> object_groups = {{
    {80, "Mushrooms"},
    {75, "Potions"},
    {70, "Scrolls"},
    {45, "Rings"},
    {40, "Amulets"},
    {39, "Light Sources"},
    {65, "Wands"},
    {55, "Staves"},
    {66, "Rods"},
    {23, "Swords"},
    {21, "Hafted Weapons"},
    {22, "Polearms"},
    {20, "Diggers"},
    {25, "Slings"},
    {26, "Bows"},
    {27, "Crossbows"},
    {16, "Missiles"},
    {30, "Boots"},
    {31, "Gloves"},
    {32, "Helms"},
    {33, "Crowns"},
    {34, "Shields"},
    {35, "Cloaks"},
    {36, "Soft Body Armor"},
    {37, "Hard Body Armor"},
    {38, "Dragon Scale Mail"},
    {90, "Books of Sorcery"},
    {91, "Books of Piety"},
    {92, "Stones of Nature"},
    {93, "Tomes of Necromancy"},
    {5, "Components"},
    {6, "Parchments"},
    {7, "Bottles"},
    {98, "Essences"},
    {0, nullptr},
}};

// Symbols are compared with a race's default_char, case included: "C" is canines and "c"
// centipedes. A race belongs to a row when its character occurs anywhere in the string, so "Dd"
// gathers two symbols in one group, and a symbol put in two rows would list its races twice.
constexpr std::array<monster_group_row, MONSTER_GROUP_COUNT + 1> monster_groups = {{
    {"", "uniques"},
    {"", "ghosts of adventurers past"},
    {"A", "angels"},
    {"a", "ants"},
    {"b", "bats"},
    {"B", "birds"},
    {"C", "canines"},
    {"c", "centipedes"},
    {"&I", "demons"},
    {"Dd", "dragons"},
    {"E", "elementals"},
    {"f", "felines"},
    {"e", "floating eyes"},
    {"F", "flying insects"},
    {"G", "ghosts"},
    {"P", "giants"},
    {"g", "golems"},
    {"p", "humans"},
    {"h", "humanoids"},
    {"H", "hybrids"},
    {"i", "icky things"},
    {"j", "jellies"},
    {"K", "killer beetles"},
    {"k", "kobolds"},
    {"l", "lice"},
    {"L", "liches"},
    {"$!?=\"'.`~^+<>()[]{}\\|/:", "mimics"},
    {"m", "molds"},
    {"M", "mummies"},
    {",", "mushroom patches"},
    {"n", "nagas"},
    {"@", "non-player characters"},
    {"O", "ogres"},
    {"o", "orcs"},
    {"q", "quadrupeds"},
    {"Q", "quylthulgs"},
    {"R", "reptiles"},
    {"#%", "rock monsters"},
    {"r", "rodents"},
    {"s", "skeletons"},
    {"J", "snakes"},
    {"S", "spiders"},
    {"t", "townspeople"},
    {"T", "trolls"},
    {"V", "vampires"},
    {"v*", "vortexes and storms"},
    {"W", "wights/wraiths"},
    {"w", "worm masses"},
    {"X", "xorns/xaren"},
    {"y", "yeeks"},
    {"Y", "yetis"},
    {"Z", "zephyr hounds"},
    {"z", "zombies"},
    {nullptr, nullptr},
}};


// If a row is dropped without lowering OBJECT_GROUP_COUNT, the end row moves up into the counted
// range and its tval 0 makes this check fail. A row too many does not fit the array.
constexpr bool object_groups_well_formed() {
    for (int i = 0; i < OBJECT_GROUP_COUNT; i++)
        if (object_groups[i].tval == 0 || !object_groups[i].name) return false;
    return object_groups[OBJECT_GROUP_COUNT].tval == 0;
}
static_assert(object_groups_well_formed());

constexpr size_t symbol_count(const char* s) { return std::string_view(s).size(); }
constexpr bool monster_groups_well_formed() {
    for (int i = 0; i < MONSTER_GROUP_COUNT; i++) {
        const monster_group_row& g = monster_groups[i];
        // The symbols go to strchr and the name is measured with strlen, so neither may be null in
        // a counted row.
        if (!g.symbols || !g.name) return false;
        // Only the uniques and the ghosts go without symbols.
        if ((symbol_count(g.symbols) == 0) != (i == MONSTER_GROUP_UNIQUES || i == MONSTER_GROUP_GHOSTS)) return false;
    }
    return monster_groups[MONSTER_GROUP_COUNT].symbols == nullptr;
}
static_assert(monster_groups_well_formed());
// Guards the escapes in the longest symbol string: the escaped quote and backslash count as one
// character each, which gives 23. It also pins the mimics to row 26, so a row inserted above them
// needs a change here.
static_assert(symbol_count(monster_groups[26].symbols) == 23 && std::string_view(monster_groups[26].name) == "mimics");

}  // namespace

const std::array<object_group_row, OBJECT_GROUP_COUNT + 1> object_group_table = object_groups;
const std::array<monster_group_row, MONSTER_GROUP_COUNT + 1> monster_group_table = monster_groups;

namespace {

constexpr uint8_t COLOR_WHITE = 1;
constexpr uint8_t COLOR_SLATE = 2;
constexpr uint8_t COLOR_BLUE = 6;
constexpr uint8_t COLOR_LIGHT_BLUE = 14;
constexpr int KEY_ESCAPE = 27;
// Title, headings and the rule take the rows above. In a window of 24 rows the list has 24 - 9 =
// 15 rows, 6 to 20, and the footer stands in row 22.
constexpr int FIRST_LIST_ROW = 6;
constexpr uint32_t RACE_UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t RACE_GHOST = monster_flag(monster_behaviour_flag_names, "PLAYER_GHOST");

int window_height() {
    int w = 80, h = 24;
    terminal_get_size(&w, &h);
    return h;
}

bool kind_aware(int kind) { return object_kind_list[kind].memory & object_memory.aware; }

// Artifacts that lie on the level or are carried without being identified:
// listing them would tell what they are.
std::vector<bool> hidden_artifacts() {
    std::vector<bool> hidden(static_cast<size_t>(std::max<int>(size_limits.artifacts, 0)), false);
    auto mark = [&hidden](const object_entry& o) {
        // An empty slot has k_idx 0 and an ordinary object artifact_idx 0. The bound keeps an
        // artifact number beyond the table from writing past the vector.
        if (o.k_idx && o.artifact_idx && o.artifact_idx < hidden.size() && !object_is_known(o))
            hidden[o.artifact_idx] = true;
    };
    if (object_list)
        for (int i = 1; i < object_list_size; i++)
            if (object_list[i].holder == 0) mark(object_list[i]);
    for (const object_entry& o : inventory) mark(o);
    return hidden;
}

// The end row is left out because its null name can't be measured. The result sets the column
// layout: 26 for "ghosts of adventurers past", 19 for "Tomes of Necromancy".
int longest_group_name(bool monsters) {
    size_t n = 0;
    if (monsters) {
        for (int i = 0; i < MONSTER_GROUP_COUNT; i++) n = std::max(n, std::strlen(monster_group_table[i].name));
    } else {
        for (int i = 0; i < OBJECT_GROUP_COUNT; i++) n = std::max(n, std::strlen(object_group_table[i].name));
    }
    return static_cast<int>(n);
}

// The group whose tval is the shot's takes whatever tval_is_ammo accepts, while other groups need
// an exact match. collect_group_objects has no such rule and compares tvals directly.
bool artifact_in_group(int artifact, int group) {
    const int t = artifact_list[artifact].tval;
    const int want = object_group_table[group].tval;
    return want == tval.shot ? tval_is_ammo(t) : t == want;
}

}  // namespace

// Sorts races by exclusive tests: ghosts go to the ghost row, uniques to the unique row, and the
// rest by symbol. A ghost that is also unique therefore counts as a ghost. An invalid group or a
// missing race list gives an empty vector and 0.
int collect_group_monsters(int group, std::vector<int>& out, int flags) {
    out.clear();
    if (!monster_kind_list || group < 0 || group >= MONSTER_GROUP_COUNT) return 0;
    const char* symbols = monster_group_table[group].symbols;
    const bool know_all = option_on(option_id::cheat_know);
    for (int r = 1; r < size_limits.monster_races; r++) {
        const monster_kind& k = monster_kind_list[r];
        if (!k.name || !k.rarity) continue;
        const bool ghost = k.behaviour_flags & RACE_GHOST;
        if (group == MONSTER_GROUP_GHOSTS) {
            if (!ghost || k.population == 0) continue;
        } else if (ghost) {
            continue;
        } else if (group == MONSTER_GROUP_UNIQUES) {
            if (!(k.gen_flags & RACE_UNIQUE)) continue;
        } else if ((k.gen_flags & RACE_UNIQUE) || !k.default_char || !std::strchr(symbols, k.default_char)) {
            // strchr also finds the string's closing zero, so without the default_char test a race
            // with character 0 would land in every group searched by symbol.
            continue;
        }
        // With neither COLLECT_UNKNOWN_TOO nor cheat_know, a race other than a ghost needs at
        // least one sighting; a missing memory list counts as no sightings.
        if (!(flags & COLLECT_UNKNOWN_TOO) && !ghost && !know_all &&
            (!monster_memory_list || monster_memory_list[r].sightings == 0))
            continue;
        out.push_back(r);
        if (flags & COLLECT_FIRST_ONLY) break;
    }
    return static_cast<int>(out.size());
}

int collect_group_objects(int group, std::vector<int>& out) {
    out.clear();
    if (!object_kind_list || group < 0 || group >= OBJECT_GROUP_COUNT) return 0;
    for (int i = 1; i < size_limits.object_kinds; i++) {
        const object_kind& k = object_kind_list[i];
        if (!k.name || !k.flavor || k.tval != object_group_table[group].tval) continue;
        // A kind whose alloc_chance entries are all zero is left out, even if it is aware or seen.
        if (std::all_of(k.alloc_chance.begin(), k.alloc_chance.end(), [](uint8_t c) { return c == 0; })) continue;
        if (!(k.memory & (object_memory.aware | object_memory.seen))) continue;
        out.push_back(i);
    }
    return static_cast<int>(out.size());
}

// A created artifact that is no longer in the object list or the pack is listed too, which is why
// the menu speaks of lost ones.
int collect_group_artifacts(int group, std::vector<int>& out) {
    out.clear();
    if (!artifact_list || group < 0 || group >= OBJECT_GROUP_COUNT) return 0;
    const std::vector<bool> hidden = hidden_artifacts();
    for (int a = 1; a < size_limits.artifacts; a++) {
        const artifact_record& r = artifact_list[a];
        if (!r.name || !r.created || !artifact_in_group(a, group) || hidden[a]) continue;
        out.push_back(a);
    }
    return static_cast<int>(out.size());
}

// offset is the index of the first group shown. Rows past the end of groups are still erased, so a
// shorter list leaves no old names behind.
void draw_group_list(int first_row, int rows, const std::vector<int>& groups, bool monsters, int selected,
                     int offset) {
    // The group column only: the divider and the members stay.
    const int width = longest_group_name(monsters) + 1;
    for (int i = 0; i < rows; i++) {
        const int row = first_row + i;
        // Erases the longest name plus one column. In the monster browser that is columns 0 to 26,
        // with the divider in column 27.
        terminal_erase(0, row, width);
        const int g = offset + i;
        if (g < 0 || g >= static_cast<int>(groups.size())) continue;
        char name[80];
        copy_bounded(name, monsters ? monster_group_table[groups[g]].name : object_group_table[groups[g]].name,
                     sizeof name);
        if (monsters) name[0] = static_cast<char>(char_to_upper(static_cast<uint8_t>(name[0])));
        put_text_colored(g == selected ? COLOR_LIGHT_BLUE : COLOR_WHITE, name, row, 0);
    }
}

// Builds a local object and examines that, so marking it known changes no object in play. A
// nonzero artifact takes precedence over kind. An out-of-range or unaware kind returns without a
// message.
void recall_object_or_artifact(int kind, int artifact) {
    object_entry o{};
    if (artifact) {
        if (!fill_object_from_artifact(&o, artifact)) return;
    } else {
        if (!object_kind_list || kind <= 0 || kind >= size_limits.object_kinds || !kind_aware(kind)) return;
        fill_object_from_kind(&o, kind);
    }
    o.knowledge |= object_knowledge.known;
    examine_object(&o, false);
}

// Works on the column that was current at entry; a sideways key changes just *column. Both
// positions are clamped at the end, so a jump may overshoot, and an empty list gives 0.
void move_knowledge_cursor(char key, int* column, int* group, int group_count, int* member, int member_count) {
    bool shifted = false;
    map_direction_key(&key, 0, &shifted);
    // With 24 rows a page is 15, the number of list rows draw_browser shows, and a half page is 15
    // / 2 = 7.
    const int page = window_height() - 9;
    int* at = *column == 0 ? group : member;
    switch (key) {
    case '7':
    case '9': *at -= page; break;
    case '-':
    case '_': *at -= page / 2; break;
    case '8': *at -= shifted ? 5 : 1; break;
    case '2':
    case '\r':
    case '\n': *at += shifted ? 5 : 1; break;
    case '+':
    case '=': *at += page / 2; break;
    case '1':
    case '3':
    case ' ': *at += page; break;
    case '6': *column = 1; break;
    case '4': *column = 0; break;
    default: break;
    }
    *member = std::clamp(*member, 0, std::max(member_count - 1, 0));
    *group = std::clamp(*group, 0, std::max(group_count - 1, 0));
}

namespace {

enum class browser_kind { artifacts, monsters, objects };

// State of one browser session. group is an index into groups, and groups[group] is the row of the
// table; member likewise indexes members, which hold race, kind or artifact numbers. members
// belong to the group drawn last, because draw_browser refills them.
struct browser {
    browser_kind kind;
    std::vector<int> groups;   // listed groups, as rows of their table
    std::vector<int> members;  // of the selected group
    int width = 0;             // W: the member column
    int column = 0;
    int group = 0;
    int member = 0;

    bool monsters() const { return kind == browser_kind::monsters; }
};

int collect_members(const browser& b, int group, std::vector<int>& out, int flags) {
    switch (b.kind) {
    case browser_kind::artifacts: return collect_group_artifacts(group, out);
    case browser_kind::monsters: return collect_group_monsters(group, out, flags);
    default: return collect_group_objects(group, out);
    }
}

// Expects an empty groups vector, since it appends. Uniques are listed even with no known member,
// so the monster browser has at least one group but may show an empty member column. For monsters
// COLLECT_FIRST_ONLY ends the search at the first hit, as the question is just whether the group
// is empty.
void list_groups(browser& b) {
    std::vector<int> scratch;
    const int count = b.monsters() ? MONSTER_GROUP_COUNT : OBJECT_GROUP_COUNT;
    for (int g = 0; g < count; g++) {
        const bool always = b.monsters() && g == MONSTER_GROUP_UNIQUES;
        if (always || collect_members(b, g, scratch, COLLECT_FIRST_ONLY) > 0) b.groups.push_back(g);
    }
}

void put_number(int n, int row, int column, uint8_t colour, const char* fmt) {
    char text[16];
    format_bounded(text, sizeof text, fmt, n);
    put_text_colored(colour, text, row, column);
}

// The columns match draw_browser's headings: for monsters the number in 60, symbol in 68 and kills
// or fate in 73; for artifacts and objects the number in 70, with the object's symbol in 76.
void draw_member(const browser& b, int index, int row, bool selected) {
    const int id = b.members[static_cast<size_t>(index)];
    const bool wizard = player->wizard_mode != 0;
    uint8_t colour = selected ? COLOR_LIGHT_BLUE : COLOR_WHITE;
    char name[256] = "";
    if (b.kind == browser_kind::artifacts) {
        object_entry o{};
        if (fill_object_from_artifact(&o, id)) format_object_kind_name(name, sizeof name, &o, 0, 0);
        put_text_colored(colour, name, row, b.width);
        if (wizard) put_number(id, row, 70, colour, "%d");
    } else if (b.kind == browser_kind::monsters) {
        const monster_kind& k = monster_kind_list[id];
        const char* race = monster_kind_names + k.name;
        if (k.behaviour_flags & RACE_GHOST)
            format_bounded(name, sizeof name, "%s, the %s", static_cast<const char*>(ghost_name), race);
        else
            copy_bounded(name, race, sizeof name);
        put_text_colored(colour, name, row, b.width);
        if (wizard) put_number(id, row, 60, colour, "%d");
        terminal_put_char(68, row, k.attr, k.char_);
        // For a unique, a population_limit of zero means it is dead; other races show the
        // remembered kills, or 0 without a memory list.
        if (k.gen_flags & RACE_UNIQUE)
            put_text_colored(colour, k.population_limit ? "alive" : "dead", row, 73);
        else
            put_number(monster_memory_list ? monster_memory_list[id].kills : 0, row, 73, colour, "%5d");
    } else {
        const object_kind& k = object_kind_list[id];
        const bool aware = kind_aware(id);
        if (!aware) colour = selected ? COLOR_BLUE : COLOR_SLATE;
        // The name as the player knows it: a kind only seen keeps its flavor's name.
        object_entry o{};
        fill_object_from_kind(&o, id);
        format_object_name(name, sizeof name, &o, 0, 0);
        put_text_colored(colour, name, row, b.width);
        if (wizard) put_number(id, row, 70, colour, "%d");
        if (aware) {
            // A flavored kind shows its flavor's symbol; flavor 0 or an index beyond the flavor
            // table falls back to the kind's own.
            const bool flavored = k.flavor > 0 && flavor_list && k.flavor < size_limits.flavors;
            const uint8_t attr = flavored ? flavor_list[k.flavor].attr : k.attr;
            const uint8_t chr = flavored ? flavor_list[k.flavor].char_ : k.char_;
            terminal_put_char(76, row, attr, chr);
        }
    }
}

// Draws the whole screen and, on the way, refills b.members and clamps b.member. run_browser
// relies on both, so the draw has to come before it reads the selection.
void draw_browser(browser& b, const char* title, int h) {
    terminal_clear();
    put_text(title, 2, 0);
    put_text("Group", 4, 0);
    put_text("Name", 4, b.width);
    if (player->wizard_mode) put_text("Idx", 4, b.monsters() ? 60 : 70);
    if (b.monsters()) put_text("Sym   Kills", 4, 67);
    if (b.kind == browser_kind::objects) put_text("Sym", 4, 75);
    for (int x = 0; x <= 77; x++) terminal_put_char(x, 5, COLOR_WHITE, '=');
    const int rows = h - 9;
    for (int i = 0; i < rows; i++) terminal_put_char(b.width - 2, FIRST_LIST_ROW + i, COLOR_WHITE, '|');

    // The offset keeps the selection in view. With h 24, group 14 gives 0 and sits in the last of
    // 15 rows; group 20 gives 6 and sits there too.
    draw_group_list(FIRST_LIST_ROW, rows, b.groups, b.monsters(), b.group, std::max(0, b.group - (h - 10)));
    b.members.clear();
    if (!b.groups.empty()) collect_members(b, b.groups[static_cast<size_t>(b.group)], b.members, 0);
    const int count = static_cast<int>(b.members.size());
    // After a change of group the old position can lie past the end of a shorter list, so it is
    // clamped again here against the new members.
    b.member = std::clamp(b.member, 0, std::max(count - 1, 0));
    const int offset = std::max(0, b.member - (h - 10));
    for (int i = 0; i < rows; i++) {
        const int row = FIRST_LIST_ROW + i;
        const int index = offset + i;
        if (index < count) draw_member(b, index, row, index == b.member);
        else terminal_erase(b.width, row, -1);
    }
    const char* footer = b.column == 0       ? "<dir>, ESC"
                         : b.monsters()     ? "<dir>, return to recall, ESC"
                                            : "<dir>, return to inspect, ESC";
    put_line(footer, h - 2, 0);
}

void inspect_member(const browser& b) {
    if (b.members.empty()) return;
    const int id = b.members[static_cast<size_t>(b.member)];
    switch (b.kind) {
    case browser_kind::artifacts: recall_object_or_artifact(0, id); break;
    case browser_kind::objects: recall_object_or_artifact(id, 0); break;
    case browser_kind::monsters:
        show_monster_recall(id);
        // Without this wait the next pass would clear the recall before it could be read.
        read_key(0);
        break;
    }
}

void run_browser(browser_kind kind) {
    browser b{kind, {}, {}, 0, 0, 0, 0};
    // Longest name, a blank, the bar and another blank: 26 + 3 = 29 for monsters, 19 + 3 = 22 for
    // the others.
    b.width = longest_group_name(b.monsters()) + 3;
    list_groups(b);
    const char* title = kind == browser_kind::artifacts ? "Knowledge - artifacts"
                        : kind == browser_kind::monsters ? "Knowledge - Monsters"
                                                         : "Knowledge - objects";
    int shown = -1;  // the member whose updates were last processed
    for (;;) {
        const int h = window_height();
        b.group = std::clamp(b.group, 0, std::max(static_cast<int>(b.groups.size()) - 1, 0));
        draw_browser(b, title, h);
        const int selected = b.members.empty() ? 0 : b.members[static_cast<size_t>(b.member)];
        if (b.monsters()) {
            // The tracked race is set even when it is 0, which clears the previous one. Updates
            // run on each pass here, because a cursor key flags the recall window again below.
            player->monster_race_tracked = static_cast<int16_t>(selected);
            if (selected) track_monster_race(selected);
            process_pending_updates();
        } else {
            if (kind == browser_kind::objects && selected) track_object_kind(selected);
            // shown starts at -1, so the first pass processes updates even for an empty list,
            // where selected is 0.
            if (selected != shown) process_pending_updates();
        }
        shown = selected;
        // Must repeat draw_browser's offset, or the cursor lands on another row than the
        // highlight.
        const int offset = b.column == 0 ? std::max(0, b.group - (h - 10)) : std::max(0, b.member - (h - 10));
        const int at = b.column == 0 ? b.group : b.member;
        terminal_move_cursor(b.column == 0 ? 0 : b.width, FIRST_LIST_ROW + at - offset);

        int8_t raw = 0;
        // The result is kept signed, so 255 is held as -1 and cast back for the test; such a key
        // is dropped without a redraw.
        do raw = read_key(0);
        while (static_cast<uint8_t>(raw) == 255);
        char key = static_cast<char>(raw);
        if (key == KEY_ESCAPE) return;
        if ((key == '\r' || key == '\n') && b.column == 0) {
            b.column = 1;
            continue;
        }
        if (key == '\r' || key == '\n' || key == 'I' || key == 'i' || key == 'R' || key == 'r') {
            inspect_member(b);
            continue;
        }
        move_knowledge_cursor(key, &b.column, &b.group, static_cast<int>(b.groups.size()), &b.member,
                              static_cast<int>(b.members.size()));
        if (b.monsters()) player->pending_window |= pending_window.monster_recall;
    }
}

// The list goes through a temporary file because the viewer reads files. The stream is closed
// before viewing, which flushes the buffered lines, and the file is deleted once the viewer
// returns.
void show_home_contents() {
    char path[1024];
    FILE* f = file_open_temporary(path, sizeof path);
    if (!f) {
        message_show("Could not open a temporary file to show the contents of your home.");
        return;
    }
    const store_record& home = store_list[STORE_HOME];
    if (home.stock) {
        for (int i = 0; i < home.stock_count && i < home.stock_size; i++) {
            if (!home.stock[i].k_idx) continue;
            char name[256];
            format_object_name(name, sizeof name, &home.stock[i], 1, 3);
            std::fprintf(f, "     %s\n", name);
        }
    }
    file_close_stream(f);
    view_text_file(path, "Contents of Your Home", 0, HELP_MODE_PLAIN);
    file_delete(path);
}

void show_scores_around_character() {
    open_score_file(false);
    build_living_score_entry();
    close_score_file();
}

// The prompt stands in row 12, or in row 13 with the eighth entry: seven entries from row 4, the
// optional one, then a blank row. Column 8 is just past "Choice: ".
void draw_knowledge_menu(bool self_knowledge) {
    put_text("Display current knowledge", 2, 0);
    static constexpr const char* entries[] = {
        "(1) High scores", "(2) Display known (or lost) artifacts", "(3) Known monsters", "(4) Kill count",
        "(5) Known objects", "(6) Contents of your home", "(7) Current and completed quests"};
    int row = 4;
    for (const char* e : entries) put_text(e, row++, 5);
    if (self_knowledge) put_text("(8) Self Knowledge", row++, 5);
    row++;
    put_text("Choice: ", row, 0);
    set_cursor_position(row, 8);
}

}  // namespace

void knowledge_menu() {
    // Pairs with the pop at the end; escape breaks out of the loop rather than returning, so that
    // the pop is reached.
    display_change(DISPLAY_PUSH_OFFSETS | DISPLAY_CENTER_COLUMNS, 80, 0);
    for (;;) {
        // Sets 25 rows again after a choice that switched to 50, and clears what it left on the
        // screen.
        display_change(DISPLAY_ROWS_25 | DISPLAY_CLEAR, 0, 0);
        // A savefile may hold a negative count: only a running state counts.
        const bool self_knowledge = player->counter_self_knowledge > 0;
        draw_knowledge_menu(self_knowledge);
        const char key = static_cast<char>(read_key(0));
        if (key == KEY_ESCAPE) break;
        if (key >= '1' && key <= '6' && more_tall_display) display_change(DISPLAY_ROWS_50, 0, 0);
        switch (key) {
        case '1': show_scores_around_character(); break;
        case '2': run_browser(browser_kind::artifacts); break;
        case '3': run_browser(browser_kind::monsters); break;
        case '4': show_kill_count(); break;
        case '5': run_browser(browser_kind::objects); break;
        case '6': show_home_contents(); break;
        case '7': write_quest_list(nullptr); break;
        case '8':
            if (self_knowledge) show_character_attributes(1);
            break;
        default: break;
        }
    }
    display_change(DISPLAY_POP_OFFSETS, 0, 0);
    redraw_everything();
}
