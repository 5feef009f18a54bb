// The Wizard's spells: their information texts and costs at three skill
// sets, the aura boosts, the timed states, and a cast of every spell.
#include "spell_fixture.h"

#include "monsters/monster_list.h"
#include "spells/wizard_spells.h"

namespace {

class WizardSpells : public spell_test {
protected:
    void SetUp() override {
        spell_test::SetUp();
        // Room for Prismatic Armageddon's radius 16 all round.
        picture(open_room(35, 41, '.'));
        light_level();
    }

    // An object of the type into the second pack slot, its kind unknown or a
    // known wand with 20 charges.
    static void give_object(int type, int sub_type, bool known) {
        object_entry o{};
        // When the exact sub type has no kind, the loop below tries each higher one up to 99. The
        // sub type passed in is therefore only a starting point, and callers must read the kind
        // actually used from the object.
        int k = find_kind_quietly(type, sub_type);
        for (int s = sub_type; !k && s < 100; s++) k = find_kind_quietly(type, s);
        ASSERT_NE(k, 0);
        fill_object_from_kind(&o, k);
        if (known) {
            // Knowledge sits in two places, a bit on the object and a bit on its kind. The kind's
            // bit outlives the object, so the other branch has to clear it in case an earlier call
            // set it.
            o.knowledge |= object_knowledge.known;
            object_kind_list[k].memory |= object_memory.aware;
            o.pval1 = 20;
        } else {
            object_kind_list[k].memory &= static_cast<uint8_t>(~object_memory.aware);
        }
        // Slot 1 answers to the letter b in item prompts. The count of 2 takes the book in slot 0
        // for granted, so give_book must be called before this.
        inventory[1] = o;
        player->pack_count = 2;
    }

    // Spellcasting and Wizardry at those levels, the oath or not.
    static void skills(int spellcasting, int wizardry, bool oath) {
        // The argument order changes here: this helper takes Spellcasting first, while caster is
        // handed Wizardry before it.
        caster(1, wizardry, spellcasting);
        // Writing 0 without the oath matters, since a test may call this several times and an
        // earlier oath would otherwise remain.
        player->oath = oath ? oath_flags.sorcery : 0;
    }
};

// One spell's expected text at each skill set. Row 27 shows the arithmetic: 5 x P / 4 - 10 gives
// -10 for P = 0, 56 - 10 = 46 for P = 45 and 125 - 10 = 115 for P = 100. The low column keeps
// negative results, because the texts print the formula's value with no floor at zero.
struct catalogue_row {
    int index;
    const char* low;     // Spellcasting 0, Wizardry 0: P = 0, R = 0, H = 0
    const char* middle;  // Spellcasting 60, Wizardry 80: P = 45, R = 80 - level, H = 40
    const char* high;    // Spellcasting 100 under the oath, Wizardry 100: P = 100, R = 100 - level, H = 50
};

// Every spell with an information text; all others have none.
const catalogue_row catalogue[] = {
    {0, "dam 2d5", "dam 2d10", "dam 2d17"},
    {2, "range 10", "range 10", "range 10"},
    {3, "dam 2d0", "dam 2d11", "dam 2d25"},
    {5, "heal 5%", "heal 5%", "heal 5%"},
    {7, "dam 5, rad = 2", "dam 10, rad = 3", "dam 17, rad = 3"},
    {9, "dam 4d5", "dam 4d5", "dam 4d5"},
    {11, "range 100", "range 100", "range 100"},
    {14, "dam 12, rad 3", "dam 27, rad 4", "dam 45, rad 6"},
    {15, "dam 10", "dam 19", "dam 30"},
    {18, "dam 0d8", "dam 7d8", "dam 16d8"},
    {21, "dur 0-30 ", "dur 11-41 ", "dur 25-55 "},
    {23, "dur 15-30", "dur 21-36", "dur 25-40"},
    {24, "dam 0, rad 3", "dam 56, rad 4", "dam 125, rad 7"},
    {26, "dur 0-20 ", "dur 11-31 ", "dur 25-45 "},
    {27, "dam -10", "dam 46", "dam 115"},
    {28, "dam 0-0", "dam 67-112", "dam 150-250"},
    {30, "dur 20-20", "dur 42-87", "dur 70-170"},
    {32, "dam -40", "dam 50", "dam 160"},
    {33, "dam 0/ea, rad 6", "dam 60/ea, rad 7", "dam 133/ea, rad 9"},
    {36, "dur 6-12 ", "dur 6-12 ", "dur 6-12 "},
    {39, "range 10, varies 8", "range 12, varies 6", "range 16, varies 2"},
    {42, "dur 0-0 ", "dur 11-22 ", "dur 25-50 "},
    {43, "dur 0-0 ", "dur 22-45 ", "dur 50-100 "},
    {44, "dur 0-0 ", "dur 22-45 ", "dur 50-100 "},
    {45, "dur 3-6 ", "dur 7-15 ", "dur 13-26 "},
    {46, "dur 0-0 ", "dur 30-60 ", "dur 66-133 "},
    {47, "dam 0, rad 3", "dam 67, rad 5", "dam 150, rad 8"},
    {49, "dam -45", "dam 90", "dam 255"},
    {50, "dam 0", "dam 67", "dam 150"},
    {51, "dam -60", "dam 75", "dam 240"},
    {52, "dam 0 each hit, rad 16", "dam 67 each hit, rad 16", "dam 150 each hit, rad 16"},
};

}  // namespace

