/*
 * Turns the running game into the bytes of a savefile and back. savefile_write and savefile_read
 * each install a byte_stream and a direction, run savefile_transfer, and put the former stream and
 * direction back. savefile_transfer walks the blocks in a fixed order, and the same savefile_io
 * calls put or get each field, so the order of the calls is the file format: moving, adding or
 * resizing one shifts everything after it. Fields that came with later layouts stand behind
 * savefile_older_than tests. Values read from a file are refused, clamped or dropped where the
 * game depends on their range.
 */
#include "core/clock.h"
#include "data/savefile_layout.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iterator>

#include "core/format.h"
#include "core/random.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/object_data.h"
#include "data/savefile_bytes.h"
#include "data/savefile_records.h"
#include "state/options.h"
#include "state/play_state.h"
#include "state/monster_list.h"
#include "state/object_record.h"
#include "state/stores.h"
#include "state/player_record.h"
#include "state/window_flags.h"
#include "state/trap_list.h"

// Stamped from the clock when a file is written; after a load it holds the time stored in that
// file.
uint32_t savefile_time = 0;
uint16_t savefile_save_count = 0;
// Byte offset at which each block began in the latest transfer, in either direction, including the
// level block and the closing sums.
size_t savefile_block_start[SAVEFILE_BLOCKS] = {};

