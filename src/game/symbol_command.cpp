/*
 * Explains a map symbol or picks a group of monster races, then lets the player page through the
 * matching races. identify_symbol_command turns a key into a header and a race_filter, collects
 * the indices that race_listed accepts, and sorts them through the global sort hooks with the two
 * functions here. Browsing then works on positions in that sorted list. The saved screens for help
 * and recall must be pushed and popped in pairs.
 */
#include "game/symbol_command.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "ui/input.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "ui/text_output.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/options.h"
#include "state/monster_list.h"
#include "monsters/recall_header.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "world/look_target.h"

// In each entry the first character is the symbol, the second a colon, and the text starts at the
// third, so "::Rubble" describes the colon itself. SYMBOL_DESCRIPTION_COUNT must equal the number
// of entries: with a larger count the rest would be null pointers, which the lookup dereferences.
const std::array<const char*, SYMBOL_DESCRIPTION_COUNT> symbol_descriptions = {
    " :A dark grid",
    "!:A potion (or oil)",
    "\":An amulet (or necklace)",
    "#:A wall (or secret door)",
    "$:Treasure (gold or gems)",
    "%:A vein (magma or quartz)",
    "':An open door",
    "(:Soft armor",
    "):A shield",
    "*:Vein with treasure, essence, storm",
    "+:A closed door, or a large gemstone",
    ",:Food (or mushroom patch)",
    "-:A wand (or rod)",
    ".:Floor",
    "/:A polearm",
    "1:Entrance to General Store",
    "2:Entrance to Armory",
    "3:Entrance to Weaponsmith",
    "4:Entrance to Temple",
    "5:Entrance to Alchemy shop",
    "6:Entrance to Magic store",
    "7:Entrance to Bookseller",
    "8:Entrance to your home",
    "::Rubble",
    ";:A glyph of warding or loose rock",
    "<:An up staircase",
    "=:A ring",
    ">:A down staircase",
    "?:A scroll",
    "@:You",
    "A:Angel",
    "B:Bird",
    "C:Canine",
    "D:Ancient Dragon/Wyrm",
    "E:Elemental",
    "F:Fly/Dragon Fly",
    "G:Ghost",
    "H:Hybrid",
    "I:Minor Demon",
    "J:Snake",
    "K:Killer Beetle",
    "L:Lich",
    "M:Mummy",
    "O:Ogre",
    "P:Giant Humanoid",
    "Q:Quylthulg (Pulsing Flesh Mound)",
    "R:Reptile/Amphibian",
    "S:Spider/Scorpion/Tick",
    "T:Troll",
    "V:Vampire",
    "W:Wight/Wraith/etc",
    "X:Xorn/Xaren/etc",
    "Y:Yeti",
    "Z:Zephyr Hound",
    "[:Hard armor",
    "\\:A hafted (blunt) weapon",
    "]:Misc. armor",
    "^:A trap",
    "_:A staff",
    "`:A tool or junk",
    "a:Ant",
    "b:Bat",
    "c:Centipede",
    "d:Dragon",
    "e:Floating Eye",
    "f:Feline",
    "g:Golem",
    "h:Hobbit/Elf/Dwarf",
    "i:Icky Thing",
    "j:Jelly",
    "k:Kobold",
    "l:Louse",
    "m:Mold",
    "n:Naga",
    "o:Orc",
    "p:Person/Human",
    "q:Quadruped",
    "r:Rodent",
    "s:Skeleton",
    "t:Townsperson",
    "v:Vortex",
    "w:Worm/Worm-Mass",
    "y:Yeek",
    "z:Zombie/Mummy",
    "{:A missile",
    "|:An edged weapon",
    "}:A missile launcher",
    "~:A chest or light source",
    "&:Major Demon",
};

