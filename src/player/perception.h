#pragma once
// The check of whether the character notices something (a special room, a
// dangerous monster, a remarkable object) by the Perception skill.

// True when the character notices a thing of the given power; never when the
// blended skill is below the threshold or the threshold is 100.
bool perception_chance(int power, int threshold);
