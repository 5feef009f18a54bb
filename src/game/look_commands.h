#pragma once
// The light, target, look and locate commands; only lighting takes time.

// '*': target mode over monsters; "Target Selected." or "Target Aborted.".
void target_command();
// 'l': target mode in look mode; mode 0x20 starts at the last pointer event.
void look_command(int mode);
// 'L': scrolls the map by panel steps until Escape.
void locate_command();
// '(': lights or douses a carried or nearby light source.
void light_douse_command();
