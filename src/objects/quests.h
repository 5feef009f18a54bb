#pragma once
// The inn's quests: the quest sentence, the inn screen with its rewards and
// offers, taking a quest, its deadline, keeping its monsters on the quest
// level, and the reward.

#include <array>

// The inn's names by player->inn 1..10 (entry 0 is empty).
extern const std::array<const char*, 11> inn_names;
// The name for an inn number, the first one outside 1..10.
const char* inn_name(int inn);

// The sentence of the quest on that dungeon level in mode 1 (the task), 2
// (the place), 3 (the task with a full stop) or 4 (task and place); false,
// with an empty text, when no quest lies there or for another mode.
bool quest_task_text(int level, int mode, char* out, int size);

// Draws the inn screen; pays waiting rewards first.
void show_inn();
// choice 1..3 takes that offer; 0 asks for it.
void take_quest(int choice);
// Mode 1 from world processing, mode 2 after each new level.
void tick_quest_deadline(int mode);
// On the current quest's level, places the quest monsters still wanted.
void top_up_quest_monsters();
// The reward of a quest of that level, kind (1 gold, 2 good, 3 great
// objects) and difficulty, at the player's grid.
void make_quest_reward(int level, int kind, int difficulty);

// Grids the top-up tries per monster.
constexpr int QUEST_TOP_UP_GRID_TRIES = 10000;
constexpr int QUEST_REWARD_TRIES = 2000;
constexpr int QUEST_REWARD_COIN_LIMIT = 500;
