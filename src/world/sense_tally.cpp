/*
 * Counts the remarkable things sensed on a level, turns the counts into messages, and separately
 * picks a music track from the danger around the player. The counts live in one global array that
 * is cleared with -1, raised one at a time and then announced with 0; announcing leaves them as
 * they are. The music choice does not use the counts: on each call it reads the monster list, the
 * cave flags and the player record afresh, adds up a danger figure, and then raises the track for
 * the level feeling, quests, vaults and low hit points.
 */
#include "world/sense_tally.h"

#include <algorithm>
#include <cstdio>

#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "core/strings.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "state/grids.h"
#include "world/map_services.h"

std::array<int16_t, SENSE_TALLY_KINDS> sense_tally{};

namespace {

// The largest int16_t. Counting stops here, since a wrap to a negative number would make
// announce() skip the kind.
constexpr int16_t TALLY_CAP = 32767;
constexpr int SENTENCE_SIZE = 160;

// Indexed by kind; an empty entry is a kind that is counted but not announced. In the text, &
// becomes an article or the number, * a plural s, and @ a repeat count.
constexpr std::array<const char*, SENSE_TALLY_KINDS> templates = {
    "",
    "You sense & horde* of monsters.",
    "You sense & gathering* of monsters.",
    "You sense & very dangerous place*.",
    "You sense & dangerous place*.",
    "",
    "",
    "You sense & terrible presence*.",
    "You sense & powerful presence*.",
    "You sense & presence*.",
    "You sense something terribly dangerous @.",
    "You sense something very dangerous @.",
    "You sense something dangerous @.",
    "",
    "",
    "",
    "You sense & remarkable object*.",
    "You sense & powerful object*.",
    "You sense & object* of wondrous power.",
    "",
    "",
    "",
};

// Fills a template for count n into out (size bytes, always terminated).
void build_sentence(char* out, size_t size, const char* t, int n) {
    size_t len = 0;
    // Stops one byte short of size so that the final terminator fits; longer text is cut off. Size
    // must therefore be at least 1.
    auto put = [&](const char* s) {
        for (; *s && len + 1 < size; s++) out[len++] = *s;
    };
    char number[16];
    std::snprintf(number, sizeof number, "%d", n);
    for (const char* p = t; *p; p++) {
        if (*p == '&') {
            if (n == 1) {
                // p[1] is the space after the mark and p[2] the first letter of the next word, so
                // "& object*" gives "an object" and "& horde*" gives "a horde".
                const bool vowel = p[1] && p[2] && char_has_class(static_cast<uint8_t>(p[2]), CHAR_VOWEL);
                put(vowel ? "an" : "a");
            } else {
                put(number);
            }
        } else if (*p == '*') {
            if (n > 1) put("s");
        } else if (*p == '@') {
            // For 3 the text ends "dangerous 3 times."; for 1 the space already written is taken
            // back, so that no gap is left before the full stop.
            if (n >= 2) {
                put(number);
                put(" times");
            } else if (len > 0 && out[len - 1] == ' ') {
                len--;
            }
        } else {
            const char c[2] = {*p, 0};
            put(c);
        }
    }
    out[len] = 0;
}

void announce() {
    for (int kind = 1; kind < SENSE_TALLY_KINDS; kind++) {
        const int n = sense_tally[kind];
        if (n <= 0 || !templates[kind][0]) continue;
        char sentence[SENTENCE_SIZE];
        build_sentence(sentence, sizeof sentence, templates[kind], n);
        message_printf("%s", static_cast<const char*>(sentence));
    }
    request_input_flush(0);
}

bool player_hurt() { return player->hp_now < player->hp_max; }

// The result is at least 1, so a total of 0 means that no monster was counted. With power 30,
// level 42 and up adds 8, 30 to 41 adds 4, 20 to 29 adds 2, and lower levels add 1.
int monster_danger(const monster_kind& r) {
    int d = 0;
    if (r.gen_flags & (monster_flag(monster_gen_flag_names, "UNIQUE") | monster_flag(monster_gen_flag_names, "QUESTOR")))
        d += 8;
    const int level = r.level, power = player->power;
    if (level >= power * 4 / 3 + 2)
        d += 8;
    else if (level >= power)
        d += 4;
    else if (level >= power * 2 / 3)
        d += 2;
    else
        d += 1;
    return d;
}

// *r is written only on success, so callers test the result before they use it.
bool race_of(const map_monster_view& m, const monster_kind** r) {
    if (!monster_kind_list || m.race <= 0 || m.race >= size_limits.monster_races) return false;
    *r = &monster_kind_list[m.race];
    return true;
}

}  // namespace