namespace {

constexpr uint32_t RACE_UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t RACE_GHOST = monster_flag(monster_behaviour_flag_names, "PLAYER_GHOST");
constexpr char KEY_ESCAPE = 27;
// Keeps the low five bits, which is how a terminal encodes a control key: 'A' is 0x41 and gives 1,
// 'K' gives 11.
constexpr int ctrl(char c) { return c & 0x1f; }

enum class race_filter { all, uniques, others, killed, symbol };

void show_symbol_help() {
    static constexpr const char* lines[] = {
        "Press:",
        "Control-A for the full monster list",
        "Control-U for the unique monster list",
        "Control-N for the non-unique monster list",
        "Control-K for the killed monster list",
        "ESCAPE to cancel",
        "RETURN to show this help window, or",
        "Any other key to display information about it",
        "",
    };
    int row = 1;
    for (const char* line : lines) {
        char padded[64];
        // Padding to 46 columns blanks what lay under the window, and the empty last entry gives
        // it a blank bottom line. Row 0 stays free for the prompt.
        std::snprintf(padded, sizeof padded, "%-46s", line);
        put_text(padded, row++, 5);
    }
}

// Decides whether a race may appear at all before applying the filter. It needs a name and a
// nonzero rarity, and must have been sighted, or cheat_know must be on and the race not be a
// player ghost. Without a memory list only the option can admit a race, and the killed filter then
// finds none.
bool race_listed(int r, race_filter filter, char symbol) {
    const monster_kind& k = monster_kind_list[r];
    if (!k.name || k.rarity == 0) return false;
    const bool known = monster_memory_list && monster_memory_list[r].sightings > 0;
    if (!known && !(option_on(option_id::cheat_know) && !(k.behaviour_flags & RACE_GHOST))) return false;
    switch (filter) {
        case race_filter::all: return true;
        case race_filter::uniques: return (k.gen_flags & RACE_UNIQUE) != 0;
        case race_filter::others: return (k.gen_flags & RACE_UNIQUE) == 0;
        case race_filter::killed: return monster_memory_list && monster_memory_list[r].kills != 0;
        case race_filter::symbol: return k.default_char == static_cast<uint8_t>(symbol);
    }
    return false;
}

int16_t kills_of(int r) { return monster_memory_list ? monster_memory_list[r].kills : 0; }

}  // namespace

// The mode sets how many keys are compared, each falling through to the next on a tie: kills from
// 3, level from 2, experience from 1, and finally the race number. All sort upwards. In mode 4,
// two races with 6 kills each are ordered by level; in mode 0 only the number counts. True means a
// may stay before b.
bool compare_monster_list_entries(void* u, void* v, int a, int b) {
    const int16_t* races = static_cast<const int16_t*>(u);
    const int mode = *static_cast<const int*>(v);
    const int ra = races[a], rb = races[b];
    const monster_kind& ka = monster_kind_list[ra];
    const monster_kind& kb = monster_kind_list[rb];
    if (mode >= 3 && kills_of(ra) != kills_of(rb)) return kills_of(ra) < kills_of(rb);
    if (mode >= 2 && ka.level != kb.level) return ka.level < kb.level;
    if (mode >= 1 && ka.experience != kb.experience) return ka.experience < kb.experience;
    return ra <= rb;
}

// Exchanges the race numbers themselves, so the positions a and b stay valid for the comparison
// function. The mode argument is not needed.
void swap_monster_list_entries(void* u, void*, int a, int b) {
    int16_t* races = static_cast<int16_t*>(u);
    std::swap(races[a], races[b]);
}

