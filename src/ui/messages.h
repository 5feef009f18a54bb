#pragma once
// The message log (the last 2048 messages over a 32 KB text ring), the
// message types with their names and colours, and the message line on the
// top row of the main window with its "(+)" wait.

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/format.h"

constexpr int MESSAGE_SLOTS = 2048;           // the ring holds at most 2047
constexpr int MESSAGE_TEXT_SIZE = 32768;      // text bytes, terminators included
constexpr int MESSAGE_KEEP_STEP = 8192;       // text is reclaimed in steps of this
constexpr int MESSAGE_LONGEST_LOGGED = 8191;  // longer texts are not logged
constexpr int MESSAGE_LONGEST_SHOWN = 1000;   // longer texts are not shown
constexpr int MESSAGE_SHARE_LOOKBACK = 32;    // most recent messages searched for equal text
constexpr int MESSAGE_BUFFER_SIZE = 1024;     // formatted messages
constexpr int MESSAGE_TYPE_COUNT = 216;

// The named message types: X(name, number). The other numbers below 216 have
// the empty name.
#define QUELMIRE_MESSAGE_TYPES(X) \
    X(hit, 1) \
    X(miss, 2) \
    X(flee, 3) \
    X(drop, 4) \
    X(kill, 5) \
    X(level, 6) \
    X(death, 7) \
    X(study, 8) \
    X(teleport, 9) \
    X(shoot, 10) \
    X(quaff, 11) \
    X(walk, 13) \
    X(tpother, 14) \
    X(hitwall, 15) \
    X(eat, 16) \
    X(store1, 17) \
    X(store2, 18) \
    X(store3, 19) \
    X(store4, 20) \
    X(dig, 21) \
    X(opendoor, 22) \
    X(shutdoor, 23) \
    X(tplevel, 24) \
    X(bell, 25) \
    X(nothing_to_open, 26) \
    X(lockpick_fail, 27) \
    X(stairs_down, 28) \
    X(hitpoint_warn, 29) \
    X(act_artifact, 30) \
    X(destroy, 32) \
    X(mon_hit, 33) \
    X(mon_touch, 34) \
    X(mon_punch, 35) \
    X(mon_kick, 36) \
    X(mon_claw, 37) \
    X(mon_bite, 38) \
    X(mon_sting, 39) \
    X(mon_butt, 40) \
    X(mon_crush, 41) \
    X(mon_engulf, 42) \
    X(mon_crawl, 43) \
    X(mon_drool, 44) \
    X(mon_spit, 45) \
    X(mon_gaze, 46) \
    X(mon_wail, 47) \
    X(mon_spore, 48) \
    X(mon_beg, 49) \
    X(mon_insult, 50) \
    X(mon_moan, 51) \
    X(recover, 52) \
    X(blind, 53) \
    X(confused, 54) \
    X(poisoned, 55) \
    X(afraid, 56) \
    X(paralyzed, 57) \
    X(drugged, 58) \
    X(speed, 59) \
    X(slow, 60) \
    X(shield, 61) \
    X(blessed, 62) \
    X(hero, 63) \
    X(berserk, 64) \
    X(prot_evil, 65) \
    X(invuln, 66) \
    X(see_invis, 67) \
    X(infrared, 68) \
    X(res_acid, 69) \
    X(res_elec, 70) \
    X(res_fire, 71) \
    X(res_cold, 72) \
    X(res_pois, 73) \
    X(stun, 74) \
    X(cut, 75) \
    X(stairs_up, 76) \
    X(store_enter, 77) \
    X(store_leave, 78) \
    X(store_home, 79) \
    X(money1, 80) \
    X(money2, 81) \
    X(money3, 82) \
    X(shoot_hit, 83) \
    X(store5, 84) \
    X(lockpick, 85) \
    X(disarm, 86) \
    X(identify_bad, 87) \
    X(identify_ego, 88) \
    X(identify_art, 89) \
    X(breathe_elements, 90) \
    X(breathe_frost, 91) \
    X(breathe_elec, 92) \
    X(breathe_acid, 93) \
    X(breathe_gas, 94) \
    X(breathe_fire, 95) \
    X(breathe_confusion, 96) \
    X(breathe_disenchant, 97) \
    X(breathe_chaos, 98) \
    X(breathe_shards, 99) \
    X(breathe_sound, 100) \
    X(breathe_light, 101) \
    X(breathe_dark, 102) \
    X(breathe_nether, 103) \
    X(breathe_nexus, 104) \
    X(breathe_time, 105) \
    X(breathe_inertia, 106) \
    X(breathe_gravity, 107) \
    X(breathe_plasma, 108) \
    X(breathe_force, 109) \
    X(summon_monster, 110) \
    X(summon_angel, 111) \
    X(summon_undead, 112) \
    X(summon_animal, 113) \
    X(summon_spider, 114) \
    X(summon_hound, 115) \
    X(summon_hydra, 116) \
    X(summon_demon, 117) \
    X(summon_dragon, 118) \
    X(summon_gr_undead, 119) \
    X(summon_gr_dragon, 120) \
    X(summon_gr_demon, 121) \
    X(summon_ringwraith, 122) \
    X(summon_unique, 123) \
    X(wield, 124) \
    X(cursed, 125) \
    X(pseudo_id, 126) \
    X(hungry, 127) \
    X(notice, 128) \
    X(ambient_day, 129) \
    X(ambient_nite, 130) \
    X(ambient_dng1, 131) \
    X(ambient_dng2, 132) \
    X(ambient_dng3, 133) \
    X(ambient_dng4, 134) \
    X(ambient_dng5, 135) \
    X(mon_create_trap, 136) \
    X(mon_shriek, 137) \
    X(mon_cast_fear, 138) \
    X(hit_good, 139) \
    X(hit_great, 140) \
    X(hit_superb, 141) \
    X(hit_hi_great, 142) \
    X(hit_hi_superb, 143) \
    X(cast_spell, 144) \
    X(pray_prayer, 145) \
    X(kill_unique, 146) \
    X(kill_king, 147) \
    X(drain_stat, 148) \
    X(multiply, 149) \
    X(mon_blow_soft, 150) \
    X(mon_blow_medium, 151) \
    X(mon_blow_hard, 152) \
    X(mon_blow_deadly, 153) \
    X(use_staff, 155) \
    X(aim_wand, 156) \
    X(zap_rod, 157) \
    X(yell_for_help, 158) \
    X(spit, 159) \
    X(whip, 160) \
    X(boulder, 161) \
    X(shot, 162) \
    X(arrow, 163) \
    X(bolt, 164) \
    X(missl, 165) \
    X(pmissl, 166) \
    X(br_wind, 167) \
    X(br_mana, 168) \
    X(diseased, 169) \
    X(steelskin, 170) \
    X(holy, 171) \
    X(necro_rage, 172) \
    X(wiz_prot, 173) \
    X(invis, 174) \
    X(mania, 175) \
    X(res_dam, 176) \
    X(res_ethereal, 177) \
    /* end */