void tally_sensed_things(int kind) {
    if (kind == -1) {
        sense_tally.fill(0);
    } else if (kind == 0) {
        announce();
    } else if (kind > 0 && kind < SENSE_TALLY_KINDS && player->dungeon_level != 0) {
        if (sense_tally[kind] < TALLY_CAP) sense_tally[kind]++;
    }
}

void choose_music_for_danger(bool fade) {
    if (sound_mode != 2 && sound_mode != 3) return;
    // While the player rests, only a roll of 0 lets a call without fade change the music.
    if (!fade && player->rest_turns != 0 && random_below_clock_seeded(5) != 0) return;

    const int size = map_monster_list_size();
    int track = -1;
    // In town with more than half the hit points the track is 0, unless a visible, undisguised
    // monster has at least half the player's power; then -1 hands over to the danger count.
    if (player->dungeon_level == 0 && player->hp_now > player->hp_max / 2) {
        track = 0;
        for (int i = 1; i < size; i++) {
            map_monster_view m;
            const monster_kind* r = nullptr;
            if (map_monster(i, &m) && m.visibility != 0 && !m.disguised && race_of(m, &r) &&
                r->level >= player->power / 2) {
                track = -1;
                break;
            }
        }
    }
    if (track < 0) {
        int danger = 0;
        for (int i = 1; i < size; i++) {
            map_monster_view m;
            const monster_kind* r = nullptr;
            if (!map_monster(i, &m) || m.visibility == 0 || m.disguised || !race_of(m, &r)) continue;
            const bool in_view = cave_info && grid_in_level(m.y, m.x) && (cave_info[m.y][m.x] & cave_flags.in_view);
            // A monster out of view counts only within distance 3. In view, one without spells
            // counts up to 6 and a caster at any distance.
            if (!in_view && m.distance > 3) continue;
            if (r->spell_chance == 0 && m.distance > 6) continue;
            if (m.mode == MONSTER_MODE_AFRAID && !player_hurt()) continue;
            danger += monster_danger(*r);
        }
        if (danger == 0) {
            track = 1;
        } else {
            if (player_hurt()) {
                // Wounds scale the danger: 50 of 100 hit points turn 6 into 101 * 6 / 51 = 11. The
                // 64-bit product and the cap prevent overflow, and the divisor stays at least 1
                // when hit points are negative.
                const int64_t scaled = static_cast<int64_t>(player->hp_max + 1) * danger /
                                       (std::max<int>(player->hp_now, 0) + 1);
                danger = static_cast<int>(std::min<int64_t>(scaled, INT32_MAX));
            }
            // Danger 4 gives track 2, 9 gives 3, and 25 or more stays at 5.
            track = danger == 0 ? 1 : std::min<int>(integer_sqrt(danger), 5);
        }
        // From here on the track is only raised, never lowered.
        if (!feeling_pending) {
            switch (level_feeling) {
                case 1: case 5: case 6: case 7: track = std::max(track, 2); break;
                case 2: track = std::max(track, 4); break;
                case 3: case 4: track = std::max(track, 3); break;
                default: break;
            }
        }
        if (player->current_quest != 0 && player->current_quest == player->dungeon_level) track = std::max(track, 2);
        if (cave_info && grid_in_level(player->pos_y, player->pos_x) &&
            (cave_info[player->pos_y][player->pos_x] & cave_flags.vault))
            track = std::max(track, 2);
        // With a maximum of 80, 10 or fewer hit points give at least track 4, 11 to 20 at least 3,
        // and 21 to 40 at least 2.
        if (player->hp_now <= player->hp_max / 2 && player->rest_turns == 0) {
            if (player->hp_now <= player->hp_max / 8)
                track = std::max(track, 4);
            else if (player->hp_now > player->hp_max / 4)
                track = std::max(track, 2);
            else
                track = std::max(track, 3);
        }
    }
    // Fading is passed inside the number: track 3 becomes 103.
    play_music(track + (fade ? 100 : 0));
}
