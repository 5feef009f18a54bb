#pragma once
// Template rooms, lesser and greater vaults from the vault data file, and
// huge rooms.

#include <cstdint>

// Mirroring bits of the last template built.
constexpr uint8_t VAULT_FLIP_ROWS = 1;
constexpr uint8_t VAULT_FLIP_COLS = 2;

// Draws a template's map (height x width cells of run-length text) around
// (cy, cx); false with nothing drawn when it does not fit the level.
bool build_vault_template(int cy, int cx, int height, int width, const char* map, bool lit, bool is_vault,
                          int room_type);
bool build_template_room();
bool build_lesser_vault();
bool build_greater_vault();
bool build_huge_room();
// The template index chosen last (-1 none) and its mirroring.
extern int16_t last_vault_plan;
extern uint8_t last_vault_mirror;
