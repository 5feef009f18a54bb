// The summary lines under an object in the character dump: what is listed,
// the phrases, the remarks and the wrapping.

#include "objects_fixture.h"
#include "level_picture.h"

#include <functional>

#include "objects/dump_summary.h"
#include "spells/use_commands.h"

namespace {

// Builds objects property by property and compares the exact text that object_dump_properties
// gives for them, then feeds raw text straight into wrap_summary_text to check the line breaks
// alone. Most objects come from plain(), which leaves them known but not fully known and worth
// nothing, so that a line appears for the property a case adds and not for what the kind ships
// with. The mode passed to summary() chooses between a living character's knowledge (0) and full
// disclosure (1). Several tests write to the shared kind and ego records, so the order of set-up,
// edit and restore matters.
const object_pval_flag_bits& pv = object_pval_flags;
const object_flag1_bits& f1 = object_flags1;
const object_flag2_bits& f2 = object_flags2;
const object_flag3_bits& f3 = object_flags3;

class dump_summary_test : public objects_test {
protected:
    void SetUp() override {
        objects_test::SetUp();
        // The two flask cases of LinesOfObjects sit on either side of this limit: 2d4 can roll 8
        // and gets a remark, 1d7 stops at 7 and gets none. Another power would move the limit and
        // upset them.
        player->power = 14;  // thrown damage from 14 / 7 + 6 = 8
    }
    // A known object of the first kind of (type, sub-type), the kind stripped
    // of flags and pvals and worth nothing.
    static object_entry plain(int type, int sub_type) {
        object_entry o = make(stripped_kind(type, sub_type));
        // A value of zero keeps the object under the thresholds that list pvals; cases about those
        // thresholds set their own value in give.
        o.base_value = 0;
        // Assigned, not or-ed, so that fully_known is off. In mode 0 the object's own flags then
        // stay hidden until a case adds that bit.
        o.knowledge = object_knowledge.known;
        return o;
    }
    static std::string summary(const object_entry& o, int mode) {
        std::string out;
        object_dump_properties(&out, &o, mode);
        return out;
    }
};

// One row of the table: give edits the object that plain() made, and lines is the whole expected
// text with its indent and line ends. An empty string means that nothing at all is listed.
struct summary_case {
    const char* what;
    int type, sub_type;
    std::function<void(object_entry&)> give;
    int mode;
    std::string lines;
};

TEST_F(dump_summary_test, LinesOfObjects) {
    const int ring = 45;
    const summary_case cases[] = {
        // What the living character knows, and everything for the dead.
        {"unknown, alive", ring, 1,
         [](object_entry& o) {
             // Takes back the knowledge that plain() granted. The next case has the same object in
             // mode 1, where the flag is listed in spite of it.
             o.knowledge = 0;
             o.flags3 = f3.SEE_INVIS;
         },
         0, ""},
        {"unknown, dead", ring, 1,
         [](object_entry& o) {
             o.knowledge = 0;
             o.flags3 = f3.SEE_INVIS;
         },
         1, "     See Invisible.\n"},
        {"own flags not yet learnt", ring, 1, [](object_entry& o) { o.flags3 = f3.SEE_INVIS; }, 0, ""},
        {"own flags learnt", ring, 1,
         [](object_entry& o) {
             o.flags3 = f3.SEE_INVIS | f3.FREE_ACT;
             // Or-ed in, so that the known bit from plain() stays set beside it.
             o.knowledge |= object_knowledge.fully_known;
         },
         0, "     See Invisible; Free Action.\n"},
        // Modifiers: a valuable ring is listed for its pvals alone.
        {"a ring of two runs", ring, 1,
         [](object_entry& o) {
             o.base_value = 5000;
             // Each pval slot forms a run of its own: one amount, then the properties its flags
             // name. Here 2 covers STR and DEX, and the second slot adds its run after a
             // semicolon.
             o.pval1 = 2, o.pval1_flags = pv.STR | pv.DEX;
             o.pval2 = 1, o.pval2_flags = pv.STEALTH;
         },
         0, "     +2 STR, DEX; +1 Stealth.\n"},
        {"all stats down", ring, 1,
         [](object_entry& o) {
             o.base_value = 5000;
             // Six low bits set together are told as "all stats" in place of six names; the sign
             // of the pval goes in front.
             o.pval1 = -2, o.pval1_flags = 0x3F;
         },
         0, "     -2 all stats.\n"},
        {"all stats up, then a run", ring, 1,
         [](object_entry& o) {
             o.base_value = 5000;
             o.pval1 = 3, o.pval1_flags = 0x3F;
             // The amount shown depends on the property as well as on the pval: the same pval of 1
             // reads as +15 for Mana, +5 for Save and +1 for Infravision.
             o.pval2 = 1, o.pval2_flags = pv.MANA | pv.SAVE | pv.INFRA;
         },
         0, "     +3 all stats; +15 Mana; +5 Save; +1 Infravision.\n"},
        {"speed before stealth", ring, 1,
         [](object_entry& o) {
             o.base_value = 5000;
             // Stealth sits in the first slot and speed in the second, yet speed is told first, so
             // the phrases do not simply follow the slots.
             o.pval1 = -1, o.pval1_flags = pv.STEALTH;
             o.pval2 = 2, o.pval2_flags = pv.SPEED;
         },
         0, "     +2 Speed; -1 Stealth.\n"},
        // The value thresholds.
        {"worth 4999", ring, 1,
         [](object_entry& o) {
             // One below the 5000 at which the pvals of a ring that is not fully known get listed.
             o.base_value = 4999;
             o.pval1 = 1, o.pval1_flags = pv.SPEED;
         },
         0, ""},
        {"worth 5000 but known on sight", ring, 1,
         [](object_entry& o) {
             // The flag goes on the kind's record, not on the object. With it a value of 5000 no
             // longer suffices, while the 10000 of the next case does.
             kind_record(o.k_idx).flags3 = f3.EASY_KNOW;
             o.base_value = 5000;
             o.pval1 = 1, o.pval1_flags = pv.SPEED;
         },
         0, ""},
        {"worth 10000 and known on sight", ring, 1,
         [](object_entry& o) {
             kind_record(o.k_idx).flags3 = f3.EASY_KNOW;
             o.base_value = 10000;
             o.pval1 = 1, o.pval1_flags = pv.SPEED;
         },
         0, "     +1 Speed.\n"},
        // VORPAL or PERFECT_BALANCE alone is no reason to list.
        {"vorpal alone", 23, 3,
         [](object_entry& o) {
             // Far above both value thresholds, and in mode 1 too, so the empty result can only
             // come from the rule about VORPAL. Once a slay joins it, as two cases further on,
             // both are told.
             o.base_value = 20000;
             o.flags1 = f1.VORPAL;
         },
         1, ""},
        {"balance alone", 23, 3, [](object_entry& o) { o.flags1 = f1.PERFECT_BALANCE; }, 1, ""},
        {"vorpal with a slay", 23, 3, [](object_entry& o) { o.flags1 = f1.VORPAL | f1.SLAY_EVIL; }, 1,
         "     Slay Evil.  Vorpal.\n"},
        // Slays, brands and weapon qualities.
        {"slays and the bane", ring, 1,
         [](object_entry& o) { o.flags1 = f1.SLAY_ANIMAL | f1.SLAY_DRAGON | f1.KILL_DRAGON; }, 1,
         "     Slay Animal, Dragon, XDragon.\n"},
        {"brands in their order", ring, 1,
         [](object_entry& o) { o.flags1 = f1.BRAND_ACID | f1.BRAND_FIRE | f1.BRAND_VENOM | f1.BRAND_POIS; }, 1,
         "     Brand Fire, Acid, Poison, Venom.\n"},
        {"concussive", 21, 1, [](object_entry& o) { o.flags1 = f1.VORPAL | f1.SUST_STR; }, 1,
         "     Sustain STR.  Concussive.\n"},
        {"piercing", 17, 2, [](object_entry& o) { o.flags1 = f1.VORPAL | f1.RETURNING; }, 1, "     Piercing.\n"},
        {"deadly shooter", 26, 1, [](object_entry& o) { o.flags1 = f1.VORPAL | f1.RETURNING; }, 1,
         "     Deadly shooter.\n"},
        {"well-balanced", 23, 3, [](object_entry& o) { o.flags1 = f1.THROWING | f1.PERFECT_BALANCE; }, 1,
         "     Well-Balanced.\n"},
        {"a throwing weapon in two hands", 23, 3, [](object_entry& o) { o.flags1 = f1.THROWING | f1.TWO_HANDED_REQ; },
         1, "     Throwing Weapon.  Two hands required.\n"},
        {"all sustains", ring, 1, [](object_entry& o) { o.flags1 = 0x3F; }, 1, "     Sustain all stats.\n"},
        // Immunities, resistances, abilities and curses.
        {"immunities", ring, 1, [](object_entry& o) { o.flags2 = f2.IM_ELEC | f2.IM_COLD; }, 1,
         "     Immunity to Lightning, Cold.\n"},
        {"resistances, fear last", ring, 1, [](object_entry& o) { o.flags2 = f2.RES_FEAR | f2.RES_NETHR | f2.RES_ACID; },
         1, "     Resist Acid, Nether, Fear.\n"},
        {"light on weapons", 23, 3, [](object_entry& o) { o.flags3 = f3.LITE | f3.BLESSED; }, 1,
         "     Permanent Light and Light Brand; Blessed Blade.\n"},
        {"light on a throwing weapon", 23, 1, [](object_entry& o) { o.flags3 = f3.LITE; o.flags1 = f1.THROWING; }, 1,
         "     Throwing Weapon.  Light Brand.\n"},
        {"a drawback and a permanent curse", ring, 1,
         [](object_entry& o) { o.flags3 = f3.NOMAGIC | f3.LIGHT_CURSE | f3.HEAVY_CURSE | f3.PERMA_CURSE; }, 1,
         "     No Magic;  Permanently Cursed.\n"},
        {"a heavy curse", ring, 1, [](object_entry& o) { o.flags3 = f3.LIGHT_CURSE | f3.HEAVY_CURSE; }, 1,
         "      Heavily Cursed.\n"},
        // Remarks of plain objects.
        {"a durable potion", 75, 0, [](object_entry& o) { o.base_armor = 2; }, 0, "     Unusually durable\n"},
        {"a flask of 2d4", 77, 0, [](object_entry& o) { o.dice_count = 2, o.dice_sides = 4; }, 0,
         "     Does 2d4 thrown damage\n"},
        {"a flask of 1d7", 77, 0, [](object_entry& o) { o.dice_count = 1, o.dice_sides = 7; }, 0, ""},
        {"the boulder and its durability", 2, 3, [](object_entry& o) { o.base_armor = 5; }, 0,
         "     Does 2d6 thrown damage\n"},
        {"a damaged, durable wand", 65, 0,
         [](object_entry& o) {
             // The two remarks are judged separately: 10 against the kind's 40 makes the wand
             // damaged, and the same 10 is still enough to call it durable.
             kind_record(o.k_idx).base_armor = 40;
             o.base_armor = 10;
         },
         0, "     Damaged;  Unusually durable\n"},
        // The light remark.
        {"a light of no fuel on its second pval", 39, 1,
         [](object_entry& o) {
             // NO_FUEL decides both the wording and which slot counts. Without it, in the next two
             // cases, light on the second pval is passed over and light on the third is told as a
             // light source.
             o.pval2 = 2, o.pval2_flags = pv.LIGHT;
             o.flags3 = f3.NO_FUEL;
             o.knowledge |= object_knowledge.fully_known;
         },
         0, "     Permanent Light (radius 2)\n"},
        {"a fuelled light on its second pval", 39, 1, [](object_entry& o) { o.pval2 = 2, o.pval2_flags = pv.LIGHT; },
         0, ""},
        {"a fuelled light on its third pval", 39, 1, [](object_entry& o) { o.pval3 = 3, o.pval3_flags = pv.LIGHT; },
         0, "     Light source (radius 3)\n"},
        {"light on a ring", ring, 1, [](object_entry& o) { o.pval1 = 1, o.pval1_flags = pv.LIGHT; }, 0,
         "     Permanent Light (radius 1)\n"},
    };
    for (const summary_case& c : cases) {
        object_entry o = plain(c.type, c.sub_type);
        // The boulder keeps its kind as shipped, because its 2d6 has to come from the record: the
        // case sets only the armor, which gets no remark here.
        if (c.type == 2) o = make(kind(2, 3)), o.knowledge = object_knowledge.known;
        // Runs after the object is complete, so a case can override what plain() set and can reach
        // the kind's record through k_idx.
        c.give(o);
        EXPECT_EQ(summary(o, c.mode), c.lines) << c.what;
    }
}

TEST_F(dump_summary_test, TheActivationLine) {
    ASSERT_TRUE(make_level_from_picture({"#####", "#,@,#", "#####"}));
    object_entry ring = plain(45, 1);
    ring.activation = 2;
    ring.base_value = 5000;
    ring.pval1 = 1, ring.pval1_flags = pv.SPEED;
    // Tied to the kind's level so that the chance comes out at 75 whatever that level is. The line
    // then shows 100 - 75 = 25% fail.
    player->ability_device = static_cast<int16_t>(kind_record(ring.k_idx).level + 12);
    ASSERT_EQ(device_success_chance(ring), 75);
    const std::string lines = "     Activates for magic mapping every 30-60 turns.  [25% fail]\n     +1 Speed.\n";
    // The dead are told all and learn nothing.
    EXPECT_EQ(summary(ring, 1), lines);
    EXPECT_EQ(kind_record(ring.k_idx).memory & object_memory.effect_known, 0);
    // A living character learns the effect by reading it.
    EXPECT_EQ(summary(ring, 0), lines);
    EXPECT_NE(kind_record(ring.k_idx).memory & object_memory.effect_known, 0);
    // Not listed, not told.
    kind_record(ring.k_idx).memory = 0;
    // Without its value the ring is no longer listed for its speed. The memory was cleared just
    // before, so a bit found set at the end would come from this last call.
    ring.base_value = 0;
    EXPECT_EQ(summary(ring, 0), "");
    EXPECT_EQ(kind_record(ring.k_idx).memory & object_memory.effect_known, 0);
}

TEST_F(dump_summary_test, EgosListedByTheirKind) {
    // Takes the first ego that has a name, so the test does not hang on one shipped number. The
    // assertion below stops it before the list is indexed out of range.
    int ego = 1;
    while (ego < size_limits.ego_items && ego_item_list[ego].name == 0) ego++;
    ASSERT_LT(ego, size_limits.ego_items);
    object_entry o = plain(23, 3);
    o.ego_idx = static_cast<uint8_t>(ego);
    ego_kind& e = ego_item_list[ego];
    // The ego list is shared, so the record is copied here and put back at the end. The checks in
    // between are EXPECTs, which do not leave the function when they fail, so the restore is
    // reached.
    const ego_kind saved = e;
    e.flags1 = f1.SLAY_ORC;
    e.flags2 = e.flags3 = 0;
    EXPECT_EQ(summary(o, 0), "     Slay Orc.\n");
    // The ego still slays orcs, but with this flag its own properties are no reason to list the
    // object. An extra property that has been learnt is one, and then the ego's are told along
    // with it.
    e.flags3 = f3.EASY_KNOW;
    EXPECT_EQ(summary(o, 0), "");  // nothing beyond the ego's own
    o.flags2 = f2.RES_DARK;
    o.knowledge |= object_knowledge.fully_known;
    EXPECT_EQ(summary(o, 0), "     Slay Orc.  Resist Dark.\n");
    e = saved;
}

TEST_F(dump_summary_test, Wrapping) {
    struct wrap_case {
        const char* what;
        // In the raw text a "|" ends a segment. Segments that share a line are parted by two
        // blanks, and each new line gets an indent of five.
        std::string text, lines;
    };
    // The first two rows fix the shortest text worth writing: the indent and one character are
    // dropped, the indent and two are kept.
    const wrap_case cases[] = {
        {"six characters", "     x", ""},
        {"seven characters", "     xy", "     xy\n"},
        {"two segments on one line", "     Slay Evil.|Vorpal.|", "     Slay Evil.  Vorpal.\n"},
        // After "aaa." the column is 27: a segment of 33 would reach 60 and
        // goes to a line of its own; one of 32 stays.
        {"a segment that would reach column 60", "     " + std::string(21, 'a') + ".|" + std::string(32, 'b') + ".|",
         "     " + std::string(21, 'a') + ".\n     " + std::string(32, 'b') + ".\n"},
        {"a segment that stays below 60", "     " + std::string(21, 'a') + ".|" + std::string(31, 'b') + ".|",
         "     " + std::string(21, 'a') + ".  " + std::string(31, 'b') + ".\n"},
        // A "," past column 60 (at 61) ends the line after it; a ";" there is
        // dropped; the blanks after either are skipped.
        {"a comma past 60", "     " + std::string(56, 'c') + ", dd, ee.|",
         "     " + std::string(56, 'c') + ",\n     dd, ee.\n"},
        {"a semicolon past 60", "     " + std::string(56, 'c') + "; dd; ee;  ",
         "     " + std::string(56, 'c') + "\n     dd; ee\n"},
        {"a line break", "     Activates for rest.  [5% fail]\n+1 Speed.|",
         "     Activates for rest.  [5% fail]\n     +1 Speed.\n"},
        {"an activation alone", "     Activates for rest.  [5% fail]\n", "     Activates for rest.  [5% fail]\n"},
    };
    for (const wrap_case& c : cases) {
        // Text already present must survive, since the wrapped lines are appended to it.
        std::string out = "kept\n";
        wrap_summary_text(&out, c.text);
        EXPECT_EQ(out, "kept\n" + c.lines) << c.what;
    }
}

TEST_F(dump_summary_test, AllResistancesWrap) {
    object_entry o = plain(45, 1);
    // Sixteen bits, 4 to 19, one for each name below. On the second line the comma after "Fear" is
    // at column 55 and the one after "Blindness" at 66, so the break falls there and "Confusion"
    // is left alone.
    o.flags2 = 0x000FFFF0;  // RES_ACID .. RES_DISEN
    // The comma after "Dark" stands at column 60, not past it; the one
    // after "Sound", at 67, is.
    EXPECT_EQ(summary(o, 1),
              "     Resist Acid, Lightning, Fire, Cold, Poison, Light, Dark, Sound,\n"
              "     Shards, Nexus, Nether, Chaos, Disenchantment, Fear, Blindness,\n"
              "     Confusion.\n");
}

}  // namespace