TEST_F(WizardSpells, InformationTextsAndCostsAtThreeSkillSets) {
    struct skill_set {
        int spellcasting, wizardry;
        bool oath;
        int wonder_cost;  // R / 7 + 4 with R = Wizardry - 18
    };
    // R does not go below 0, so Wizardry 0 gives 0 / 7 + 4 = 4. Wizardry 80 gives 62 / 7 + 4 = 8 +
    // 4 = 12, and 100 gives 82 / 7 + 4 = 11 + 4 = 15.
    const skill_set sets[3] = {{0, 0, false, 4}, {60, 80, false, 12}, {100, 100, true, 15}};
    for (int s = 0; s < 3; s++) {
        SCOPED_TRACE(s);
        skills(sets[s].spellcasting, sets[s].wizardry, sets[s].oath);
        for (int i = 0; i < WIZARD_SPELL_COUNT; i++) {
            SCOPED_TRACE(i);
            // Stays empty when no row has this index, so the comparison also proves that a spell
            // outside the catalogue has no text.
            std::string expected;
            for (const catalogue_row& r : catalogue)
                if (r.index == i) expected = s == 0 ? r.low : s == 1 ? r.middle : r.high;
            // Whole strings are compared, so the blank at the end of texts such as "dur 0-30 "
            // counts.
            EXPECT_EQ(info(i), expected);
            // Open floor all round: both storms cost their most.
            const int record = realm_table[1].spells[i].mana;
            // Only three spells depart from the mana in their record: 10 follows Wizardry, while
            // 33 and 52 depend on the surroundings and need the wide room from SetUp.
            const int expected_cost = i == 10 ? sets[s].wonder_cost : i == 33 ? 25 : i == 52 ? 35 : record;
            EXPECT_EQ(cost(i), expected_cost);
            EXPECT_FALSE(std::string(run_spell(SPELL_MODE_DESCRIBE, i)).empty());
        }
        // The empty slot after the last spell and indexes outside the slots answer nothing.
        EXPECT_EQ(info(53), "");
        EXPECT_EQ(std::string(run_spell(SPELL_MODE_DESCRIBE, 53)), "");
        EXPECT_EQ(info(64), "");
        EXPECT_EQ(info(-1), "");
        EXPECT_EQ(cost(-1), 0);
    }
    EXPECT_STREQ(run_spell(SPELL_MODE_DESCRIBE, 49),
                 "Fires an intense vortex of electric fire. \n(This spell is not affected by auras of fire or frost.)");
}

