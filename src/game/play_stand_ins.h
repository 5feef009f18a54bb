#pragma once
// Routines the play loop calls whose real bodies belong to modules not built
// yet. Each keeps the name and arguments the finished routine will have; the
// definitions in play_stand_ins.cpp are marked with what each one lacks.

#include <cstdint>

// Walking, running and picking up.
#include "game/movement.h"
#include "game/pickup.h"
#include "game/running.h"

// Timed states, experience, damage and shapes, for the callers here.
#include "player/experience.h"
#include "player/shapes.h"
#include "player/timed_states.h"

// Lingering effects (process_effects), teleporting the player; the player's melee.
#include "world/effects.h"
#include "magic/displacement.h"
#include "game/melee.h"

// The second half of world processing.
#include "game/world_objects.h"

// Stores and quests, for the callers here.
#include "objects/quests.h"
#include "state/stores.h"

// The pending-work stages and the regeneration rates, for the callers here.
#include "player/pending_updates.h"
#include "player/vitals.h"
