// Prints the random artifacts of a character's savefile for play tests:
// "artifact_report <name>" loads the savefile of <name> from the library's
// save directory through the game's loader and prints one line for each
// artifact from 210 to the end of the list:
//   <index> tval <t> sval <s> level <l> rarity <r> cost <c> skill <h>
//   deadliness <d> armor <a> base <b> dice <n>d<s> weight <w> quantity <q>
//   pvals <p1>:<mask1> <p2>:<mask2> <p3>:<mask3> flags <f1> <f2> <f3>
//   activation <n> name <the name, to the end of the line>
// (masks and flag words in hexadecimal) and exits with 0; a savefile that
// does not load exits with 1, wrong arguments with 2.
#include <cstdio>

#include "game/init.h"
#include "data/limits.h"
#include "data/object_data.h"

#include "savefile_program.h"

int main(int argc, char** argv) {
    if (const int status = load_savefile_of_argument(argc, argv, "artifact_report")) return status;
    for (int i = LIMITS_FIRST_RANDOM_ARTIFACT; i < size_limits.artifacts; i++) {
        const artifact_record& a = artifact_list[i];
        std::printf(
            "%d tval %d sval %d level %d rarity %d cost %ld skill %d deadliness %d armor %d base %d dice %dd%d "
            "weight %d quantity %d pvals %d:%08lx %d:%08lx %d:%08lx flags %08lx %08lx %08lx activation %d name %s\n",
            i, a.tval, a.sval, a.level, a.rarity, static_cast<long>(a.cost), a.to_skill, a.to_deadliness, a.to_armor,
            a.base_armor, a.dice_count, a.dice_sides, a.weight, a.quantity, a.pval1,
            static_cast<unsigned long>(a.pval1_flags), a.pval2, static_cast<unsigned long>(a.pval2_flags), a.pval3,
            static_cast<unsigned long>(a.pval3_flags), static_cast<unsigned long>(a.flags1),
            static_cast<unsigned long>(a.flags2), static_cast<unsigned long>(a.flags3), a.activation,
            a.name ? artifact_names + a.name : "");
    }
    std::fflush(stdout);
    game_data_cleanup();
    return 0;
}
