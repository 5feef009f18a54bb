// Knowledge setters and the worth of objects.

#include <limits>

#include "objects_fixture.h"
#include "state/char_tables.h"

namespace {

class PricesTest : public objects_test {
protected:
    // A ring kind that gives nothing of its own, so that only the object's pvals count.
    int plain_ring() {
        const int k = kind(tval.ring, 1);
        kind_record(k).pval = 0;
        kind_record(k).pval_flags = 0;
        kind_record(k).to_skill = kind_record(k).to_deadliness = kind_record(k).to_armor = 0;
        return k;
    }
    // A melee weapon kind with fixed numbers: 1d4, weight 12, cost 1500, no stacks.
    int plain_dagger() {
        const int k = stripped_kind(tval.sword, 1);
        object_kind& r = kind_record(k);
        r.dice_count = 1;
        r.dice_sides = 4;
        r.weight = 12;
        r.cost = 1500;
        r.to_skill = r.to_deadliness = r.to_armor = 0;
        r.stack_dice_count = r.stack_dice_sides = 0;
        return k;
    }
};

TEST_F(PricesTest, PvalPropertiesArePricedBySizeWithTheirSign) {
    const object_pval_flag_bits& f = object_pval_flags;
    struct price_case {
        uint32_t mask;
        int p;
        int32_t price;
    };
    const price_case cases[] = {
        {f.SPEED, 5, 75000},     {f.SPEED, -5, -75000}, {f.STR, 2, 1500},     {f.CHR, 3, 1800},
        {f.STEALTH, 2, 1400},    {f.AWARENESS, 4, 2500}, {f.INFRA, 2, 200},   {f.TUNNEL, 1, 180},
        {f.INVIS, 3, 2100},      {f.DISARM, 2, 1000},   {f.DEVICE, 2, 2000},  {f.LIGHT, 2, 400},
        {f.LIGHT, -3, -2025},    {f.BLOWS, 1, 4000},    {f.MIGHT, 2, 21000},  {f.SAVE, 1, 500},
        {0, 5, 0},               {f.STR | f.INT, 2, 0}, {1u << 30, 3, 0},
        // Values from a damaged savefile stop at the ends of the range.
        {f.SPEED, 32767, std::numeric_limits<int32_t>::max()},
        {f.LIGHT, 32767, std::numeric_limits<int32_t>::max()},
        {f.LIGHT, -32768, std::numeric_limits<int32_t>::min()},
    };
    for (const price_case& c : cases) {
        EXPECT_EQ(pval_property_price(c.mask, c.p), c.price) << c.mask << " at " << c.p;
    }
}

TEST_F(PricesTest, TruePricesByType) {
    const int ring = plain_ring();
    object_entry fast = make(ring);
    fast.base_value = 1000;
    fast.pval1 = 5;
    fast.pval1_flags = object_pval_flags.SPEED;
    EXPECT_EQ(object_true_price(fast), 76000);
    fast.pval1 = -5;
    EXPECT_EQ(object_true_price(fast), 0);
    // Beyond the kind's own pval only.
    kind_record(ring).pval = 3;
    kind_record(ring).pval_flags = object_pval_flags.SPEED;
    fast.pval1 = 5;
    EXPECT_EQ(object_true_price(fast), 1000 + 2500 * (2 + 4));
    // Pvals from a damaged savefile price at the top of the range, not beyond it.
    kind_record(ring).pval = 0;
    kind_record(ring).pval_flags = 0;
    for (const uint32_t huge : {object_pval_flags.SPEED, object_pval_flags.LIGHT}) {
        object_entry o = make(ring);
        o.pval1 = 32767;
        o.pval1_flags = huge;
        o.pval2 = 32767;
        o.pval2_flags = object_pval_flags.STR;
        EXPECT_EQ(object_true_price(o), std::numeric_limits<int32_t>::max()) << huge;
        o.knowledge = object_knowledge.known;
        o.price_percent = 99;
        EXPECT_GT(object_shown_price(o), 2000000000) << huge;
    }
    // Bonuses above the kind's, at 150 and 100 a point.
    object_entry sharp = make(ring);
    sharp.base_value = 1000;
    sharp.pval1 = 0;
    sharp.to_skill = 2;
    sharp.to_deadliness = 1;
    sharp.to_armor = 3;
    EXPECT_EQ(object_true_price(sharp), 1000 + 300 + 150 + 300);

    // Weapons: k is (sum + 1000) / 25, 250 at most.
    const int dagger = plain_dagger();
    object_entry d = make(dagger);
    d.to_skill = 3;
    d.to_deadliness = 4;
    EXPECT_EQ(object_true_price(d), 1500 + 100 * 7);
    d.flags1 = object_flags1.PERFECT_BALANCE;
    EXPECT_EQ(object_true_price(d), 2750 + 150 * 7);
    d.flags1 = 0;
    d.dice_sides = 8;  // twice the kind's sides: 8 x (1500 + 200) / 4
    d.to_skill = d.to_deadliness = 0;
    EXPECT_EQ(object_true_price(d), 3400);
    d.dice_sides = 4;
    d.dice_count = 2;  // not heavier: 2 x (1500 + 500) / 1
    EXPECT_EQ(object_true_price(d), 4000);
    d.weight = 20;     // heavier: + 1 x (1500 / 2 + 300)
    EXPECT_EQ(object_true_price(d), 2550);
    d.to_skill = 40;   // k stops at 250
    d.dice_count = 1;
    d.weight = 12;
    d.base_value = 6000;
    EXPECT_EQ(object_true_price(d), 6000 + 250 * 40);
    // A cheap weapon does not gain from its kind's penalty.
    kind_record(dagger).to_skill = -5;
    object_entry cheap = make(dagger);
    cheap.base_value = 100;
    cheap.to_skill = 2;
    EXPECT_EQ(object_true_price(cheap), 100 + 44 * 2);
    // Weapons sold in stacks spread their gain over the stack's average size.
    kind_record(dagger).to_skill = 0;
    kind_record(dagger).stack_dice_count = 2;
    kind_record(dagger).stack_dice_sides = 4;  // average 5
    object_entry stacked = make(dagger);
    stacked.to_skill = 5;
    EXPECT_EQ(object_true_price(stacked), 1500 + 500 / 5);

    // A kind without dice counts as one die of one side.
    object_kind& diceless = kind_record(dagger);
    diceless.stack_dice_count = diceless.stack_dice_sides = 0;
    diceless.dice_count = diceless.dice_sides = 0;
    object_entry rolled = make(dagger);
    rolled.dice_count = 2;
    rolled.dice_sides = 5;
    EXPECT_EQ(object_true_price(rolled), 2 * (5 * (1500 + 200) + 500));
    set_aware(dagger, true);
    EXPECT_EQ(object_shown_price(rolled), 2 * (5 * (1500 + 200) + 500));
    set_aware(dagger, false);

    // Ammunition: extra sides, doubled by an ego, then k of 10 at most.
    const int arrow = kind(tval.arrow, 2);
    object_entry a = make(arrow);
    a.base_value = 100;
    a.dice_sides = static_cast<uint8_t>(kind_record(arrow).dice_sides + 2);
    a.to_skill = static_cast<int16_t>(kind_record(arrow).to_skill + 2);
    EXPECT_EQ(object_true_price(a), 136 + (136 + 100) / 33 * 2);
    a.ego_idx = 1;
    EXPECT_EQ(object_true_price(a), 272 + 10 * 2);

    // Launchers count SHOTS and MIGHT twice.
    const int sling = kind(tval.sling, 1);
    kind_record(sling).pval_flags = 0;
    kind_record(sling).pval = 0;
    kind_record(sling).stack_dice_count = 0;
    object_entry s = make(sling);
    s.base_value = 0;
    s.pval1 = 1;
    s.pval1_flags = object_pval_flags.MIGHT;
    EXPECT_EQ(object_true_price(s), 2 * 7000);

    // Staffs and wands by their charges against the kind's, halved when damaged.
    const int staff = kind(tval.staff, 0);
    kind_record(staff).pval = 8;
    object_entry st = make(staff);
    st.base_value = 800;
    st.pval1 = 4;
    EXPECT_EQ(object_true_price(st), 800 + 800 * 4 / 16);
    st.base_armor = static_cast<int16_t>(kind_record(staff).base_armor - 1);
    EXPECT_EQ(object_true_price(st), (800 + 200) / 2);
    kind_record(staff).pval = 0;  // no default charges: counted as 1
    st.base_armor = kind_record(staff).base_armor;
    EXPECT_EQ(object_true_price(st), 800 + 800 * 4 / 2);
    const int wand = kind(tval.wand, 0);
    kind_record(wand).pval = 10;
    object_entry w = make(wand, 2);
    w.base_value = 1000;
    w.pval1 = 20;
    EXPECT_EQ(object_true_price(w), 1000 + (1000 * 20 / 2) / 20);

    // Empty chests and the cursed blanket are worthless.
    object_entry chest = make(kind(tval.chest, 1));
    chest.base_value = 300;
    EXPECT_EQ(object_true_price(chest), 0);
    chest.pval1 = 5;
    EXPECT_EQ(object_true_price(chest), 300);
    object_entry blanket = make(kind(tval.junk, 4));
    blanket.base_value = 500;
    EXPECT_EQ(object_true_price(blanket), 500);
    blanket.flags3 = object_flags3.LIGHT_CURSE;
    EXPECT_EQ(object_true_price(blanket), 0);
}

TEST_F(PricesTest, ArtifactsAreWorthTheirShareOfTheStack) {
    int art = 0;
    for (int a = 1; a < size_limits.artifacts && !art; a++) {
        if (artifact_list[a].name) art = a;
    }
    ASSERT_NE(art, 0);
    artifact_list[art].cost = 3000;
    artifact_list[art].quantity = 3;
    object_entry o = make(kind(artifact_list[art].tval, artifact_list[art].sval), 3);
    o.artifact_idx = static_cast<uint8_t>(art);
    o.knowledge = object_knowledge.known;
    EXPECT_EQ(object_true_price(o), 1000);
    EXPECT_EQ(object_shown_price(o), 1000);
    artifact_list[art].quantity = 0;
    EXPECT_EQ(object_true_price(o), 3000);

    // Unidentified, of a recognised kind: the kind's value shared the same way.
    artifact_list[art].quantity = 4;
    o.knowledge = 0;
    kind_record(o.k_idx).cost = 800;
    kind_record(o.k_idx).flags3 &= ~object_flags3.EASY_KNOW;
    set_aware(o.k_idx, true);
    EXPECT_EQ(object_shown_price(o), 200);
    // An artifact index beyond the table reads as none.
    artifact_list[255] = artifact_record{};
    o.knowledge = object_knowledge.known;
    object_entry plain = o;
    plain.artifact_idx = 0;
    o.artifact_idx = 255;
    EXPECT_EQ(object_true_price(o), object_true_price(plain));
    EXPECT_NE(object_true_price(o), 3000 / 4);
}

TEST_F(PricesTest, ShownPricesFollowWhatThePlayerKnows) {
    object_entry potion = make(kind(tval.potion, 1));
    set_aware(potion.k_idx, false);
    struct percent_case {
        uint8_t percent;
        int32_t price;
    };
    for (const percent_case c : {percent_case{100, 20}, {50, 10}, {1, 1}, {0, 20}}) {
        potion.price_percent = c.percent;
        EXPECT_EQ(object_shown_price(potion), c.price) << int(c.percent);
    }

    struct unaware_case {
        int type;
        int sub_type;
        int32_t price;
    };
    const unaware_case unaware[] = {
        {tval.amulet, 0, 50}, {tval.ring, 1, 60}, {tval.staff, 0, 80}, {tval.wand, 0, 80},
        {tval.rod, 0, 150},   {tval.scroll, 0, 20}, {tval.food, 0, 0},
    };
    for (const unaware_case& c : unaware) {
        object_entry o = make(c.type, c.sub_type, 1);
        set_aware(o.k_idx, false);
        EXPECT_EQ(object_shown_price(o), c.price) << c.type;
    }

    // Identified: the true price, but nothing for a known curse of its own.
    const int dagger = plain_dagger();
    object_entry d = make(dagger);
    d.knowledge = object_knowledge.known;
    d.to_skill = 1;
    EXPECT_EQ(object_shown_price(d), object_true_price(d));
    EXPECT_GT(object_shown_price(d), 1500);
    d.flags3 = object_flags3.LIGHT_CURSE;
    EXPECT_EQ(object_shown_price(d), 0);

    // Unidentified weapons of a recognised kind: the kind's value with extra dice.
    set_aware(dagger, true);
    object_entry u = make(dagger);
    u.to_skill = 10;  // unknown, so not counted
    EXPECT_EQ(object_shown_price(u), 1500);
    u.dice_sides = 8;
    EXPECT_EQ(object_shown_price(u), 3400);
    // Feelings that mean nothing good, and a sensed curse unless the feeling is "unknown".
    for (const int feeling : {1, 2, 4}) {
        u.feeling = static_cast<uint8_t>(feeling);
        EXPECT_EQ(object_shown_price(u), 0) << feeling;
    }
    u.feeling = object_feeling.cursed;
    EXPECT_EQ(object_shown_price(u), 3400);
    u.flags3 = object_flags3.LIGHT_CURSE;
    u.knowledge = object_knowledge.sensed;
    EXPECT_EQ(object_shown_price(u), 0);
    u.feeling = object_feeling.unknown;
    EXPECT_EQ(object_shown_price(u), 3400);
    // The blanket of a recognised kind shows its own value.
    object_entry blanket = make(kind(tval.junk, 4));
    set_aware(blanket.k_idx, true);
    blanket.base_value = 1234;
    EXPECT_EQ(object_shown_price(blanket), 1234);
}

TEST_F(PricesTest, SplitStacksShareChargesAndRecharge) {
    object_entry wands = make(kind(tval.wand, 0), 5);
    wands.pval1 = 10;
    object_entry part = wands;
    share_device_charges(&wands, &part, 2);
    EXPECT_EQ(part.pval1, 4);
    EXPECT_EQ(wands.pval1, 6);
    object_entry trimmed = make(kind(tval.wand, 0), 5);
    trimmed.pval1 = 10;
    trim_wand_charges(&trimmed, 2);
    EXPECT_EQ(trimmed.pval1, 6);
    trim_wand_charges(&trimmed, 5);  // the whole stack: nothing stays behind to lose
    EXPECT_EQ(trimmed.pval1, 6);

    // All three rods: every charge and the whole recharge, capped by the charges.
    object_entry rods = make(kind(tval.rod, 0), 3);
    rods.pval1 = 150;
    rods.timeout = 200;
    object_entry all = rods;
    share_device_charges(&rods, &all, 3);
    EXPECT_EQ(all.pval1, 150);
    EXPECT_EQ(all.timeout, 150);
    EXPECT_EQ(rods.pval1, 150);
    EXPECT_EQ(rods.timeout, 200);
    // One of three: a third of the charges, at most that much recharge.
    rods.timeout = 100;
    object_entry one = rods;
    share_device_charges(&rods, &one, 1);
    EXPECT_EQ(one.pval1, 50);
    EXPECT_EQ(one.timeout, 50);
    EXPECT_EQ(rods.pval1, 100);
    EXPECT_EQ(rods.timeout, 50);
    // Staffs keep their own charges.
    object_entry staffs = make(kind(tval.staff, 0), 2);
    staffs.pval1 = 8;
    object_entry half = staffs;
    half.pval1 = 3;
    share_device_charges(&staffs, &half, 1);
    EXPECT_EQ(half.pval1, 3);
    EXPECT_EQ(staffs.pval1, 8);
}

TEST_F(PricesTest, KnowledgeSettersMarkObjectAndKind) {
    object_entry o = make(kind(tval.potion, 1));
    o.knowledge = object_knowledge.sensed | object_knowledge.empty | object_knowledge.handled;
    o.feeling = 5;
    set_object_identified(&o);
    EXPECT_EQ(o.knowledge, object_knowledge.known | object_knowledge.handled);
    EXPECT_EQ(o.feeling, 0);
    object_entry f = make(kind(tval.potion, 1));
    f.feeling = 7;
    set_object_fully_known(&f);
    EXPECT_EQ(f.knowledge, object_knowledge.known | object_knowledge.fully_known);

    set_aware(o.k_idx, false);
    player->pending_window = player->pending_update = 0;
    set_kind_tried_mark(&o);
    EXPECT_EQ(kind_record(o.k_idx).memory, object_memory.tried);
    set_kind_recognised(&o);
    EXPECT_EQ(kind_record(o.k_idx).memory, object_memory.tried | object_memory.aware | object_memory.seen);
    EXPECT_TRUE(player->pending_window & pending_window.inventory);
    EXPECT_FALSE(player->pending_update & pending_update.spells);

    // A book of the player's own realm asks for the spells to be worked out again.
    player->realm = 1;
    ASSERT_TRUE(bind_player_table_rows());
    ASSERT_NE(player_realm_record, nullptr);
    object_entry own = make(kind(player_realm_record->book_tval, 0));
    object_entry other = make(kind(tval.prayer_book == player_realm_record->book_tval ? tval.magic_book
                                                                                       : tval.prayer_book, 0));
    set_kind_recognised(&other);
    EXPECT_FALSE(player->pending_update & pending_update.spells);
    set_kind_recognised(&own);
    EXPECT_TRUE(player->pending_update & pending_update.spells);

    // A damaged kind index changes nothing.
    object_entry broken = o;
    broken.k_idx = 30000;
    set_kind_recognised(&broken);
    set_kind_tried_mark(&broken);
    EXPECT_EQ(object_true_price(broken), 0);
    EXPECT_EQ(object_shown_price(broken), 0);
}

}  // namespace
