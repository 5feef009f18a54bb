#pragma once
// Monsters growing wary of a player who plays tricks on them.

// Monsters around (y, x) (near_only) or on the whole level become wary;
// crafty picks the texts. True when a message was shown.
bool monsters_notice_cunning(int y, int x, bool near_only, bool crafty);
