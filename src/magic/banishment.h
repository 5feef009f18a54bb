#pragma once
// Removing monsters from the level outright. Uniques and the race of the
// current depth's quest are always spared.

// Removes every monster whose race has the symbol. Symbol 0 asks the player,
// who then pays 1d4 hit points per monster removed; false only when the
// player cancels.
bool banish_symbol(int symbol);
// Removes every monster within distance 20 of the grid; centred on the
// player, the player pays 1d3 per monster. True when any was removed.
bool banish_nearby_monsters(int y, int x);
