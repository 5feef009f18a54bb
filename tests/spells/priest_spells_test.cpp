// The Priest's prayers that do more than call one routine: the cures and
// their cut rules, Scan Object's depth, the curses, Eyes Undeceivable,
// Light Chambers, Concentrate Light and Call on Varda.
#include "realm_fixture.h"

#include "core/random.h"
#include "player/experience.h"
#include "world/trap_list.h"

namespace {

// Each test casts a prayer by its index through cast_case, with the keys its prompts will read,
// and compares counters, objects, messages or the level with values worked out by hand. SetUp
// gives a caster of realm 2 with P = 100, which the worked numbers rely on; tests of a limit call
// realm_caster again with another skill or level. Damage and covered grids are recorded while a
// projection runs, so tests that read them from one cast clear the records first. State is also
// reset inside the loops, because casts leave their counters and lights behind.
class PriestSpells : public realm_spell_test {
protected:
    void SetUp() override {
        realm_spell_test::SetUp();
        // Comes after the base SetUp, which prepares the player that this turns into a caster.
        realm_caster(2);
    }
};

}  // namespace

TEST_F(PriestSpells, TheCuresAndTheirCutRules) {
    // Holds the state before and after one cast. An ailment the prayer must leave alone is listed
    // with the same value on both sides, so a cure that does too much fails as well.
    struct cure_case {
        const char* what;
        int index;
        int hp_before, cut, stun, poison, disease, fear;
        int hp_after, cut_after, stun_after, poison_after, disease_after, fear_after;
    };
    // Worked through: a cut of 30 gives 15 - 50, below 0 and so none, while 200 gives 100 - 50 =
    // 50. Heal adds 400 to 100. Dispel Poison takes 100 / 10 + 2 = 12 from a disease of 20 and
    // leaves 8. Holy Word turns a disease of 50 into 25 - 10 = 15.
    const cure_case cases[] = {
        // 5 % of 1000 (at least 10); cuts fall by 10.
        {"Cure Minor Wounds", 1, 500, 30, 20, 20, 20, 20, 550, 20, 20, 20, 20, 20},
        // 20 % (at least 40); cuts 30 become 30/2 - 50, none.
        {"Cure Major Wounds", 19, 500, 30, 20, 20, 20, 20, 700, 0, 20, 20, 20, 20},
        {"Cure Major Wounds on a deep cut", 19, 500, 200, 20, 20, 20, 20, 700, 50, 20, 20, 20, 20},
        // 40 % (at least 120); stun and cuts gone.
        {"Heal", 27, 100, 30, 20, 20, 20, 20, 500, 0, 0, 20, 20, 20},
        // Poison gone, disease down by P/10 + 2.
        {"Dispel Poison", 8, 500, 30, 20, 20, 20, 20, 500, 30, 20, 0, 8, 20},
        // Five reductions, each from the current value.
        {"Meditation", 25, 500, 30, 20, 20, 20, 20, 500, 24, 16, 14, 18, 12},
        // 500 hit points; fear, poison, stun and cuts gone; disease/2 - 10.
        {"Holy Word", 29, 100, 30, 20, 20, 50, 20, 600, 0, 0, 0, 15, 0},
        {"Life", 49, 10, 30, 20, 20, 20, 20, 1000, 0, 0, 20, 20, 20},
    };
    for (const cure_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The percentages are taken from the maximum, so 5 % is 50 hit points in each row.
        player->hp_max = 1000;
        player->hp_now = c.hp_before;
        // Every counter is written again for each row, since the row before has left its own
        // results in them.
        player->counter_cut = static_cast<int16_t>(c.cut);
        player->counter_stun = static_cast<int16_t>(c.stun);
        player->counter_poisoned = static_cast<int16_t>(c.poison);
        player->counter_diseased = static_cast<int16_t>(c.disease);
        player->counter_afraid = static_cast<int16_t>(c.fear);
        EXPECT_FALSE(cast_case(c.index).cancelled);
        EXPECT_EQ(player->hp_now, c.hp_after);
        EXPECT_EQ(player->counter_cut, c.cut_after);
        EXPECT_EQ(player->counter_stun, c.stun_after);
        EXPECT_EQ(player->counter_poisoned, c.poison_after);
        EXPECT_EQ(player->counter_diseased, c.disease_after);
        EXPECT_EQ(player->counter_afraid, c.fear_after);
    }
}

