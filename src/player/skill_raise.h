#pragma once
// Whether a skill may be raised (oaths, realm limits, weapon limits).

// 1 allowed, 0 the player declined a warning, -1 forbidden. mode 0 asks the
// warning questions, a positive mode accepts them, a negative one refuses
// wherever a question would be asked.
int check_skill_raise(int skill, bool verbose, int mode);