namespace {

constexpr uint8_t VERSION_MAJOR = 1, VERSION_MINOR = 0, VERSION_PATCH = 0, VERSION_EXTRA = 0;
// Eight words of 32 bits give room for 256 options. The count is part of the file format, so it
// cannot grow without a version test.
constexpr int OPTION_WORDS = 8;
// Windows 0 and 1 have no words in the file; word w of the block belongs to window 2 + w.
constexpr int WINDOW_FIRST = 2;
constexpr int WINDOW_WORDS = 8;  // windows 2..9
constexpr int HP_TABLE_LENGTH = POWER_LEVEL_COUNT;
// Highest valid value, not a count: race 10 loads, race 11 is refused.
constexpr int MAX_RACE = 10;
constexpr int MAX_DIRECTION = 9;
constexpr uint8_t MAX_FEELING = 10;
constexpr int16_t MAX_INN = 10;
constexpr int STORE_OWNERS = 6;
// The low five bits of a kind's memory go to the file; the upper three belong to the running game
// and survive a load.
constexpr uint8_t OBJECT_MEMORY_SAVED = 0x1F;
constexpr int UNARMED_WRESTLING = 7, UNARMED_KARATE = 8;
constexpr int WEATHER_LIMIT = 7;
constexpr int SKILL_CURSOR_LAST = 26;
constexpr int LAYOUT_TAB_LAST = 2;
// Inclusive bounds, shared by clear_y and clear_x.
constexpr int CLEAR_LOW = 1, CLEAR_HIGH = 21;

// The whole table goes into the file word by word, so another size would shift every later field.
static_assert(static_cast<int>(RNG_TABLE_WORDS) == 63);
static_assert(OPTION_COUNT <= OPTION_WORDS * 32);
static_assert(SETTINGS_WINDOW_COUNT == WINDOW_FIRST + WINDOW_WORDS);

bool reading() { return savefile_direction != 0; }
// While reading, bytes holds the entire file and pos is the cursor; while writing, bytes only
// grows, so its size is the position.
size_t stream_position() { return reading() ? savefile_stream->pos : savefile_stream->bytes.size(); }
bool fiddle() { return reading() && request_fiddle_mode; }

// Leaves a note and returns -1, so that a block can refuse the file with a single return
// statement.
int refuse(const char* format, int a) {
    char text[SAVEFILE_NOTE_SIZE];
    format_bounded(text, sizeof text, format, a);
    savefile_note(text);
    return -1;
}

int refuse2(const char* format, int a, int b) {
    char text[SAVEFILE_NOTE_SIZE];
    format_bounded(text, sizeof text, format, a, b);
    savefile_note(text);
    return -1;
}

void fiddle_note(const char* text) {
    if (fiddle()) savefile_note(text);
}

// ---------------------------------------------------------------------------
// Block 2

int counters_block() {
    // Both sums restart here, after savefile_transfer has dealt with the version bytes, so those
    // four bytes are not part of them.
    savefile_stream->value_sum = 0;
    savefile_stream->raw_sum = 0;
    uint32_t spare = 0;
    savefile_io_u32(&spare);
    if (!reading()) {
        // Updated before the fields go out, so the file counts the save that wrote it: with a
        // count of 4, this file stores 5.
        savefile_time = static_cast<uint32_t>(machine_time_seconds());
        savefile_save_count++;
    }
    savefile_io_u32(&savefile_time);
    savefile_io_u16(&lives_count);
    savefile_io_u16(&savefile_save_count);
    savefile_io_filler16(1);
    // Index and table pass through local copies, so a file with a bad index is refused before the
    // live generator is touched. With 63 words, 62 is the last index accepted.
    uint16_t index = rng_index;
    savefile_io_u16(&index);
    std::array<uint32_t, RNG_TABLE_WORDS> table = rng_table;
    for (uint32_t& w : table) savefile_io_u32(&w);
    if (reading()) {
        if (index >= RNG_TABLE_WORDS) return refuse("Random state index (%d) out of range.", index);
        rng_index = index;
        rng_table = table;
        rng_quick_mode = 0;
    }
    fiddle_note("Loaded Randomizer Info");
    return 0;
}

// ---------------------------------------------------------------------------
// Block 3

int16_t listed_autosave(int16_t f) {
    // A negative entry ends the list. A frequency that is not listed before it becomes 0.
    for (int16_t v : autosave_frequencies) {
        if (v < 0) break;
        if (v == f) return f;
    }
    return 0;
}

int options_block() {
    savefile_io_u8(&player_settings.delay_factor);
    savefile_io_u8(&player_settings.hitpoint_warn);
    if (!savefile_older_than(0, 9, 9, 6)) {
        savefile_io_s16(&autosave_frequency);
        savefile_io_filler16(19);
    }

    // The masks record which options the writer knew. On loading, an option takes the file's value
    // only if it is named here and its mask bit is set; any other keeps its current setting
    // instead of being switched off. Option 37, for example, is bit 5 of word 1 (37 / 32 = 1, 37 %
    // 32 = 5).
    std::array<uint32_t, OPTION_WORDS> flags{}, masks{};
    if (!reading()) {
        for (int n = 0; n < OPTION_COUNT; n++) {
            if (!option_is_named(n)) continue;
            masks[n / 32] |= 1u << (n % 32);
            if (player_settings.options[n]) flags[n / 32] |= 1u << (n % 32);
        }
    }
    for (uint32_t& w : flags) savefile_io_u32(&w);
    for (uint32_t& w : masks) savefile_io_u32(&w);
    if (reading()) {
        for (int n = 0; n < OPTION_COUNT; n++) {
            const uint32_t bit = 1u << (n % 32);
            if (option_is_named(n) && (masks[n / 32] & bit)) player_settings.options[n] = (flags[n / 32] & bit) ? 1 : 0;
        }
    }

    // Same pairing of flags and masks, but each window's word is replaced as a whole: a flag that
    // is unnamed here or missing from the mask ends up cleared, where an option would keep its
    // value.
    std::array<uint32_t, WINDOW_WORDS> wflags{}, wmasks{};
    if (!reading()) {
        for (int w = 0; w < WINDOW_WORDS; w++) {
            for (int b = 0; b < 32; b++) {
                if (window_flag_is_named(b)) wmasks[w] |= 1u << b;
            }
            wflags[w] = player_settings.window_flags[WINDOW_FIRST + w];
        }
    }
    for (uint32_t& w : wflags) savefile_io_u32(&w);
    for (uint32_t& w : wmasks) savefile_io_u32(&w);
    if (reading()) {
        for (int w = 0; w < WINDOW_WORDS; w++) {
            uint32_t kept = 0;
            for (int b = 0; b < 32; b++) {
                const uint32_t bit = 1u << b;
                if (window_flag_is_named(b) && (wmasks[w] & bit) && (wflags[w] & bit)) kept |= bit;
            }
            player_settings.window_flags[WINDOW_FIRST + w] = kept;
        }
    }

    // The file's own count drives the loop. Entries beyond STATUS_ROW_KIND_SLOTS are still read
    // and then dropped, because skipping them would leave the stream in the wrong place for the
    // next field.
    uint8_t status_count = STATUS_ROW_KIND_SLOTS;
    savefile_io_u8(&status_count);
    const bool keep_status = !savefile_older_than(0, 9, 9, 17);
    for (int i = 0; i < status_count; i++) {
        uint8_t kind = i < STATUS_ROW_KIND_SLOTS ? status_row_kinds[i] : 0;
        savefile_io_u8(&kind);
        if (reading() && keep_status && i < STATUS_ROW_KIND_SLOTS) status_row_kinds[i] = kind;
    }

    if (!savefile_older_than(0, 9, 9, 13)) {
        savefile_io_filler8(1);
        savefile_io_u8(&more_tall_display);
        if (!savefile_older_than(0, 9, 9, 25)) {
            savefile_io_u8(&map_display_precise_fit);
        } else {
            // The older layout has a 16-bit word here instead of the single byte; it is read past
            // and the current setting stays.
            savefile_io_filler16(1);
        }
        // Read into copies so that a value out of range leaves the current one standing: 1 and 21
        // are taken, 0 and 22 are ignored, for each of the two separately.
        int16_t y = clear_y, x = clear_x;
        savefile_io_s16(&y);
        savefile_io_s16(&x);
        if (reading()) {
            if (y >= CLEAR_LOW && y <= CLEAR_HIGH) clear_y = y;
            if (x >= CLEAR_LOW && x <= CLEAR_HIGH) clear_x = x;
        }
        savefile_io_filler16(3);
    }
    if (reading()) {
        // Kept inside their menu ranges, as the pref files keep them.
        player_settings.delay_factor = std::min<uint8_t>(player_settings.delay_factor, 30);
        player_settings.hitpoint_warn = std::min<uint8_t>(player_settings.hitpoint_warn, 9);
        autosave_frequency = listed_autosave(autosave_frequency);
        more_tall_display = more_tall_display ? 1 : 0;
        map_display_precise_fit = map_display_precise_fit ? 1 : 0;
    }
    fiddle_note("Loaded Option Flags");
    return 0;
}

// ---------------------------------------------------------------------------
// Blocks 5 to 8

int monster_memory_block() {
    uint16_t count = size_limits.monster_races;
    savefile_io_u16(&count);
    // The count is used to index the race table, so a larger one is refused before the loop. A
    // smaller one is accepted, and the races beyond it keep the memory they had.
    if (reading() && count > size_limits.monster_races) return refuse("Too many (%u) monster races!", count);
    for (int r = 0; r < count; r++) {
        savefile_transfer_lore(r);
        // Stops at the first race that runs past the end of the file, rather than going on through
        // the rest of the table without data.
        if (savefile_stream->truncated) return -1;
    }
    fiddle_note("Loaded Monster Memory");
    return 0;
}

int object_memory_block() {
    uint16_t count = size_limits.object_kinds;
    savefile_io_u16(&count);
    if (reading() && count > size_limits.object_kinds) return refuse("Too many (%u) object kinds!", count);
    for (int k = 0; k < count; k++) {
        object_kind& kind = object_kind_list[k];
        // Merged by mask on loading: with memory 0xE3 and a stored 0x1C, the upper bits 0xE0 stay
        // and the result is 0xFC.
        uint8_t bits = kind.memory & OBJECT_MEMORY_SAVED;
        savefile_io_u8(&bits);
        if (reading()) kind.memory = static_cast<uint8_t>((kind.memory & ~OBJECT_MEMORY_SAVED) | (bits & OBJECT_MEMORY_SAVED));
    }
    fiddle_note("Loaded Object Memory");
    return 0;
}

int quest_block() {
    uint16_t count = size_limits.quests;
    savefile_io_u16(&count);
    if (reading() && count > size_limits.quests) {
        refuse("Too many (%u) quests!", count);
        // savefile_transfer treats any nonzero result of a block as a refusal and hands the number
        // on unchanged.
        return 23;
    }
    for (int i = 0; i < count; i++) {
        quest_record& q = quest_list[i];
        // Kinds other than the two store nothing more.
        savefile_io_u8(&q.kind);
        // The kind, which was transferred first, decides how many bytes follow. A fixed quest
        // takes 4 in all: kind, level and a 16-bit kill count. A wrong kind would therefore
        // misplace everything after it.
        if (q.kind == QUEST_KIND_FIXED) {
            savefile_io_u8(&q.level);
            savefile_io_s16(&q.killed);
        } else if (q.kind == QUEST_KIND_INN) {
            savefile_io_u8(&q.reward_kind);
            savefile_io_u8(&q.level);
            savefile_io_u8(&q.reward_level);
            savefile_io_s16(&q.race);
            savefile_io_s16(&q.killed);
            savefile_io_s16(&q.to_kill);
            savefile_io_u8(&q.deadline_active);
            if (!savefile_older_than(0, 9, 9, 13)) savefile_io_u8(&q.deadline);
            if (!savefile_older_than(0, 9, 9, 20)) {
                savefile_io_u8(&q.difficulty);
            } else {
                q.difficulty = 1;
            }
            if (!savefile_older_than(0, 9, 9, 21)) savefile_io_u8(&q.monster_learned);
            if (reading()) {
                // Race 0 is a quest with no race yet; others index the races.
                if (q.race < 0 || q.race >= size_limits.monster_races) {
                    return refuse2("Quest %d names an unknown race (%d).", i, q.race);
                }
                if (q.deadline_active) q.deadline_active = 1;
                if (q.level || q.reward_kind) player->current_quest = q.reward_level;
            }
        }
        if (savefile_stream->truncated) return -1;
    }
    if (!savefile_older_than(0, 9, 9, 9)) {
        uint16_t memories = QUEST_MEMORY_COUNT;
        savefile_io_u16(&memories);
        // A fixed array in the player record receives these entries, so a count above its length
        // must stop the load. With a smaller count, only the first entries are overwritten.
        if (reading() && memories > QUEST_MEMORY_COUNT) return refuse("Too many (%u) quest memories!", memories);
        for (int i = 0; i < memories; i++) {
            quest_memory& m = player->quest_memories[i];
            savefile_io_u8(&m.kind);
            savefile_io_u8(&m.quest);
            savefile_io_s16(&m.race);
            savefile_io_s16(&m.count);
            savefile_io_u8(&m.completed);
            savefile_io_u8(&m.spare);
            // Same rule as for inn quests: the race will index the race table, and 0 is allowed.
            if (reading() && (m.race < 0 || m.race >= size_limits.monster_races)) {
                return refuse2("Quest memory %d names an unknown race (%d).", i, m.race);
            }
        }
    } else {
        for (quest_memory& m : player->quest_memories) m = quest_memory{};
    }
    fiddle_note("Loaded Quests");
    return 0;
}

int old_artifact_block() {
    if (!savefile_older_than(0, 9, 9, 11)) return 0;
    uint16_t count = 0;
    savefile_io_u16(&count);
    if (count > size_limits.artifacts) return refuse("Too many (%u) artifacts!", count);
    for (int i = 0; i < count; i++) {
        savefile_io_u8(&artifact_list[i].created);
        savefile_io_filler8(3);
    }
    fiddle_note("Loaded Artifacts");
    return 0;
}

// ---------------------------------------------------------------------------
// Block 9

void io_s16s(std::initializer_list<int16_t*> fields) {
    // Transfers in the order of the braces, so that order is part of the file format just as
    // separate calls would be.
    for (int16_t* f : fields) savefile_io_s16(f);
}

void blank_control_characters(char* text, size_t size) {
    for (size_t i = 0; i < size && text[i]; i++) {
        // The cast matters where char is signed: bytes from 128 up would compare as negative and
        // be blanked too. With it, a tab (9) turns into a space and accented letters stay.
        if (static_cast<unsigned char>(text[i]) < 32) text[i] = ' ';
    }
}

// The race, sex and realm pick rows of their tables: out of range, a note
// and -1. Every other field loads; the game reads them within their ranges.
int check_player() {
    player_record& p = *player;
    if (p.race > MAX_RACE) return refuse("Invalid player race (%d).", p.race);
    if (!bind_player_table_rows()) return refuse2("Invalid player sex (%d) or realm (%d).", p.sex, p.realm);
    return 0;
}

// Values outside their ranges, brought into them: the ones shown, and the
// few the play code takes for granted.
void clamp_player_settings() {
    player_record& p = *player;
    // Both ends matter: a stored 0 becomes 1, and anything above the table length becomes
    // POWER_LEVEL_COUNT.
    p.power = std::clamp<uint8_t>(p.power, 1, POWER_LEVEL_COUNT);
    // Two styles exist, so every value other than 7 becomes 8.
    if (p.unarmed_style != UNARMED_WRESTLING) p.unarmed_style = UNARMED_KARATE;
    if (p.last_move_direction > MAX_DIRECTION) p.last_move_direction = 0;
    level_feeling = std::min<uint8_t>(level_feeling, MAX_FEELING);
    p.inn = std::clamp<int16_t>(p.inn, 0, MAX_INN);
    if (p.layout_options_tab > LAYOUT_TAB_LAST) p.layout_options_tab = LAYOUT_TAB_LAST;
    if (p.skill_screen_cursor > SKILL_CURSOR_LAST) p.skill_screen_cursor = SKILL_CURSOR_LAST;
    // Clamped on both sides of zero: a stored -9 becomes -7 and 12 becomes 7.
    for (int16_t& w : p.weather) w = std::clamp<int16_t>(w, -WEATHER_LIMIT, WEATHER_LIMIT);
    for (int16_t& w : p.weather_forecast) w = std::clamp<int16_t>(w, -WEATHER_LIMIT, WEATHER_LIMIT);
    blank_control_characters(player_settings.full_name, sizeof player_settings.full_name);
    blank_control_characters(p.death_cause, sizeof p.death_cause);
    blank_control_characters(p.background_text, sizeof p.background_text);
}

int player_block() {
    player_record& p = *player;
    savefile_io_string(player_settings.full_name, sizeof player_settings.full_name);
    savefile_io_string(p.death_cause, sizeof p.death_cause);
    savefile_io_string(p.background_text, sizeof p.background_text);
    if (!savefile_older_than(0, 9, 9, 21)) {
        savefile_io_u8(&p.character_mode);
    } else {
        // Older files hold no mode byte, so the mode comes from two options. This works only
        // because options_block has run before this block; when both options are set, beginner
        // wins.
        p.character_mode = option_on(option_id::beginner_play) ? CHARACTER_MODE_BEGINNER
                           : option_on(option_id::ironman_play) ? CHARACTER_MODE_IRONMAN
                                                                 : CHARACTER_MODE_NORMAL;
    }
    savefile_io_u8(&p.race);
    savefile_io_u8(&p.sex);
    savefile_io_u8(&p.realm);
    savefile_io_u8(&p.hit_dice_size);
    io_s16s({&p.age, &p.height, &p.weight});
    // The three values of one stat lie together in the file, followed by the three of the next
    // stat, not as three separate arrays.
    for (int s = 0; s < STAT_COUNT; s++) io_s16s({&p.stat_rolled[s], &p.stat_perm[s], &p.stat_now[s]});
    io_s16s({&p.luck, &p.fame});
    savefile_io_u8(&p.power);
    savefile_io_s32(&p.reserved_a);
    savefile_io_s32(&p.gold);
    savefile_io_s16(&p.gold_at_birth);
    savefile_io_s32(&p.unspent_exp);
    savefile_io_u16(&p.exp_fraction);
    savefile_io_filler16(2);
    io_s16s({&p.hp_max, &p.hp_now});
    savefile_io_u16(&p.hp_fraction);
    io_s16s({&p.mana_max, &p.mana_now});
    savefile_io_u16(&p.mana_fraction);
    savefile_io_s16(&p.deepest_level);
    savefile_io_s32(&p.total_kills);
    io_s16s({&p.social_class, &p.karate_avg_damage, &p.wrestling_avg_damage});
    // Without a target monster a 0 is stored as the kind, and the copy keeps a save from changing
    // the live field. The kind comes before target_monster in the file, so the two must stay in
    // this order.
    int16_t target_kind = p.target_monster > 0 ? p.target_kind : 0;
    savefile_io_s16(&target_kind);
    if (reading()) p.target_kind = target_kind;
    io_s16s({&p.target_monster, &p.health_bar_monster});
    savefile_io_filler16(1);
    io_s16s({&p.counter_blind, &p.counter_paralyzed, &p.counter_confused});
    savefile_io_u8(&p.black_breath_afflicted);
    savefile_io_s32(&p.nourishment);
    savefile_io_s16(&p.turn_energy);
    io_s16s({&p.counter_haste, &p.counter_slow, &p.counter_afraid, &p.counter_cut, &p.counter_stun,
             &p.counter_poisoned, &p.counter_hallucinating, &p.counter_evil_protection, &p.counter_hero,
             &p.counter_berserk, &p.counter_necro_rage, &p.counter_shield});
    if (!savefile_older_than(0, 9, 9, 9)) savefile_io_s16(&p.counter_steelskin);
    io_s16s({&p.counter_blessed, &p.counter_holy_aura, &p.counter_divine_anger, &p.counter_invisible,
             &p.invisible_power, &p.counter_infravision, &p.counter_eye_sensitive,
             &p.counter_evil_awareness, &p.counter_telepathy, &p.counter_robust, &p.counter_clear_mind,
             &p.counter_vitality, &p.counter_mania, &p.counter_res_damage, &p.counter_anti_summon,
             &p.counter_charged_air, &p.counter_decorporeal, &p.counter_troll_form, &p.counter_dragon_form});
    savefile_io_u8(&p.container_saving);
    savefile_io_u8(&p.last_move_direction);
    savefile_io_filler16(3);
    if (!savefile_older_than(0, 9, 9, 21)) {
        savefile_io_s16(&p.counter_self_knowledge);
    } else {
        // Older files have an unused 16-bit word at this place. Reading past it keeps the
        // following fields aligned in both layouts.
        savefile_io_filler16(1);
    }
    savefile_io_filler16(5);
    io_s16s({&p.hp_regen_rate, &p.mana_regen_rate, &p.counter_blinking});
    savefile_io_u8(&p.blinking_power);
    savefile_io_s16(&p.counter_foe_jitter);
    if (!savefile_older_than(0, 9, 9, 13)) io_s16s({&p.blink_charges, &p.counter_evasion});
    io_s16s({&p.counter_frost_aura, &p.counter_fire_aura, &p.counter_protection, &p.counter_mind_strength});
    io_s16s({&p.poison_cloud_level, &p.poison_cloud_turns, &p.chaos_cast_level, &p.chaos_cast_turns,
             &p.nexus_field_strength, &p.counter_nexus_field});
    savefile_io_filler16(2);
    io_s16s({&p.counter_res_fire, &p.counter_res_cold, &p.counter_res_acid, &p.counter_res_elec,
             &p.counter_res_pois, &p.counter_res_ethereal});
    savefile_io_u16(&p.melee_specials);
    if (!savefile_older_than(0, 9, 9, 16)) {
        io_s16s({&p.counter_acid_brand, &p.counter_elec_brand, &p.counter_fire_brand, &p.counter_cold_brand,
                 &p.counter_pois_brand});
    }
    savefile_io_s16(&p.gear_drain_timer);
    savefile_io_u8(&p.trap_setting_turns);
    savefile_io_u8(&p.trap_setting_y);
    savefile_io_u8(&p.trap_setting_x);
    savefile_io_u8(&p.reserved_b);
    savefile_io_u8(&p.shape);
    savefile_io_u8(&p.sneaking);
    savefile_io_s16(&p.noise);
    savefile_io_u8(&p.unarmed_style);
    io_s16s({&p.weather_timer, &p.counter_weather_lock});
    for (int16_t& w : p.weather) savefile_io_s16(&w);
    for (int16_t& w : p.weather_forecast) savefile_io_s16(&w);
    savefile_io_u8(&glyph_count);
    savefile_io_u8(&monster_trap_count);
    savefile_io_u8(&theft_alert);
    for (int32_t& f : p.food_levels) savefile_io_s32(&f);
    if (!savefile_older_than(0, 9, 9, 11)) {
        savefile_io_s32(&p.birth_roll_count);
    } else {
        p.birth_roll_count = 0;
    }
    savefile_io_u8(&p.skill_screen_cursor);
    for (skill_state& s : p.skills) {
        savefile_io_u16(&s.cur);
        savefile_io_u16(&s.max);
        savefile_io_u32(&s.practice);
    }
    savefile_io_u8(&p.oath);

    int16_t talents = TALENT_SLOT_COUNT;
    savefile_io_s16(&talents);
    // The count must match exactly, unlike those of races or quests: the loop below always
    // transfers the full array, so any other number would misplace all that follows. The essences
    // further down follow the same rule.
    if (reading() && talents != TALENT_SLOT_COUNT) {
        return refuse2("Number of talents in your savefile (%d) does not match the number in the game (%d)!",
                       talents, TALENT_SLOT_COUNT);
    }
    for (talent_state& t : p.talents) {
        savefile_io_u8(&t.marked);
        savefile_io_u8(&t.spare);
        savefile_io_s16(&t.timeout);
    }
    int16_t essences = ESSENCE_SLOT_COUNT;
    savefile_io_s16(&essences);
    if (reading() && essences != ESSENCE_SLOT_COUNT) {
        return refuse2(
            "Number of essence types in your savefile (%d) does not match the number in the game (%d)!",
            essences, ESSENCE_SLOT_COUNT);
    }
    for (uint8_t& e : p.essences) savefile_io_u8(&e);

    savefile_io_u32(&flavor_seed);
    savefile_io_u32(&town_seed);
    savefile_io_u16(&p.was_panic_saved);
    savefile_io_s32(&p.best_score);
    savefile_io_u16(&p.winner);
    savefile_io_u16(&p.score_flags);
    savefile_io_u8(&p.wizard_mode);
    if (!savefile_older_than(0, 9, 9, 18)) {
        savefile_io_s16(&p.lives);
    } else {
        p.lives = 0;
    }
    if (!savefile_older_than(0, 9, 9, 10)) savefile_io_s16(&p.arrival_stairs);
    // One byte is all the file has for this number, so only its low 8 bits are stored.
    uint8_t bones = static_cast<uint8_t>(ghost_bone_number);
    savefile_io_u8(&bones);
    if (reading()) ghost_bone_number = bones;
    // savefile_transfer looks at this flag after the blocks to decide whether level data follows,
    // so it has to be loaded before then.
    savefile_io_u8(&p.dead);
    savefile_io_u8(&level_feeling);
    savefile_io_u8(&feeling_pending);
    if (!savefile_older_than(0, 9, 9, 17)) {
        savefile_io_s32(&noise_total);
    } else if (!savefile_older_than(0, 9, 9, 9)) {
        savefile_io_filler16(1);
    }
    savefile_io_s16(&p.inn);
    savefile_io_s32(&level_start_turn);
    savefile_io_s32(&turn);
    savefile_io_filler8(1);
    if (!savefile_older_than(0, 9, 9, 13)) {
        savefile_io_u8(&p.layout_options_tab);
        savefile_io_filler8(1);
        savefile_io_u32(&p.level_flags);
        savefile_io_filler16(32);
    }
    int16_t hp_entries = HP_TABLE_LENGTH;
    savefile_io_s16(&hp_entries);
    // A short table would leave levels without hit points, so it is refused; this also catches a
    // negative count. In a longer one the surplus entries are read past by the loop below.
    if (reading() && hp_entries < HP_TABLE_LENGTH) return refuse("Too few (%u) hitpoint entries!", hp_entries);
    for (int i = 0; i < hp_entries; i++) {
        if (i < HP_TABLE_LENGTH) {
            savefile_io_s16(&p.level_hp_table[i]);
        } else {
            savefile_io_filler16(1);
        }
        if (savefile_stream->truncated) return -1;
    }
    for (uint8_t& s : p.spell_state) savefile_io_u8(&s);
    if (savefile_older_than(0, 9, 9, 21)) savefile_io_filler8(SPELL_STATE_SLOTS);
    if (!reading()) return 0;
    // Comes before the checks, so that a file that ends early is reported as truncated and not as
    // having an invalid race or sex.
    if (savefile_stream->truncated) return -1;
    // What cannot be repaired is refused first; clamp_player_settings then quietly corrects the
    // rest. A save skips both, as the function has already returned.
    if (const int r = check_player(); r != 0) return r;
    clamp_player_settings();
    fiddle_note("Loaded extra information");
    return 0;
}

// ---------------------------------------------------------------------------
// Block 12

int store_block() {
    uint16_t count = STORE_COUNT;
    savefile_io_u16(&count);
    if (reading() && count > STORE_COUNT) return refuse("Too many (%u) stores!", count);
    for (int i = 0; i < count; i++) {
        store_record& st = store_list[i];
        // Capped at the shelf size, so the writing loop stays inside the stock array and the
        // stored count equals the number of objects that follow it.
        uint8_t stock_count = std::min<int>(st.stock_count, st.stock_size);
        savefile_io_s32(&st.closed_until);
        savefile_io_s16(&st.insults);
        savefile_io_u8(&st.owner);
        savefile_io_u8(&stock_count);
        savefile_io_s16(&st.investment_level);
        savefile_io_s16(&st.price_level);
        savefile_io_s32(&st.invested_gold);
        // Checked before any stock is read. Owners run from 0 to 5, so 6 is the first value
        // refused.
        if (reading() && st.owner >= STORE_OWNERS) return refuse2("Store %d has an unknown owner (%d).", i, st.owner);
        if (!reading()) {
            for (int j = 0; j < stock_count; j++) savefile_transfer_object(&st.stock[j]);
        } else {
            int kept = 0;
            for (int j = 0; j < stock_count; j++) {
                // Every stored object is read, even one that will not be kept, because the next
                // field starts only after the last of them. Empty objects and those beyond the
                // shelf size are dropped: with 5 stored, one of them empty, and a shelf of 3, the
                // first three real ones stay.
                object_entry scratch{};
                if (savefile_transfer_object(&scratch) != 0) {
                    savefile_note("Error reading item (store stock)");
                    return -1;
                }
                if (scratch.k_idx == 0 || kept >= st.stock_size) continue;
                // Goods on a shelf have no holder and lie in no pile, so links that came with the
                // file are cut before the copy.
                scratch.holder = 0;
                scratch.next_in_pile = 0;
                copy_object_entry(&st.stock[kept++], &scratch);
            }
            // Empties the slots behind the last kept object, so that no goods from before the load
            // remain on the shelf.
            for (int j = kept; j < st.stock_size; j++) clear_object_entry(&st.stock[j]);
            st.stock_count = static_cast<uint8_t>(kept);
        }
        savefile_io_filler8(4);
        if (savefile_stream->truncated) return -1;
    }
    return 0;
}

// Checked after every block: a read past the end refuses the file.
bool cut_short() {
    // Never true during a save, since only a read can run out of bytes.
    if (!reading() || !savefile_stream->truncated) return false;
    savefile_note("truncated savefile");
    return true;
}

}  // namespace