TEST_F(WizardSpells, TimedTextsSayLongerWhileTheStateRuns) {
    skills(100, 100, true);
    // Any running counter switches its spell to the other text. With spell 21 the range goes from
    // 25-55 to 1-20, and the blank at the end gives way to the word longer.
    player->counter_evasion = 5;
    player->counter_protection = 5;
    player->counter_shield = 5;
    EXPECT_EQ(info(21), "dur 1-20 longer");
    EXPECT_EQ(info(46), "dur 33-50 longer");
    EXPECT_EQ(info(42), "dur 1-25 longer");
    // This spell's text changes only in its numbers, from 70-170 to 5-20, and does not gain the
    // word longer.
    player->counter_invisible = 5;
    EXPECT_EQ(info(30), "dur 5-20");
}

TEST_F(WizardSpells, AurasStrengthenFireAndColdButNotThePlasma) {
    skills(100, 100, true);
    player->counter_fire_aura = 10;
    // The aura raises the sides of the dice by half, 8 to 12, and leaves their number alone. Flat
    // damage grows by half too, rounded down: 30 to 45, and 115 to 172.
    EXPECT_EQ(info(18), "dam 16d12");
    EXPECT_EQ(info(15), "dam 45");
    EXPECT_EQ(info(27), "dam 172");
    EXPECT_EQ(info(24), "dam 125, rad 7");
    EXPECT_EQ(info(49), "dam 255");
    // The fire aura ends before the frost aura starts, so each is seen alone. Now 125 becomes 187
    // for the cold spell, the fire dice drop back to 16d8, and spell 49 keeps 255 under either
    // aura.
    player->counter_fire_aura = 0;
    player->counter_frost_aura = 10;
    EXPECT_EQ(info(24), "dam 187, rad 7");
    EXPECT_EQ(info(18), "dam 16d8");
    EXPECT_EQ(info(49), "dam 255");
}

namespace {

// The keys after the book and the spell letter that answer a spell's prompts.
std::string answers(int index) {
    // The strings must match each spell's prompts exactly, in order. A new spell with a prompt
    // needs a case here, or it falls to the default and gets no answer.
    switch (index) {
    case 0: case 4: case 7: case 8: case 9: case 10: case 13: case 14: case 16: case 17: case 18: case 19:
    case 24: case 27: case 29: case 32: case 37: case 47: case 49: case 50: case 51:
        return "6";
    // A direction first, then the letter of an element.
    case 28: return "6f";
    case 20: return "b";      // the unknown potion
    case 22: return "b";      // the wand
    case 39: return "666t";   // three grids east
    case 48: return ".";      // the closest monster
    default: return "";
    }
}

// The letter of a spell in its book, and the book.
void place_in_book(int index, int* sub_type, char* letter) {
    const magic_realm_table& r = realm_table[1];
    // The last entry of book_start is only the end of the last book, so the loop stops one short
    // of it.
    for (int b = 0; b + 1 < REALM_BOOK_STARTS; b++) {
        // A book holds the indexes from its own start up to, but not including, the next start.
        // The third book starts at 20, so index 22 becomes sub type 2 and letter c. If no book
        // matches, the caller's starting values stand.
        if (index >= r.book_start[b] && index < r.book_start[b + 1]) {
            *sub_type = b;
            *letter = static_cast<char>('a' + index - r.book_start[b]);
            return;
        }
    }
}

}  // namespace

