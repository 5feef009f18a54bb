#pragma once
// The talents a character gains from skills, oaths, realms and shapes: the
// table, the one routine that tells about and performs each, and the menu.

#include <array>
#include <cstdint>

struct object_entry;

constexpr int TALENT_TABLE_SIZE = 56;
constexpr int TALENT_NO_SKILL = 36;

struct talent_record {
    const char* name;   // null in an empty slot
    char key;           // menu key; '?' in an empty slot
    uint8_t skill;      // skill_number; TALENT_NO_SKILL for none
    uint8_t min_skill;  // level needed
    int16_t timeout;    // world turns before the next use
};
extern const std::array<talent_record, TALENT_TABLE_SIZE> talent_table;

// Modes of talent_effect.
constexpr int TALENT_USE = 1;
constexpr int TALENT_INFO = 2;
constexpr int TALENT_DESCRIBE = 3;
constexpr int TALENT_STATUS = 4;

// Uses, tells about or checks a talent. Status texts are "Y", "B" or "N"; a
// use returns the status, "" when timed out, or null when a prompt was
// cancelled.
const char* talent_effect(int talent, int mode);
// 1 usable, 0 blocked, -1 not available.
int talent_availability(int talent);
// The talent that the skill's level opens, or -1.
int talent_for_skill_level(int skill, int level);
// The talent's name ("" for none).
const char* talent_name(int talent);
// The common conditions of the crafting talents.
bool talent_preconditions(bool verbose, bool crafting);
// The effect of "Learn about monster" on the current target.
void talent_probe_monster();
// Staffs and wands whose charges are not known.
bool item_tester_drainable(const object_entry& o);
// Lists the talents of status 0 or 1 in two columns; *rows the rows used.
void display_talent_list(const std::array<int, TALENT_TABLE_SIZE>& statuses, int* rows);
// The '[' command.
void talents_command();

// Sneaking, which the talent toggles (starts on the real command).
extern void (*toggle_sneaking_hook)();
