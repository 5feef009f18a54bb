#pragma once
// The '~' command: what the character knows. Browsers over artifacts,
// monster races and object kinds by group, the scores around the living
// character, the kill count, the home's contents and the quest history.

#include <array>
#include <cstdint>
#include <vector>

struct object_group_row {
    uint8_t tval;      // 0 ends the table
    const char* name;
};
constexpr int OBJECT_GROUP_COUNT = 34;
extern const std::array<object_group_row, OBJECT_GROUP_COUNT + 1> object_group_table;

// Row 0 stands for every unique and row 1 for player ghosts; the others list
// the symbols of their races. The end row has no symbols.
struct monster_group_row {
    const char* symbols;
    const char* name;
};
constexpr int MONSTER_GROUP_COUNT = 53;
constexpr int MONSTER_GROUP_UNIQUES = 0;
constexpr int MONSTER_GROUP_GHOSTS = 1;
extern const std::array<monster_group_row, MONSTER_GROUP_COUNT + 1> monster_group_table;

// Flags of collect_group_monsters.
constexpr int COLLECT_FIRST_ONLY = 1;  // stop at the first member
constexpr int COLLECT_UNKNOWN_TOO = 2; // leave out the knowledge test

// The members of a group in index order; the result is their count.
int collect_group_monsters(int group, std::vector<int>& out, int flags);
int collect_group_objects(int group, std::vector<int>& out);
int collect_group_artifacts(int group, std::vector<int>& out);

// From first_row, rows of group names (the indexes in groups into the monster
// or object table), the selected one in Light Blue, scrolled by offset.
void draw_group_list(int first_row, int rows, const std::vector<int>& groups, bool monsters, int selected,
                     int offset);

// Examines an object made from the artifact (when not 0) or the kind (only
// when aware), marked known.
void recall_object_or_artifact(int kind, int artifact);

// One key of a browser moves the column (0 groups, 1 members), the group or
// the member; pages are the window's height - 9 rows.
void move_knowledge_cursor(char key, int* column, int* group, int group_count, int* member, int member_count);

void knowledge_menu();