TEST_F(WizardSpells, EverySpellCastsWithItsPromptsAnswered) {
    for (int i = 0; i < WIZARD_SPELL_COUNT; i++) {
        SCOPED_TRACE(i);
        // Everything is rebuilt for each spell, because an earlier one may have changed the floor,
        // moved the caster or hurt the monsters.
        clear_monster_list();
        picture(open_room(15, 31, '.'));
        light_level();
        skills(100, 100, true);
        player->mana_max = player->mana_now = 200;
        player->hp_max = player->hp_now = 1000;
        player->dungeon_level = 10;
        player->leave_level = 0;
        const int py = player->pos_y, px = player->pos_x;
        // The first monster stands straight east, in the path of the direction key 6. The second
        // is off that line, for spells that are not aimed.
        sturdy(1, py, px + 4, 500);
        sturdy(2, py - 3, px - 5, 500);
        int sub_type = 0;
        char letter = 'a';
        place_in_book(i, &sub_type, &letter);
        give_book(sub_type);
        // Something to identify or drain: an unknown potion, a charged wand.
        if (i == 20) give_object(75, 0, false);
        if (i == 22) give_object(65, 0, true);
        // Below the maximum of 200 on purpose: Tap Magical Energy refuses to work when mana is
        // already full, and would then not count as cast.
        player->mana_now = 150;
        set_up_message_log();
        // No spell has the index -1, so a cast that never reaches the choice of a spell fails the
        // check below.
        int chosen = -1;
        cast(std::string("a") + letter + answers(i), &chosen);
        EXPECT_EQ(chosen, i);
        EXPECT_TRUE(said(std::string("You cast ") + realm_table[1].spells[i].name + "."));
        EXPECT_EQ(player->command_energy, 100);
        // A percent sign left in a message would mean a format directive that was never filled in.
        for (const std::string& m : messages()) EXPECT_EQ(m.find('%'), std::string::npos) << m;
        expect_caster_in_bounds();
        expect_sound_list();
    }
}

TEST_F(WizardSpells, ElementalProtectionTwiceAddsHalfTheSecondTime) {
    // R = 100 - 46 = 54: 10 + 15 + 0..15 the first time, half that the second.
    for (uint32_t seed = 1; seed <= 30; seed++) {
        SCOPED_TRACE(seed);
        skills(100, 100, true);
        give_book(2);
        player->counter_res_acid = player->counter_res_elec = 0;
        player->counter_res_fire = player->counter_res_cold = 0;
        // Seeding comes after the set-up, so the dice of the cast start from the same point
        // whatever the set-up drew.
        rng_seed_table(seed);
        cast("ad");
        const int first = player->counter_res_fire;
        EXPECT_GE(first, 25);
        EXPECT_LE(first, 40);
        // One roll serves all the elements, so the counters must be equal and not merely lie in
        // the same range.
        EXPECT_EQ(player->counter_res_cold, first);
        EXPECT_EQ(player->counter_res_acid, first) << "Wizardry above 59: all four";
        EXPECT_EQ(player->counter_res_elec, first);
        player->command_energy = 0;
        cast("ad");
        const int second = player->counter_res_fire - first;
        // Half of 25 rounds down to 12 and half of 40 is 20, which gives the bounds for the added
        // time.
        EXPECT_GE(second, 12);
        EXPECT_LE(second, 20);
        EXPECT_EQ(player->counter_res_acid - first, second);
    }
    // Below 60 only fire and frost (4 % to fail here); the fire aura doubles the fire.
    player->counter_res_cold = 0;
    // A failed cast leaves the frost counter at 0, so the loop goes on to the next seed and stops
    // at the first success. The counter is cleared above so that the first pass is entered at all.
    for (uint32_t seed = 1; seed <= 10 && !player->counter_res_cold; seed++) {
        skills(100, 59, true);
        give_book(2);
        player->counter_res_acid = player->counter_res_elec = player->counter_res_fire = player->counter_res_cold = 0;
        player->counter_fire_aura = 10;
        rng_seed_table(seed);
        cast("ad");
    }
    EXPECT_EQ(player->counter_res_acid, 0);
    EXPECT_EQ(player->counter_res_elec, 0);
    EXPECT_GT(player->counter_res_cold, 0);
    EXPECT_EQ(player->counter_res_fire, 2 * player->counter_res_cold);
}