void identify_symbol_command() {
    if (!monster_kind_list) return;
    bool help_shown = false;
    race_filter filter = race_filter::all;
    char symbol = 0;
    char header[96] = "";
    for (;;) {
        char key = 0;
        // Cancelling must also take down the help window, or its saved screen would stay on the
        // stack.
        if (!prompt_for_key("Enter character to be identified (RET for help, ESC to cancel):", &key)) {
            if (help_shown) pop_screen();
            return;
        }
        if (key == '\r' || key == '\n') {
            if (help_shown) {
                pop_screen();
            } else {
                push_screen(false);
                show_symbol_help();
            }
            // Return works as a toggle, and this flag records whether a saved screen is waiting to
            // be popped.
            help_shown = !help_shown;
            continue;
        }
        if (key == ctrl('A')) {
            filter = race_filter::all;
            std::snprintf(header, sizeof header, "Full monster list.");
        } else if (key == ctrl('U')) {
            filter = race_filter::uniques;
            std::snprintf(header, sizeof header, "Unique monster list.");
        } else if (key == ctrl('N')) {
            filter = race_filter::others;
            std::snprintf(header, sizeof header, "Non-unique monster list.");
        } else if (key == ctrl('K')) {
            filter = race_filter::killed;
            std::snprintf(header, sizeof header, "Killed monster list.");
        } else {
            const char* found = nullptr;
            // The match is exact, so 'd' and 'D' find different entries. For '!' the header
            // becomes "! - A potion (or oil).".
            for (const char* entry : symbol_descriptions)
                if (entry[0] == key) {
                    found = entry;
                    break;
                }
            if (!found) {
                // A printable key without an entry just asks again; other keys get the message
                // first.
                if (key >= 32 && key < 127) continue;
                message_show("This command was not understood.");
                continue;
            }
            filter = race_filter::symbol;
            symbol = key;
            std::snprintf(header, sizeof header, "%c - %s.", key, found + 2);
        }
        break;
    }
    if (help_shown) pop_screen();
    put_line(header, 0, 0);

    std::vector<int16_t> races;
    for (int r = 1; r < size_limits.monster_races; r++)
        if (race_listed(r, filter, symbol)) races.push_back(static_cast<int16_t>(r));
    // A symbol that stands for no listed race, such as a potion's, ends here with its description
    // left on the top row.
    if (races.empty()) return;

    put_text("Recall details? (y/n, (k)ills, (l)evel)", 0, 40);
    const char answer = static_cast<char>(read_key(0));
    put_line(header, 0, 0);
    int mode = 0;
    if (answer == 'k') mode = 4;
    else if (answer == 't') mode = 3;
    else if (answer == 'l') mode = 2;
    else if (!std::strchr("yYrR", answer) || !answer) return;
    sort_compare_hook = compare_monster_list_entries;
    sort_swap_hook = swap_monster_list_entries;
    // The sort hands both pointers on to the hooks, which read them as the race array and the
    // mode, so their types must agree with the casts there.
    sort_with_hooks(races.data(), &mode, static_cast<int>(races.size()));

    const int count = static_cast<int>(races.size());
    int at = 0;
    // In these modes browsing opens at the highest-level race that is not unique and not above the
    // player's depth. At depth 10, levels 3, 7, 7 and 12 give position 1, since the strict
    // comparison keeps the first of equals. If nothing qualifies, as in a list of uniques, it
    // opens at the start.
    if (mode == 0 || mode == 2) {
        int best = -1;
        for (int i = 0; i < count; i++) {
            const monster_kind& k = monster_kind_list[races[i]];
            if ((k.gen_flags & RACE_UNIQUE) || k.level > player->dungeon_level) continue;
            if (best < 0 || k.level > monster_kind_list[races[best]].level) best = i;
        }
        if (best >= 0) at = best;
    }
    bool recall = false;
    for (;;) {
        const int r = races[at];
        track_monster_race(r);
        process_pending_updates();
        // The screen is saved again for each race shown and restored after its key, so one recall
        // text never lies over another. The recall setting itself carries over from race to race.
        if (recall) {
            push_screen(false);
            if (monster_recall_hook) monster_recall_hook(r);
        }
        write_recall_header(r, 0);
        put_text_at_cursor(recall ? "[un(r)ecall, ESC]" : "[(r)ecall, ESC]");
        char where[32];
        std::snprintf(where, sizeof where, "(#%d of %d)", at + 1, count);
        put_text(where, 0, 65);
        const char key = static_cast<char>(read_key(0));
        if (recall) pop_screen();
        if (key == KEY_ESCAPE) break;
        if (key == 'r') {
            recall = !recall;
            // Skips the move below, so the same race is drawn again with or without its details.
            continue;
        }
        // Keys not handled above move forward, and both directions wrap. In a list of 3, going
        // back from position 0 leads to 2, and going on from 2 leads to 0. The 'j' key goes back
        // only with the rogue-like keys.
        const bool back = key == '-' || key == '4' || (key == 'j' && option_on(option_id::rogue_like_commands));
        at = back ? (at > 0 ? at - 1 : count - 1) : (at + 1 < count ? at + 1 : 0);
    }
    put_line(header, 0, 0);
}
