#include "player/skill_raise.h"

#include "player/player_record.h"
#include "player/skills.h"

int check_skill_raise(int skill, [[maybe_unused]] bool verbose, [[maybe_unused]] int mode)
{
    // stand-in: only the level cap; the oath, realm and weapon rules come with
    // the skill-raising rules.
    if (skill < 0 || skill >= DEFINED_SKILL_COUNT) return -1;
    return player->skills[skill].cur < 100 ? 1 : -1;
}