TEST_F(WizardSpells, WallOfFireRecordsItsAdvancingWall) {
    skills(100, 100, true);
    give_book(2);
    cast("ah6");
    // The scan keeps the last slot in use, and -1 means the cast recorded nothing. The assertion
    // after it must be fatal, since slot is used as an index.
    int slot = -1;
    for (int i = 0; i < size_limits.effects; i++)
        if (effect_list[i].kind) slot = i;
    ASSERT_GE(slot, 0);
    const effect_record& e = effect_list[slot];
    EXPECT_EQ(e.kind, EFFECT_ADVANCING_WALL);
    EXPECT_EQ(e.projection, 10);
    EXPECT_EQ(e.y, player->pos_y);
    EXPECT_EQ(e.x, player->pos_x);
    EXPECT_EQ(e.target_y, player->pos_y);
    EXPECT_EQ(e.target_x, player->pos_x + 20);
    EXPECT_EQ(e.source, 9);
    // Integer division: 40 / 15 is 2, so the interval is 5 - 2 = 3.
    EXPECT_EQ(e.interval, 3);  // 5 - (100 - 60) / 15
    EXPECT_EQ(e.power, 115);   // 5 x 100 / 4 - 10
    EXPECT_EQ(e.lifetime, 20);
    EXPECT_EQ(e.radius, 4);
    EXPECT_EQ(e.flags, 0x0d);
    EXPECT_EQ(player->mana_now, 100 - 14);
}

TEST_F(WizardSpells, WallOfFireWithAFullTableStillSpends) {
    skills(100, 100, true);
    give_book(2);
    for (int i = 0; i < size_limits.effects; i++) effect_list[i].kind = EFFECT_LINGERING_CLOUD;
    // Confirms the precondition: a slot counts as taken once its kind is not zero, so filling only
    // that field is enough to exhaust the table.
    ASSERT_EQ(effect_alloc_slot(), -1);
    // An empty string, unlike nullptr, means the spell was cast. The mana and the turn are
    // therefore spent even though no effect could be stored.
    EXPECT_STREQ(cast("ah6"), "");
    EXPECT_EQ(player->mana_now, 100 - 14);
    EXPECT_EQ(player->command_energy, 100);
    for (int i = 0; i < size_limits.effects; i++) EXPECT_EQ(effect_list[i].kind, EFFECT_LINGERING_CLOUD);
}

TEST_F(WizardSpells, ChromaticBurstAsksAgainAndTakesUpperCase) {
    skills(100, 100, true);
    give_book(2);
    set_up_message_log();
    // After the book, the spell and the direction come x and 9, both refused, and then E, taken as
    // an element. The two refusals are folded into one message with the count <2x>.
    EXPECT_STREQ(cast("ai6x9E"), "");
    EXPECT_TRUE(said("Unknown element. <2x>"));
    EXPECT_EQ(player->mana_now, 100 - 20);
    EXPECT_EQ(player->command_energy, 100);
}