TEST_F(PriestSpells, HolyWordAtTheLeastMarginHealsWithNoEvilInView) {
    // Level 75 and P = 76: M = 1, the dispel 27..152; no monster in view.
    realm_caster(2, 100, 76);
    // The upper end is 2P = 2 x 76 = 152. The margin M is what P has above the prayer's level, 76
    // - 75 = 1.
    EXPECT_EQ(info(29), "dam 27-152, heal 500");
    player->hp_now = 100;
    cast_case(29);
    // The healing does not depend on the dispel finding a target: 100 + 500 = 600.
    EXPECT_EQ(player->hp_now, 600);
}

TEST_F(PriestSpells, ScanObjectLearnsJewelleryOnlyAboveFortyFour) {
    // The two values lie on either side of the limit: 44 must leave the ring unknown and 45 must
    // identify it.
    for (int holy : {44, 45}) {
        SCOPED_TRACE(holy);
        realm_caster(2, holy);
        object_entry ring{};
        fill_object_from_kind(&ring, find_kind_quietly(45, 0));
        // The ring goes into the first slot, which the key "a" picks. Each round puts in a fresh
        // copy, so what the last one learned is gone.
        inventory[0] = ring;
        player->pack_count = 1;
        EXPECT_FALSE(cast_case(12, "a").cancelled);
        EXPECT_EQ(object_is_known(inventory[0]), holy == 45) << "the deep look identifies rings and amulets";
        // Cancelled: nothing is spent.
        EXPECT_TRUE(cast_case(12, "\\e").cancelled);
    }
}

TEST_F(PriestSpells, TheCurseSpellsCountWhatTheyBroke) {
    const uint32_t light = object_flags3.LIGHT_CURSE, heavy = object_flags3.HEAVY_CURSE;
    // still_cursed counts objects and not flags; an object with both curses counts once.
    struct curse_case {
        int index;
        int light_cursed, heavy_cursed;
        const char* text;  // null: nothing said
        int still_cursed;
    };
    // Prayer 16 breaks light curses only, so of one light and one heavy object the heavy one stays
    // cursed and the text speaks of a single curse. Prayer 44 breaks both and says "several" for
    // the same pair.
    const curse_case cases[] = {
        {16, 0, 0, nullptr, 0},
        {16, 1, 1, "You glow for a moment; a curse is broken.", 1},
        {16, 2, 0, "You glow for a moment; several curses are broken.", 0},
        {44, 1, 0, "You glow brilliantly; a curse is broken!", 0},
        {44, 1, 1, "You glow brilliantly; several curses are broken!", 0},
    };
    const int slots[] = {inventory_slot.left_ring, inventory_slot.right_ring, inventory_slot.neck};
    for (const curse_case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "none");
        for (object_entry& o : inventory) clear_object_entry(&o);
        // One index runs through both loops, so the heavy objects take the slots after the light
        // ones.
        int s = 0;
        for (int k = 0; k < c.light_cursed; k++) wear(slots[s++], 45, 0, light);
        // A heavy-cursed object carries the light flag too, which is why the count below can test
        // that flag alone.
        for (int k = 0; k < c.heavy_cursed; k++) wear(slots[s++], 40, 0, light | heavy);
        set_up_message_log();
        EXPECT_FALSE(cast_case(c.index).cancelled) << "done either way";
        if (c.text) {
            EXPECT_TRUE(said(c.text));
        } else {
            // Finding nothing to break must leave the log empty, not merely lack one of the known
            // texts.
            EXPECT_EQ(logged_message_count(), 0);
        }
        int cursed = 0;
        for (int slot : slots) cursed += (inventory[static_cast<size_t>(slot)].flags3 & light) != 0;
        EXPECT_EQ(cursed, c.still_cursed);
    }
}

