/*
 * Turns a monster into the words a message uses for it, written into the caller's buffer. An
 * unseen monster, a pronoun request or an unknown race ends in a pronoun, and a possessive object
 * ends in a reflexive. The rest are built up from an article or ghost title, the race name and the
 * suffixes.
 */
#include "monsters/monster_names.h"

#include <array>
#include <cstring>

#include "core/strings.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/monster_list.h"
#include "state/player_record.h"
#include "world/map_draw.h"

namespace {

constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t MALE = monster_flag(monster_gen_flag_names, "MALE");
constexpr uint32_t FEMALE = monster_flag(monster_gen_flag_names, "FEMALE");
constexpr uint32_t PLAYER_GHOST = monster_flag(monster_behaviour_flag_names, "PLAYER_GHOST");

// [gender][mode bits 0x04, 0x02, 0x01 as a number]
constexpr std::array<std::array<const char*, 8>, 3> pronouns = {{
    {"it", "it", "its", "itself", "something", "something", "something's", "itself"},
    {"he", "him", "his", "himself", "someone", "someone", "someone's", "himself"},
    {"she", "her", "her", "herself", "someone", "someone", "someone's", "herself"},
}};
constexpr std::array<const char*, 3> reflexives = {"itself", "himself", "herself"};

// The unsigned casts fold both bounds into one comparison. With the panel top at 10, y = 9 gives
// -1, which wraps to a huge value and counts as off the panel.
bool grid_off_panel(int y, int x) {
    return static_cast<unsigned>(y - player->map_panel_top) >= static_cast<unsigned>(map_view_rows) ||
           static_cast<unsigned>(x - player->map_panel_left) >= static_cast<unsigned>(map_view_cols);
}

}  // namespace

void format_monster_name(char* buffer, size_t size, const dungeon_monster& m, int mode) {
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    const monster_kind* r = nullptr;
    // Race 0 or an index past the table leaves r null, which sends the monster down the pronoun
    // branch below instead of reading a bad record.
    if (monster_kind_list && m.race > 0 && m.race < size_limits.monster_races) r = &monster_kind_list[m.race];
    const uint32_t gen = r ? r->gen_flags : 0;
    const int gender = (gen & FEMALE) ? 2 : (gen & MALE) ? 1 : 0;
    const bool seen = (mode & monster_name_mode.assume_seen) ||
                      (m.visibility == 2 && !(m.status & monster_status.disguised));
    const bool hallucinating = player->counter_hallucinating && (mode & monster_name_mode.hallucination);

    if (!seen || (mode & monster_name_mode.pronoun_seen) || !r) {
        bool gendered = (seen && (mode & monster_name_mode.pronoun_seen)) ||
                        (!seen && (mode & monster_name_mode.gendered_unseen));
        if (hallucinating) gendered = false;
        // The three low mode bits are the column. Possessive with indefinite_unseen is 2 + 4 = 6,
        // giving "something's", or "someone's" when a gender applies. Row 0 serves every
        // ungendered case.
        copy_bounded(buffer, pronouns[static_cast<size_t>(gendered ? gender : 0)][static_cast<size_t>(mode & 0x07)],
                     size);
        return;
    }
    if ((mode & monster_name_mode.possessive) && (mode & monster_name_mode.objective)) {
        copy_bounded(buffer, reflexives[static_cast<size_t>(gender)], size);
        return;
    }
    const char* name = monster_kind_names ? monster_kind_names + r->name : "";
    if (hallucinating) {
        copy_bounded(buffer, "something weird", size);
    } else if (r->behaviour_flags & PLAYER_GHOST) {
        // The ghost's name may fill its whole field without a terminator.
        char ghost[GHOST_NAME_SIZE];
        // Measuring at most one byte less than the field leaves room for the terminator added
        // below.
        const size_t length = strnlen(ghost_name, GHOST_NAME_SIZE - 1);
        std::memcpy(ghost, ghost_name, length);
        ghost[length] = '\0';
        copy_bounded(buffer, ghost, size);
        append_bounded(buffer, ", the ", size);
        append_bounded(buffer, name, size);
    } else if (gen & UNIQUE) {
        copy_bounded(buffer, name, size);
    } else if (mode & monster_name_mode.indefinite_article) {
        copy_bounded(buffer, char_has_class(static_cast<uint8_t>(name[0]), CHAR_VOWEL) ? "an " : "a ", size);
        append_bounded(buffer, name, size);
    } else {
        copy_bounded(buffer, "the ", size);
        append_bounded(buffer, name, size);
    }
    // The suffix order matters: a possessive off the panel reads "the orc's (offscreen)".
    if (mode & monster_name_mode.possessive) append_bounded(buffer, "'s", size);
    if (!(mode & monster_name_mode.assume_seen) && grid_off_panel(m.y, m.x)) append_bounded(buffer, " (offscreen)", size);
}