TEST_F(WizardSpells, WondersRollFollowsWizardry) {
    // W = 0: r is 0..20, so clones (r <= 3), and of the elements only bolts
    // and (r = 20) beams; W = 100: r is 6..50, balls and explosions too, and
    // never a clone.
    struct outcome {
        int clones = 0, bolts = 0, beams = 0, balls = 0, explosions = 0, dungeon = 0;
    };
    // Calls the spell's case directly instead of going through cast, so no failure roll gets in
    // the way of the counts. It runs 300 seeds and leaves the damage of the last bolt in
    // bolt_damage.
    const auto cast_wonders = [this](int wizardry, bool oath, int32_t* bolt_damage) {
        outcome o;
        for (uint32_t seed = 1; seed <= 300; seed++) {
            clear_monster_list();
            picture(open_room(15, 31, '.'));
            light_level();
            skills(100, wizardry, oath);
            player->spell_level = 100;
            sturdy(1, player->pos_y, player->pos_x + 4, 30000);
            // Counted after the target is placed, so only a clone can raise the number.
            const int monsters_before = monster_count;
            set_up_message_log();
            rng_seed_table(seed);
            observed_calls = 0;
            // Emptied before each cast, so that entry 0 can only come from this one.
            damage_by_distance.clear();
            spell_cast_context c = spell_context_for(10);
            keys("6");
            // With no direction stored, the aim has to read the key 6 queued above.
            player->command_direction = 0;
            wizard_spell_case(SPELL_MODE_CAST, 10, c);
            EXPECT_FALSE(c.cancelled);
            const bool bolt = said("You cast a bolt of ");
            o.bolts += bolt;
            o.beams += said("You cast a beam of ");
            o.balls += said("You cast a ball of ");
            o.explosions += said("You invoke an explosion of ");
            o.dungeon += said("The spell alters the dungeon around you!");
            o.clones += monster_count > monsters_before;
            // Only bolts are recorded, since the other shapes need not deal the same damage.
            if (bolt && !damage_by_distance.empty()) *bolt_damage = damage_by_distance[0];
        }
        return o;
    };
    // Starts at a value no bolt deals, so the 0 expected below proves that a bolt really was
    // recorded.
    int32_t damage = -1;
    const outcome unskilled = cast_wonders(0, true, &damage);
    EXPECT_GT(unskilled.bolts, 0);
    EXPECT_GT(unskilled.beams, 0);
    EXPECT_EQ(unskilled.balls, 0);
    EXPECT_EQ(unskilled.explosions, 0);
    // About 57 of the 300 casts should be clones (300 x 4 / 21), so the bound leaves wide room for
    // chance.
    EXPECT_GT(unskilled.clones, 20);  // r <= 3: 4 of 21
    EXPECT_EQ(damage, 0);              // W + W^2 / 80
    const outcome master = cast_wonders(100, true, &damage);
    EXPECT_GT(master.balls, 0);
    EXPECT_GT(master.explosions, 0);
    EXPECT_GT(master.dungeon, 0);
    EXPECT_EQ(master.clones, 0);  // r is never below 6
    // 100 + 100 x 100 / 80 = 100 + 125 = 225, and two thirds of that is the 150 expected without
    // the oath.
    EXPECT_EQ(damage, 225);
    cast_wonders(100, false, &damage);
    EXPECT_EQ(damage, 150) << "two thirds without the Oath of Sorcery";
    // The aim cancelled: nothing at all.
    skills(100, 100, true);
    keys("\\e");
    player->command_direction = 0;
    spell_cast_context c = spell_context_for(10);
    wizard_spell_case(SPELL_MODE_CAST, 10, c);
    EXPECT_TRUE(c.cancelled);
}

TEST_F(WizardSpells, CallDestructionStrikesTheTargetOnlyWhenCast) {
    // Counts the grids within the distance that are no longer plain floor. The outermost rows and
    // columns are skipped, because the border is never floor and would be counted as changed.
    const auto floor_within = [](int distance) {
        int changed = 0;
        for (int y = 1; y < level_height - 1; y++)
            for (int x = 1; x < level_width - 1; x++)
                if (grid_distance(y, x, player->pos_y, player->pos_x) <= distance)
                    changed += cave_feat[y][x] != feat.floor;
        return changed;
    };
    for (uint32_t seed = 1; seed <= 5; seed++) {
        SCOPED_TRACE(seed);
        clear_monster_list();
        picture(open_room(9, 61, '.'));
        light_level();
        skills(100, 100, true);
        player->counter_blind = 0;  // the last secondary cast's searing light
        give_book(6);
        // Twenty grids away, so destruction around the target leaves the ten nearest the caster
        // untouched, and destruction around the caster would show at once.
        const int ty = player->pos_y, tx = player->pos_x + 20;
        sturdy(1, ty, tx, 500);
        rng_seed_table(seed);
        // 'b' is Call Destruction; '.' aims at the closest monster.
        set_up_message_log();
        EXPECT_STREQ(cast("ab."), "");
        EXPECT_EQ(player->mana_now, 100 - 40);
        EXPECT_EQ(cave_monster_index[ty][tx], 0) << "the target's grid is destroyed too";
        EXPECT_EQ(floor_within(10), 0) << "nothing near the caster";
        // Its secondary cast, what every failure releases: near the caster instead.
        sturdy(2, ty, tx + 10, 500);
        run_spell(SPELL_MODE_SECONDARY, 48);
        EXPECT_GT(floor_within(13), 0);
        // The second monster, thirty grids from the caster, must survive: the secondary cast is
        // not allowed to reach for a target.
        EXPECT_NE(cave_monster_index[ty][tx + 10], 0);
    }
    // A cancelled choice of target still counts as the cast.
    clear_monster_list();
    picture(open_room(9, 61, '.'));
    light_level();
    skills(100, 100, true);
    player->counter_blind = 0;
    give_book(6);
    EXPECT_STREQ(cast("ab\\e"), "");
    EXPECT_EQ(player->mana_now, 100 - 40);
    EXPECT_EQ(player->command_energy, 100);
}

