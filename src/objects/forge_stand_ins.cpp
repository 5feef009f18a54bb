/*
 * Fills an artifact record from an object kind to serve as the base of a forged design, and
 * supplies a design step that changes nothing.
 */
#include "objects/forge_stand_ins.h"

#include "objects/object_record.h"
#include "objects/piles.h"
#include "objects/random_artifacts.h"

int32_t prepare_forged_artifact(int artifact, int tval, int sval)
{
    artifact_record& a = artifact_list[artifact];
    a = artifact_record{};
    const object_kind* k = kind_at(kind_index_of(tval, sval));
    if (!k) return 0;
    a.tval = k->tval;
    a.sval = k->sval;
    // Integer division drops the fraction towards zero, so a bonus of 5 becomes 2 and one of -5
    // becomes -2.
    a.to_skill = static_cast<int16_t>(k->to_skill / 2);
    a.to_deadliness = static_cast<int16_t>(k->to_deadliness / 2);
    a.to_armor = static_cast<int16_t>(k->to_armor / 2);
    a.base_armor = k->base_armor;
    a.dice_count = k->dice_count;
    a.dice_sides = k->dice_sides;
    a.weight = k->weight;
    a.pval1 = k->pval;
    a.pval1_flags = k->pval_flags;
    a.flags1 = k->flags1;
    a.flags2 = k->flags2;
    a.flags3 = k->flags3;
    a.activation = k->activation;
    a.quantity = 1;
    return set_artifact_budget_for_type(artifact);
}

void design_forged_artifact(int, int32_t, bool) {}