enum message_type : uint8_t {
    msg_generic = 0,
#define QUELMIRE_MESSAGE_TYPE_ENUM(name, number) msg_##name = number,
    QUELMIRE_MESSAGE_TYPES(QUELMIRE_MESSAGE_TYPE_ENUM)
#undef QUELMIRE_MESSAGE_TYPE_ENUM
    // Types without a name in the table that some messages use.
    msg_type_12 = 12,
    msg_type_201 = 201,
    msg_type_203 = 203,
    msg_type_204 = 204,
    msg_type_210 = 210,
    msg_type_211 = 211,
    msg_type_212 = 212,
    msg_type_213 = 213,
    msg_type_214 = 214,
};

// Names by type number ("" for the unnamed ones, type 0 among them).
extern const std::array<const char*, MESSAGE_TYPE_COUNT> message_type_name_table;
// The type of a name in the table, or -1 (also for null and empty names).
int find_message_type(const char* name);

// The log. Slots are read through the routines below; the arrays are open
// for the savefile and the tests.
extern std::array<char, MESSAGE_TEXT_SIZE> message_text;
extern std::array<uint16_t, MESSAGE_SLOTS> message_text_starts;
extern std::array<uint16_t, MESSAGE_SLOTS> message_type_list;
extern std::array<uint16_t, MESSAGE_SLOTS> message_repeats;
extern uint16_t message_free_slot;   // the slot the next message takes
extern uint16_t message_first_slot;  // the oldest live slot
extern uint16_t message_text_end;    // where the next text goes
extern uint16_t message_text_keep;   // end of the text that may be overwritten next (up to 32768)
// Colour per type; a stored 0 reads as 8.
extern std::array<uint8_t, MESSAGE_TYPE_COUNT> message_type_colors;

