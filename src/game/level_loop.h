#pragma once
// The level loop: arrival on a level, then game turns until the player
// leaves; and world processing of the player's body and surroundings.

// Runs one level from arrival to departure.
void run_level_loop();
// One game turn: compaction, the three phases with the pending work before
// each, then the turn counter. False when the player is leaving the level.
bool run_game_turn();
// Phase 2 (world processing), every game turn; the work runs on tenth turns.
void process_world();
// True when "scores.raw" holds at least one whole score record.
bool score_file_has_entries();
