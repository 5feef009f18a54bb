#pragma once
// Acting on the monsters of the level without aiming at one grid.

// Source 0 or below the player, else a monster index (never changed
// itself). Angry wakes and hastes the whole level; otherwise monsters near
// the source are hastened and sleeping ones in earshot woken. A null or
// empty message shows the default text, if any.
void wake_and_anger_monsters(int source, bool angry, const char* message);