TEST_F(PriestSpells, ResistHeatAndColdIsHalvedWhileEitherRuns) {
    // P = 100: 30 + 0..15, half of it while either resistance runs.
    for (uint32_t seed = 1; seed <= 20; seed++) {
        player->counter_res_fire = player->counter_res_cold = 0;
        rng_seed_table(seed);
        cast_case(17);
        const int t = player->counter_res_fire;
        EXPECT_GE(t, 30);
        EXPECT_LE(t, 45);
        // Both resistances get the same draw, not one each.
        EXPECT_EQ(player->counter_res_cold, t);
        player->counter_res_fire = 0;
        // Only the cold resistance runs now, which must be enough to halve the gain for both.
        player->counter_res_cold = 10;
        cast_case(17);
        EXPECT_GE(player->counter_res_fire, 15);
        // Half of 30..45 in whole numbers is 15..22.
        EXPECT_LE(player->counter_res_fire, 22);
        // Fire started at 0, so its counter is the amount gained; cold must have grown by the same
        // amount from 10.
        EXPECT_EQ(player->counter_res_cold, 10 + player->counter_res_fire);
    }
}

TEST_F(PriestSpells, EyesUndeceivableUnmasksOnlyTheMimicsInView) {
    // One mimic three grids east, in view; one 25 east, beyond sight but in
    // the detection square; one 56 west, beyond both.
    lit_room(9, 119);
    const int py = player->pos_y, px = player->pos_x;
    const int near = sturdy(1, py, px + 3), middle = sturdy(1, py, px + 25), far = sturdy(1, py, px - 56);
    for (int m : {near, middle, far}) monster_at_slot(m)->status |= monster_status.disguised;
    // Checks the layout before the cast: if the middle mimic were already in view, the test could
    // not tell sight from detection.
    ASSERT_TRUE(cave_info[py][px + 3] & cave_flags.in_view);
    ASSERT_FALSE(cave_info[py][px + 25] & cave_flags.in_view);
    set_up_message_log();
    cast_case(32);
    // Two mimics lose their disguise but only the near one is announced, so the count must be 1
    // and not 2.
    EXPECT_EQ(count_said("You see a mimic!"), 1);
    EXPECT_FALSE(monster_at_slot(near)->status & monster_status.disguised);
    EXPECT_FALSE(monster_at_slot(middle)->status & monster_status.disguised) << "the detection that follows finds it";
    EXPECT_TRUE(monster_at_slot(far)->status & monster_status.disguised);
    EXPECT_TRUE(said("You sense the presence of monsters!"));
    EXPECT_GT(player->counter_eye_sensitive, 31);
}

TEST_F(PriestSpells, LightChambersLightsTheRoomsButNotTheVaults) {
    picture(open_room(9, 31, '.'));
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            // All light goes first, so a grid that glows later was lit by the prayer.
            cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.glowing);
            if (x < 10) cave_info[y][x] |= cave_flags.room;
            // The columns form three strips: 0 to 9 a plain room, 10 to 19 no room at all, and
            // from 20 on a room that is also a vault. Only the first may be lit.
            if (x >= 20) cave_info[y][x] |= cave_flags.room | cave_flags.vault;
        }
    }
    // Cleared so that the redraw flags checked at the end can only come from the cast.
    player->pending_redraw = player->pending_window = 0;
    cast_case(34);
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++)
            EXPECT_EQ((cave_info[y][x] & cave_flags.glowing) != 0, x < 10) << y << "," << x;
    EXPECT_TRUE(player->pending_redraw & pending_redraw.map);
    EXPECT_TRUE(player->pending_window & pending_window.overhead_map);
}

TEST_F(PriestSpells, ConcentrateLightDrainsItsBoltAndFizzlesInTheDark) {
    // 25 glowing grids in a lit 5 x 5 room, and an orc two grids east.
    lit_room(5, 5);
    // Two grids east is within the 5 x 5 room, so the bolt reaches the orc, and its hit points
    // show the damage exactly.
    const int orc = sturdy(2, player->pos_y, player->pos_x + 2, 500);
    set_up_message_log();
    damage_by_distance.clear();
    EXPECT_FALSE(cast_case(37, "6").cancelled);
    EXPECT_TRUE(said("You concentrate light..."));
    EXPECT_TRUE(said("And release it in a small bolt."));
    EXPECT_EQ(monster_at_slot(orc)->hit_points, 500 - 25) << "the count is the damage";
    for (int y = 1; y < level_height - 1; y++)
        for (int x = 1; x < level_width - 1; x++) EXPECT_FALSE(cave_info[y][x] & cave_flags.glowing);
    // Nothing left: the bolt fizzles and asks for no direction.
    set_up_message_log();
    // The queue is emptied, so a prompt for a direction would find no key waiting.
    keys("");
    EXPECT_FALSE(cast_case(37).cancelled);
    EXPECT_TRUE(said("Your light bolt fizzles out."));
    EXPECT_FALSE(said("You concentrate light..."));
}