void clear_stale_monster_targets() {
    // A slot number without a monster behind it is set to 0. Loading a dead character needs this,
    // because its file has no level data and the stored numbers refer to monsters that were not
    // loaded.
    if (!monster_at_slot(player->target_monster)) player->target_monster = 0;
    if (!monster_at_slot(player->health_bar_monster)) player->health_bar_monster = 0;
}

int savefile_transfer() {
    if (!reading()) {
        savefile_put_version(VERSION_MAJOR, VERSION_MINOR, VERSION_PATCH, VERSION_EXTRA);
    } else {
        // savefile_read has already taken the version from these bytes; here they are only stepped
        // over, so that the first block starts at the right position.
        for (size_t i = 0; i < SAVEFILE_VERSION_BYTES; i++) savefile_get_byte();
        if (savefile_older_than(VERSION_MAJOR, VERSION_MINOR, VERSION_PATCH, VERSION_EXTRA)) {
            char text[SAVEFILE_NOTE_SIZE];
            format_bounded(text, sizeof text, "Loading a %d.%d.%d savefile...", savefile_version_major,
                           savefile_version_minor, savefile_version_patch);
            savefile_note(text);
        }
    }
    // Each step: its result, then the truncation check.
    int (*const steps[])() = {
        counters_block, options_block,
        [] {
            const int r = savefile_transfer_messages();
            fiddle_note("Loaded Messages");
            return r;
        },
        monster_memory_block, object_memory_block, quest_block, old_artifact_block, player_block,
        [] {
            const int r = savefile_transfer_artifacts();
            if (r == 0) fiddle_note("Loaded artifacts");
            return r;
        },
        [] {
            if (savefile_transfer_inventory() == 0) return 0;
            savefile_note("Unable to read inventory");
            return -1;
        },
        store_block,
    };
    // Ties the table to the block numbers: step b records its start in entry b, and the level
    // block takes the entry right after the last step. A new step needs a new block number.
    static_assert(std::size(steps) == SAVEFILE_BLOCK_DUNGEON);
    for (size_t b = 0; b < std::size(steps); b++) {
        savefile_block_start[b] = stream_position();
        const int r = steps[b]();
        // Asked before the block's own result, so a file that ends inside a block always gets the
        // truncation note and -1, whatever the block returned.
        if (cut_short()) return -1;
        if (r != 0 && reading()) return r;
    }
    savefile_block_start[SAVEFILE_BLOCK_DUNGEON] = stream_position();
    // On loading, the flag was set by player_block a moment ago. A dead character's file goes
    // straight from the stores to the sums.
    if (!player->dead) {
        if (reading()) savefile_note("Restoring Dungeon...");
        const int r = savefile_transfer_dungeon();
        if (cut_short()) return -1;
        if (r != 0) {
            savefile_note(reading() ? "Error reading dungeon data" : "Error writing dungeon data");
            return -1;
        }
    } else if (reading()) {
        clear_stale_monster_targets();
    }
    savefile_block_start[SAVEFILE_BLOCK_SUMS] = stream_position();
    // A load does not read the sums here; savefile_read accounts for them. The second sum is
    // fetched only after the first has been written, so it includes whatever that write added.
    // Swapping these lines would change the stored value.
    if (!reading()) {
        uint32_t value_sum = savefile_stream->value_sum;
        savefile_io_u32(&value_sum);
        uint32_t raw_sum = savefile_stream->raw_sum;
        savefile_io_u32(&raw_sum);
    }
    return 0;
}