// Adds a message; a repeat of the newest only counts up. Null texts and texts
// longer than MESSAGE_LONGEST_LOGGED are ignored.
void log_message(const char* text, int type);
int logged_message_count();
// The slot of the message of that age (0 the newest).
int message_age_index(int age);
// The text of the message of that age ("" outside the log); a message
// repeated two or more times reads "text <Nx>" from a buffer that the next
// call reuses.
const char* logged_message_text(int age);
int message_type_of(int age);  // 0 outside the log
uint8_t message_colour_of(int age);
// 1 for types outside 0..215; otherwise the stored colour, 8 for a stored 0.
uint8_t message_type_color(int type);
// 1 (nothing stored) for types outside 0..215, else 0.
int define_message_colour(int type, uint8_t colour);
// Empties the log and sets every type colour to 1.
void set_up_message_log();
// Empties the log.
void free_message_log();

// The message line.
extern uint8_t message_line_busy;  // a message stands on row 0, not yet acknowledged
extern int message_column;         // next free column of row 0, 0 when empty

// Filled by the sub-window code with its refresh of pending_window; unset,
// bell_with_message only marks the bit.
extern void (*refresh_subwindows_hook)();

// Shows the text on row 0 after what stands there (null only flushes the row).
void message_print_typed(int type, const char* text);
void message_show(const char* text);
// Shows "(+)" at that column of row 0, waits for the player, clears row 0.
void message_more_prompt(int column);
// When a message stands on row 0, shows "(+)" after it, waits, and marks the row empty.
void settle_message_line();
// Plays the type's sound, waits delay ms when not 0 (after flushing input),
// then shows the text.
void message_typed_sound(int type, uint16_t delay, const char* text);
// Logs the text as type 0 for the message window without showing it.
void message_add_quiet(const char* text);
// Error bell: logs the text as a bell message during a game, rings when the
// ring_bell option is on, and flushes input.
void bell_with_message(const char* text);

// Formatted forms (MESSAGE_BUFFER_SIZE bytes). Data text is passed as a "%s"
// argument, never as the format.
void message_printf_va(const char* fmt, format_arg_list args);
void message_format_flush_va(const char* fmt, format_arg_list args);
void message_format_typed_va(int type, uint16_t delay, const char* fmt, format_arg_list args);

template <typename... A>
void message_printf(const char* fmt, const A&... a) {
    const format_arg list[] = {make_format_arg(a)..., format_arg{}};
    message_printf_va(fmt, format_arg_list{list, sizeof...(A)});
}
// message_printf, then settle_message_line.
template <typename... A>
void message_format_flush(const char* fmt, const A&... a) {
    const format_arg list[] = {make_format_arg(a)..., format_arg{}};
    message_format_flush_va(fmt, format_arg_list{list, sizeof...(A)});
}
template <typename... A>
void message_format_typed(int type, uint16_t delay, const char* fmt, const A&... a) {
    const format_arg list[] = {make_format_arg(a)..., format_arg{}};
    message_format_typed_va(type, delay, fmt, format_arg_list{list, sizeof...(A)});
}

// Points the display module's quit hook at the message line's routines: the
// quit message is drawn with put_line on row 0 and the key wait uses
// read_key(0). set_up_message_log calls it.
void install_quit_message_hooks();
