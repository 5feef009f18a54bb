#pragma once
// Whether a skill may be raised (oaths, realm limits, weapon limits), the
// warnings asked before a door closes, and the raise by one level with the
// milestones it announces.

// Whether the character may swear the oath (one bit of oath_flags) now.
bool oath_available(int oath_bit);

// 1 allowed, 0 the player declined a warning, -1 forbidden. mode 0 asks the
// warning questions, a positive mode accepts them, a negative one refuses
// wherever a question would be asked. Refusals show on the skill screen's
// message row when verbose.
int check_skill_raise(int skill, bool verbose, int mode);
// The same answer without any message and without zeroing an opposed magic
// skill: for drawing the skill screen.
int check_skill_raise_quietly(int skill);

// Set by the last Spellcasting check: the character is too much a fighter
// for spells (Wizard, Druid, Necromancer) or for prayers (Priest).
extern bool skill_raise_no_spells;
extern bool skill_raise_no_prayers;

// Shows warning n and asks whether to go on; true for a number without one.
bool tell_skill_exclusion(int n);

// The skill screen's raise: 1 raised, 0 declined, -1 refused.
int raise_skill_once(int skill, bool pay);

// The colour of the character's realm and oath.
int realm_color();
