#include "player/talents.h"

int talent_for_skill_level([[maybe_unused]] int skill, [[maybe_unused]] int level)
{
    // stand-in: no talent table yet, so no level opens a talent.
    return -1;
}

const char* talent_name([[maybe_unused]] int talent)
{
    // stand-in: no talent table yet.
    return "";
}