TEST_F(WizardSpells, DetectionsSayWhenNothingIsFound) {
    clear_monster_list();
    picture(open_room(15, 31, '.'));
    light_level();
    skills(100, 100, true);
    give_book(0);
    set_up_message_log();
    cast("ab");  // Detect Monsters
    EXPECT_TRUE(said("You feel safe."));
    give_book(5);
    // The log starts afresh before each cast. The first spell has already said "You feel safe.",
    // which would otherwise satisfy the check for the second.
    set_up_message_log();
    cast("aa");  // Detection
    EXPECT_TRUE(said("You sense no traps nearby."));
    EXPECT_TRUE(said("You feel safe."));
    sturdy(1, player->pos_y + 2, player->pos_x + 9, 500);
    set_up_message_log();
    cast("aa");
    EXPECT_TRUE(said("You sense the presence of monsters!"));
}

TEST_F(WizardSpells, IdentifyAndTapMagicalEnergyCancelWithoutCost) {
    struct row {
        const char* what;
        char letter;  // in the third book
        const char* keys;
        bool with_object;
    };
    const row rows[] = {
        {"Identify, cancelled", 'a', "\\e", true},
        {"Identify with nothing unknown", 'a', "", false},
        {"Tap Magical Energy, cancelled", 'c', "\\e", true},
        {"Tap Magical Energy with no device", 'c', "", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        skills(100, 100, true);
        give_book(2);
        // Letter a is Identify and gets an unknown potion, while c is Tap Magical Energy and gets
        // a known, charged wand.
        if (r.with_object) give_object(r.letter == 'a' ? 75 : 65, 0, r.letter != 'a');
        // Half the maximum, so Tap Magical Energy gets as far as its item prompt instead of
        // stopping at full mana.
        player->mana_now = 50;
        // nullptr means that nothing was cast, so turn, mana and experience must all stay as they
        // were.
        EXPECT_EQ(cast(std::string("a") + r.letter + r.keys), nullptr);
        EXPECT_EQ(player->command_energy, 0);
        EXPECT_EQ(player->mana_now, 50);
        EXPECT_EQ(player->unspent_exp, 0);
    }
    // Mana already full: the wand keeps its charges and nothing is spent.
    skills(100, 100, true);
    give_book(2);
    give_object(65, 0, true);
    set_up_message_log();
    EXPECT_EQ(cast("acb"), nullptr);
    EXPECT_TRUE(said("Your mana was already at maximum."));
    EXPECT_EQ(inventory[1].pval1, 20);
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_EQ(player->mana_now, 100);
}

TEST_F(WizardSpells, IdentifyAndTapMagicalEnergyAtWork) {
    skills(100, 100, true);
    give_book(2);
    give_object(75, 0, false);
    EXPECT_STREQ(cast("aab"), "");
    EXPECT_NE(inventory[1].knowledge & object_knowledge.known, 0);
    // The new knowledge recalculates the fixture's character, mana and all:
    // only the experience and the turn are certain here.
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_EQ(player->unspent_exp, 38 * 3);
    // The wand's energy, (level + 5) x 20 / 10, less the spell's 2.
    give_object(65, 0, true);
    // Read from the object itself, since give_object may have settled on a higher sub type than
    // the 0 asked for.
    const int level = object_kind_list[inventory[1].k_idx].level;
    // The high maximum keeps the gain from being cut off. A wand of level 10 would give 15 x 20 /
    // 10 = 30, leaving 100 + 30 - 2 = 128.
    player->mana_max = 500;
    player->mana_now = 100;
    EXPECT_STREQ(cast("acb"), "");
    EXPECT_EQ(inventory[1].pval1, 0);
    EXPECT_EQ(player->mana_now, 100 + (level + 5) * 20 / 10 - 2);
}
