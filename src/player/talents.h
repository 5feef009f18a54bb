#pragma once
// The talents a character gains from skill levels.

// The talent that the skill's level opens, or -1.
int talent_for_skill_level(int skill, int level);
// The talent's name ("" for none).
const char* talent_name(int talent);