int savefile_write(std::vector<uint8_t>* out) {
    byte_stream stream;
    // The former stream and direction come back on success and failure alike, since the stream
    // installed here is a local that ends with this call.
    byte_stream* saved_stream = savefile_stream;
    const uint8_t saved_direction = savefile_direction;
    savefile_stream = &stream;
    savefile_direction = 0;
    const int r = savefile_transfer();
    savefile_stream = saved_stream;
    savefile_direction = saved_direction;
    // On failure the caller's vector is left as it was.
    if (r == 0) *out = std::move(stream.bytes);
    return r;
}

int savefile_read(const std::vector<uint8_t>& file) {
    savefile_reset_notes();
    // This minimum also makes the four version bytes below and the sums at the end certain to
    // exist.
    if (file.size() < SAVEFILE_VERSION_BYTES + SAVEFILE_SUM_BYTES) {
        savefile_note("truncated savefile");
        return -1;
    }
    savefile_version_major = file[0];
    savefile_version_minor = file[1];
    savefile_version_patch = file[2];
    savefile_version_extra = file[3];
    const savefile_version v{file[0], file[1], file[2], file[3]};
    const savefile_version mine{VERSION_MAJOR, VERSION_MINOR, VERSION_PATCH, VERSION_EXTRA};
    if (version_older(mine, v.major, v.minor, v.patch, v.extra)) {
        savefile_note("savefile from a newer version");
        return -1;
    }
    // Minor and patch are folded into one number: 0.9.9 gives 9 * 10 + 9 = 99 and passes, 0.9.8
    // gives 98 and is refused.
    if (v.major == 0 && v.minor * 10 + v.patch < 99) {
        char text[SAVEFILE_NOTE_SIZE];
        format_bounded(text, sizeof text, "Quelmire %d.%d.%d cannot read pre-0.9.9 save files.", VERSION_MAJOR,
                       VERSION_MINOR, VERSION_PATCH);
        savefile_note(text);
        return 1;
    }
    // A file of this version carries sums and ends right after them: a
    // damaged one is refused whole. Older files load as their layout reads.
    const bool own_version = !version_older(v, mine.major, mine.minor, mine.patch, mine.extra);
    // Done before savefile_transfer, so a file with wrong sums is turned away while the game's
    // state is still untouched.
    if (own_version && !savefile_sums_match(file)) {
        savefile_note("damaged savefile");
        return -1;
    }
    byte_stream stream;
    stream.bytes = file;
    byte_stream* saved_stream = savefile_stream;
    const uint8_t saved_direction = savefile_direction;
    savefile_stream = &stream;
    savefile_direction = 1;
    int r = savefile_transfer();
    // After the last block exactly the two 32-bit sums must be left: a 1000-byte file has to be
    // read up to byte 992. The min keeps the unsigned subtraction from wrapping around if pos has
    // gone past the end.
    if (r == 0 && own_version &&
        stream.bytes.size() - std::min(stream.pos, stream.bytes.size()) != SAVEFILE_SUM_BYTES) {
        savefile_note(stream.truncated ? "truncated savefile" : "damaged savefile");
        r = -1;
    }
    savefile_stream = saved_stream;
    savefile_direction = saved_direction;
    return r;
}

const uint8_t savefile_written_version[4] = {VERSION_MAJOR, VERSION_MINOR, VERSION_PATCH, VERSION_EXTRA};