TEST_F(PriestSpells, ConcentrateLightWithoutADirectionNeverAimsAtTheCaster) {
    for (uint32_t seed = 1; seed <= 40; seed++) {
        SCOPED_TRACE(seed);
        // The room is lit anew for each seed, because the last cast drained it and a dark room
        // would only make the bolt fizzle.
        lit_room(9, 9);
        rng_seed_table(seed);
        observed_calls = 0;
        covered.clear();
        // Escape at the direction does not cancel the prayer, as the light is already gathered;
        // the bolt leaves in some direction.
        EXPECT_FALSE(cast_case(37, "\\e").cancelled);
        bool away = false;
        // One covered grid other than the caster's is enough, since the direction changes with the
        // seed.
        for (const projection_grid& g : covered) away |= g.y != player->pos_y || g.x != player->pos_x;
        EXPECT_TRUE(away) << "the bolt went somewhere";
    }
}

TEST_F(PriestSpells, CallOnVardaCallsOutLightsScaresAndHeals) {
    // Three grids away is well within the radius of 9.
    const int orc = sturdy(2, player->pos_y, player->pos_x + 3, 1000);
    player->hp_now = 100;
    set_up_message_log();
    observed_calls = 0;
    covered.clear();
    cast_case(53);
    bool typed = false;
    // The whole log is searched because other messages may follow the call; text and type must
    // match on the same line.
    for (int age = 0; age < logged_message_count(); age++)
        typed |= std::string(logged_message_text(age)) == "Gilthoniel A Elbereth!" && message_type_of(age) == 211;
    EXPECT_TRUE(typed);
    EXPECT_EQ(player->hp_now, 600);
    // A ball of 2P = 200 and radius P/14 + 2 = 9 on the caster's grid.
    ASSERT_FALSE(damage_by_distance.empty());
    EXPECT_EQ(damage_by_distance[0], 200);
    EXPECT_EQ(covered_at(player->pos_y, player->pos_x), 0);
    EXPECT_LT(monster_at_slot(orc)->hit_points, 1000);
}

TEST_F(PriestSpells, SmallerPrayers) {
    // Sustenance: 50 below the gorged limit.
    player->food_levels[0] = 15000;
    player->nourishment = 100;
    cast_case(13);
    // Starting from 100, this ends at 15000 - 50 = 14950.
    EXPECT_EQ(player->nourishment, player->food_levels[0] - 50);
    // Glyph of Warding on the caster's grid, counted in the list text.
    allocate_trap_list();
    // Starts the count at 0, so the list text below can show exactly the one glyph made here.
    glyph_count = 0;
    cast_case(28);
    EXPECT_TRUE(trap_of_kind_at(player->pos_y, player->pos_x, 2));
    EXPECT_EQ(info(28), "glyphs: 1 out of 4");
    // The list and the count are global, so both are put back for whatever runs next.
    free_trap_list();
    glyph_count = 0;
    // Self Knowledge shows the character's attributes until a key.
    watch_screens();
    // The screen is captured while the prompt waits, and then x dismisses it.
    EXPECT_FALSE(cast_case(43, "{dump}x").cancelled);
    const auto d = dumps();
    // Exactly one capture is expected, and d[0] below needs it to exist.
    ASSERT_EQ(d.size(), 1u);
    // The title has 20 characters, so 30 spaces before it centre it in 80 columns.
    EXPECT_EQ(d[0].at(3), std::string(30, ' ') + "Character Attributes");
    EXPECT_NE(d[0].at(49).find("[Press any key to continue]"), std::string::npos);
}
