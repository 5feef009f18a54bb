// Firing and throwing on fixture levels and races with the shipped object
// kinds: the aimed path, what a shot or a throw costs, where it lands, what
// it does to the monster it meets.

#include <gtest/gtest.h>

#include <string>

#include "magic/projection_hooks.h"
#include "../monsters/turn_fixture.h"
#include "objects/objects_fixture.h"
#include "ui/input.h"
#include "core/random.h"
#include "ui/screen.h"
#include "core/terminal.h"
#include "world/map_draw.h"
#include "player/combat_rolls.h"
#include "game/melee_hooks.h"
#include "game/ranged_attacks.h"
#include "magic/projection.h"
#include "monsters/monster_melee.h"
#include "objects/floor_drops.h"
#include "objects/item_prompt.h"
#include "objects/pack.h"
#include "objects/piles.h"
#include "platform/headless.h"
#include "player/pending_updates.h"
#include "player/skills.h"
#include "world/projection_path.h"

namespace {

using namespace monster_test_flags;
constexpr uint32_t BRTH_FORCE = monster_flag(monster_innate_spell_names, "BRTH_FORCE");
constexpr uint32_t IM_BLUNT = monster_flag(monster_kind_flag_names, "IM_BLUNT");

struct object_helpers : objects_test {
    using objects_test::make;
};

int first_kind_of(int type) {
    for (int k = 1; k < size_limits.object_kinds; k++)
        if (object_kind_list[k].name && object_kind_list[k].tval == type) return k;
    return 0;
}

int thrust_calls = 0;

// What reaches the display module of the main window: the cells sent and
// the delay requests.
struct display_record {
    std::vector<std::pair<int, int>> cells;  // (row, column)
    int delays = 0;
    term_text_hook text = nullptr;
    term_cells_hook cells_hook = nullptr;
    term_request_hook request = nullptr;
};
display_record sent;

int record_text(int col, int row, int n, uint8_t color, const uint8_t* chars) {
    for (int i = 0; i < n; i++) sent.cells.push_back({row, col + i});
    return sent.text ? sent.text(col, row, n, color, chars) : 0;
}
int record_cells(int col, int row, int n, const uint8_t* colors, const uint8_t* chars, const uint8_t* tile_colors,
                 const uint8_t* tile_chars) {
    for (int i = 0; i < n; i++) sent.cells.push_back({row, col + i});
    return sent.cells_hook ? sent.cells_hook(col, row, n, colors, chars, tile_colors, tile_chars) : 0;
}
int record_request(term_request code, int value) {
    if (code == term_request::delay) sent.delays++;
    return sent.request ? sent.request(code, value) : 0;
}

class ranged_test : public turn_test {
protected:
    void SetUp() override {
        load_shipped_objects();
        turn_test::SetUp();
        for (object_entry& o : inventory) o = object_entry{};
        messages_in_subwindow = 1;
        process_pending_updates_hook = nullptr;
        player_settings.delay_factor = 0;
        set_option(option_id::use_old_target, false);
        for (int16_t& s : player->stat_table_index) s = 18;
        player->ability_shooting = 5000;  // every shot hits
        player->ability_throwing = 5000;
        player->shots_per_round = 2;
        player->launcher_multiplier = 2;
        player->launcher_ammo_tval = 0;
        player->melee_specials = 0;
        player->target_kind = 0;
        player->command_energy = 0;
        level_is_live = 1;
        thrust_calls = 0;
        melee_thrust_away_hook = [](int, int) { thrust_calls++; };
        race(3, "stone troll", 'T', 5);
    }
    void TearDown() override {
        melee_thrust_away_hook = nullptr;
        messages_in_subwindow = 0;
        level_is_live = 0;
        turn_test::TearDown();
    }
    // Some logged message holds the text.
    static bool messages_contain(const std::string& text) {
        for (int age = 0; age < logged_message_count(); age++)
            if (std::string(logged_message_text(age)).find(text) != std::string::npos) return true;
        return false;
    }
    static void keys(const std::string& script) {
        // A fresh command: nothing to flush or to replay from the last one.
        input_flush_requested = 0;
        message_line_busy = 0;
        message_column = 0;
        command_replay_count = 0;
        command_replay_position = 0;
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }
    static object_entry of_type(int type, int quantity = 1) {
        const int k = first_kind_of(type);
        EXPECT_GT(k, 0) << "no kind of type " << type;
        object_entry o = object_helpers::make(k, quantity);
        o.knowledge |= object_knowledge.known;
        return o;
    }
    // A sling in the launcher slot, shots in pack slot 0.
    void arm(int shots = 5) {
        inventory[inventory_slot.bow] = of_type(tval.sling);
        player->launcher_ammo_tval = tval.shot;
        set_skill(SKILL_ARCHERY_SLINGS, 100);  // no spread: the shot flies straight
        inventory[0] = of_type(tval.shot, shots);
        inventory[0].to_deadliness = 40;  // the shot always harms, whatever the recalculation gives
        player->pack_count = 1;
    }
    // The level with fully visible monsters of the troll race on the letters.
    std::vector<int> level(const std::vector<std::string>& rows, const std::string& letters = "") {
        std::vector<int> index = build(rows, letters, std::vector<int>(letters.size(), 3));
        for (int i : index) mon(i).visibility = 2;
        return index;
    }
    // The level with a fully visible monster of race 4 on the letter 'd'.
    int drake_level(const std::vector<std::string>& rows) {
        const int index = build(rows, "d", {4})[0];
        mon(index).visibility = 2;
        mon(index).hit_points = mon(index).max_hit_points = 30000;
        return index;
    }
    static int floor_quantity(int y, int x) {
        int n = 0;
        for (object_entry* o = grid_pile_top(y, x); o; o = pile_next(o)) n += o->quantity;
        return n;
    }
    // Every grid in view and the line of fire, as the view would leave an open level.
    static void open_view() { mark_all(cave_flags.in_view | cave_flags.in_line_of_fire | cave_flags.seen); }
    void fire(const std::string& script) {
        open_view();
        keys(script);
        player->command_energy = 0;
        fire_missile_command();
    }
    void throw_it(const std::string& script) {
        open_view();
        keys(script);
        player->command_energy = 0;
        throw_object_command();
    }
};

TEST_F(ranged_test, AimingWithAndWithoutSpread) {
    level({"###############", "#.............#", "#.............#", "#......@......#", "#.............#",
           "#.............#", "###############"}, "");
    // No spread: the plain trace with the target passed.
    int ty = 3, tx = 12;
    aim_missile_path(10, 3, 7, &ty, &tx, 0, 0);
    const auto aimed = projection_path;
    const int aimed_length = projection_path_length;
    int py = 3, px = 12;
    trace_projection_path(10, 3, 7, &py, &px, projection_flags.pass_target);
    ASSERT_EQ(aimed_length, projection_path_length);
    EXPECT_TRUE(std::equal(aimed.begin(), aimed.begin() + aimed_length, projection_path.begin()));
    EXPECT_EQ(projection_path[aimed_length - 1], grid_code(3, 13));  // on to the wall's side

    // With spread a target one step away is pushed out: the path runs on,
    // and every aim of at least 2 steps stays so.
    rng_seed_table(99);
    for (int i = 0; i < 2000; i++) {
        ty = 3;
        tx = 8;
        aim_missile_path(10, 3, 7, &ty, &tx, 0, 5);
        ASSERT_GE(projection_path_length, 2) << i;
    }
    // A direction aims ten steps that way, within the level.
    aim_missile_path(10, 3, 7, &ty, &tx, 4, 0);
    EXPECT_EQ(projection_path[projection_path_length - 1], grid_code(3, 1));
    // A corridor where nearly every deviation is blocked still ends.
    level({"#####", "#@..#", "#####"}, "");
    for (int i = 0; i < 200; i++) {
        ty = 1;
        tx = 3;
        aim_missile_path(10, 1, 1, &ty, &tx, 0, 120);
        EXPECT_LE(projection_path_length, 3);
    }
}

TEST_F(ranged_test, FiringCostsLandsAndBreaks) {
    level({"#########", "#@......#", "#########"}, "");
    // No launcher, a cancelled prompt and a cancelled direction cost nothing.
    fire("");
    EXPECT_TRUE(logged("You have no missile launcher equipped."));
    arm();
    fire("\\e");
    EXPECT_EQ(player->command_energy, 0);
    fire("a\\e");
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_EQ(inventory[0].quantity, 5);

    // Into the wall next to the player: it lands on the player's side and never breaks.
    level({"###", "#@#", "###"}, "");
    arm();
    fire("a6");
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_EQ(inventory[0].quantity, 4);
    EXPECT_EQ(floor_quantity(1, 1), 1);

    // The last missile from the floor leaves the floor and lands where it stopped.
    level({"#########", "#@......#", "#########"}, "");
    arm();
    inventory[0] = object_entry{};
    player->pack_count = 0;
    object_entry shot = of_type(tval.shot, 1);
    shot.noticed = 1;
    pile_object_at_grid(1, 1, &shot);
    fire("-\\r6");
    EXPECT_EQ(floor_quantity(1, 1), 0);
    // The flight's last open grid.
    int last_x = 1;
    for (int i = 0; i < projection_path_length; i++) {
        const int x = grid_code_column(projection_path[i]);
        if (!(grid_feature_flags(1, x) & TF_PROJECT)) break;
        last_x = x;
    }
    EXPECT_GT(last_x, 2);
    EXPECT_EQ(floor_quantity(1, last_x), 1);
}

TEST_F(ranged_test, TheRestOfTheStackIsHandledToo) {
    // Fired: the shot that lands and the four left in the pack.
    level({"#########", "#@......#", "#########"}, "");
    arm();
    ASSERT_FALSE(inventory[0].knowledge & object_knowledge.handled);
    fire("a6");
    ASSERT_EQ(inventory[0].quantity, 4);
    EXPECT_TRUE(inventory[0].knowledge & object_knowledge.handled);
    int landed = 0;
    for (int x = 2; x < 8; x++) {
        for (object_entry* o = grid_pile_top(1, x); o; o = pile_next(o)) {
            EXPECT_TRUE(o->knowledge & object_knowledge.handled);
            landed++;
        }
    }
    EXPECT_EQ(landed, 1);

    // Thrown from a stack of three: the two left are handled as well.
    level({"#########", "#@......#", "#########"}, "");
    for (object_entry& o : inventory) o = object_entry{};
    inventory[0] = of_type(tval.shot, 3);
    player->pack_count = 1;
    throw_it("a6");
    ASSERT_EQ(inventory[0].quantity, 2);
    EXPECT_TRUE(inventory[0].knowledge & object_knowledge.handled);
}

TEST_F(ranged_test, ShotsAtMonsters) {
    // A piercing shot goes on through the first monster.
    auto two = level({"#########", "#@.a.b..#", "#########"}, "ab");
    mon(two[0]).hit_points = mon(two[0]).max_hit_points = 30000;
    mon(two[1]).hit_points = mon(two[1]).max_hit_points = 30000;
    arm();
    int pierced = 0;
    for (int i = 0; i < 20; i++) {
        player->melee_specials = melee_specials.piercing_shot;
        const int before = mon(two[1]).hit_points;
        fire("a6");
        pierced += mon(two[1]).hit_points < before;
        inventory[0].quantity = 5;
    }
    EXPECT_GT(pierced, 0);

    // A kill, with the death note (a hit is 95 in 100).
    auto a = level({"#########", "#@..a...#", "#########"}, "a")[0];
    mon(a).hit_points = 0;
    arm();
    for (int i = 0; i < 5 && monster_at_slot(a); i++) fire("a6");
    EXPECT_EQ(monster_at_slot(a), nullptr);
    EXPECT_TRUE(messages_contain(" dies."));


    // The specials: every shot bit taken, melee bits kept; a cursed missile takes none.
    player->melee_specials = 0xff00 | melee_specials.confusing_blows;
    fire("a6");
    EXPECT_EQ(player->melee_specials, melee_specials.confusing_blows);
    inventory[0].flags3 |= object_flags3.LIGHT_CURSE;
    player->melee_specials = melee_specials.heavy_shot;
    fire("a6");
    EXPECT_TRUE(logged("Your finger slips!"));
    EXPECT_EQ(player->melee_specials, melee_specials.heavy_shot);
    EXPECT_EQ(inventory[0].feeling, 3);
}

TEST_F(ranged_test, KnockBackAndResistance) {
    struct knock_case {
        uint32_t innate;
        bool thrust;
    };
    for (const knock_case c : {knock_case{0, true}, knock_case{BRTH_FORCE, false}}) {
        SCOPED_TRACE(c.innate);
        races[3].innate_spells = c.innate;
        auto a = level({"#########", "#@.a....#", "#########"}, "a")[0];
        mon(a).hit_points = mon(a).max_hit_points = 30000;
        arm();
        thrust_calls = 0;
        for (int i = 0; i < 5; i++) {
            player->melee_specials = melee_specials.knockback_shot;
            fire("a6");
        }
        EXPECT_EQ(thrust_calls > 0, c.thrust);
    }
    // Sling shots meet resistance as shots (blunt), not as the launcher.
    races[3].innate_spells = 0;
    races[3].kind_flags = IM_BLUNT;
    auto a = level({"#########", "#@.a....#", "#########"}, "a")[0];
    mon(a).hit_points = mon(a).max_hit_points = 30000;
    arm();
    for (int i = 0; i < 5; i++) fire("a6");
    EXPECT_TRUE(messages_contain("Your shot does almost no damage to "));
    EXPECT_TRUE(messages_contain("Your shot bounces off of "));
}

TEST_F(ranged_test, BackbitingTurnsOnTheShooter) {
    level({"#########", "#@......#", "#########"}, "");
    arm();
    inventory[0].ego_idx = 137;
    inventory[0].dice_count = 2;
    inventory[0].dice_sides = 4;
    player->hp_max = player->hp_now = 1000;
    fire("a6");
    EXPECT_TRUE(logged("Your missile turns in midair and strikes you!"));
    EXPECT_LT(player->hp_now, 1000);
    EXPECT_GT(player->counter_cut, 0);
    EXPECT_EQ(inventory[0].quantity, 4);
    for (int x = 1; x < 8; x++) EXPECT_EQ(floor_quantity(1, x), 0) << x;
}

TEST_F(ranged_test, ThrowingRefusalsPotionsAndTheReturn) {
    auto a = level({"#########", "#@.a....#", "#########"}, "a")[0];
    mon(a).hit_points = mon(a).max_hit_points = 30000;
    // Body armour must come off first; a cursed wielded weapon clings. Neither costs time.
    inventory[inventory_slot.body] = of_type(tval.soft_armor);
    throw_it(std::string(1, slot_label(inventory_slot.body)));
    EXPECT_TRUE(logged("You need to take off this item first."));
    EXPECT_EQ(player->command_energy, 0);
    inventory[inventory_slot.body] = object_entry{};
    inventory[inventory_slot.weapon] = of_type(tval.sword);
    inventory[inventory_slot.weapon].knowledge |= object_knowledge.cursed;
    throw_it(std::string(1, slot_label(inventory_slot.weapon)));
    EXPECT_TRUE(messages_contain("clings to your hand, and cannot be thrown!"));
    EXPECT_EQ(player->command_energy, 0);
    inventory[inventory_slot.weapon] = object_entry{};

    // A potion that hits does no harm and stops on that grid (or breaks).
    inventory[0] = of_type(tval.potion, 3);
    player->pack_count = 1;
    throw_it("a6");
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_EQ(mon(a).hit_points, 30000);
    EXPECT_EQ(inventory[0].quantity, 2);
    for (int x = 5; x < 8; x++) EXPECT_EQ(floor_quantity(1, x), 0) << x;

    // A returning weapon caught by a skilled thrower stays in the pack.
    set_skill(SKILL_THROWING, 100);
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.glowing;
    inventory[0] = of_type(tval.sword, 1);
    inventory[0].flags1 |= object_flags1.RETURNING;
    int caught = 0;
    for (int i = 0; i < 10 && inventory[0].quantity == 1; i++) {
        throw_it("a6");
        if (inventory[0].quantity == 1) caught++;
    }
    EXPECT_GT(caught, 0);
    EXPECT_TRUE(messages_contain("You skillfully catch the "));
}

// What thrown food, the lightning-thrower artifact and boulders do when they
// meet a monster, each in its own way instead of the usual damage.
TEST_F(ranged_test, ThrownFoodTheLightningArtifactAndBoulderLore) {
    auto a = level({"#########", "#@..a...#", "#########"}, "a")[0];
    mon(a).hit_points = mon(a).max_hit_points = 30000;
    static std::vector<int> bursts, struck;
    bursts.clear();
    struck.clear();
    // A projection's harm to a monster, recorded instead of dealt.
    projection_damage_monster_hook = [](int monster, int, int damage, bool*, const char*) {
        struck.insert(struck.end(), {monster, damage});
        return false;
    };
    mushroom_burst_hook = [](int who, int y, int x, const object_entry* food) {
        bursts.insert(bursts.end(), {who, food->sval, y, x});
        return true;
    };

    // Food bursts on the monster's grid and harms it no further.
    inventory[0] = of_type(tval.food, 2);
    player->pack_count = 1;
    throw_it("a6");
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_EQ(bursts, (std::vector<int>{-1, inventory[0].sval, 1, 4}));  // the player's throw
    EXPECT_EQ(mon(a).hit_points, 30000);

    // A plain spear wounds it by a blow, sooner or later (a troll shrugs
    // off a weak one), never by a beam.
    for (int i = 0; i < 20 && mon(a).hit_points == 30000; i++) {
        inventory[0] = object_helpers::make(first_kind_of(tval.polearm), 1);
        throw_it("a6");
    }
    EXPECT_TRUE(struck.empty());
    EXPECT_LT(mon(a).hit_points, 30000);
    mon(a).hit_points = 30000;

    // A boulder that hits teaches about boulders one time in three, once;
    // one that only meets a wall never does.
    int boulder = 0;
    for (int k = 1; k < size_limits.object_kinds; k++)
        if (object_kind_list[k].tval == tval.junk && object_kind_list[k].sval == 3) boulder = k;
    ASSERT_GT(boulder, 0);
    object_kind& lore = object_kind_list[boulder];
    const uint8_t saved_memory = lore.memory;
    lore.memory = static_cast<uint8_t>(lore.memory & ~object_memory.effect_known);
    cave_monster_index[1][4] = 0;
    for (int i = 0; i < 30; i++) {
        inventory[0] = object_helpers::make(boulder, 1);
        throw_it("a6");
    }
    EXPECT_FALSE(lore.memory & object_memory.effect_known);
    EXPECT_FALSE(logged("You feel you know more about boulders."));
    cave_monster_index[1][4] = static_cast<int16_t>(a);
    int throws = 0;
    for (; throws < 40 && !(lore.memory & object_memory.effect_known); throws++) {
        inventory[0] = object_helpers::make(boulder, 1);
        mon(a).hit_points = 30000;
        throw_it("a6");
    }
    EXPECT_TRUE(lore.memory & object_memory.effect_known);
    EXPECT_TRUE(logged("You feel you know more about boulders."));
    EXPECT_GT(throws, 1);  // not at once every time: a 1 in 3 chance (seeded)
    lore.memory = saved_memory;

    // Artifact 152 strikes with a beam at the monster, with the throw's damage, not a blow.
    bursts.clear();
    mon(a).hit_points = 30000;
    inventory[0] = object_helpers::make(first_kind_of(tval.polearm), 1);
    inventory[0].artifact_idx = 152;
    inventory[0].knowledge |= object_knowledge.known;
    throw_it("a6");
    ASSERT_EQ(struck.size(), 2u);
    EXPECT_EQ(struck[0], a);
    EXPECT_GT(struck[1], 0);
    EXPECT_EQ(mon(a).hit_points, 30000);
    EXPECT_TRUE(bursts.empty());

    mushroom_burst_hook = nullptr;
    projection_damage_monster_hook = nullptr;
}

// With delay factor 0 a shot down an empty corridor asks for no delay, and
// of the level's cells only the landing grid's reaches the display; with a
// delay factor the flight is drawn and waited on. The corridor lies east of
// where the item prompt's list covers and restores the map.
TEST_F(ranged_test, WithoutDelayTheFlightIsNotDrawn) {
    constexpr int X = 55, LAND_Y = 9;
    std::vector<std::string> corridor;
    for (int y = 0; y <= LAND_Y + 1; y++) {
        const char c = y == 0 || y == LAND_Y + 1 ? '#' : y == 1 ? '@' : '.';
        corridor.push_back(std::string(X, '#') + c + "####");
    }
    for (int factor = 0; factor < 2; factor++) {
        SCOPED_TRACE(factor);
        level(corridor, "");
        arm();
        // The glyph the visuals would give the shot.
        object_kind& k = object_kind_list[inventory[0].k_idx];
        const uint8_t saved_attr = k.attr, saved_char = k.char_;
        k.attr = 1;
        k.char_ = '{';
        player->map_panel_top = 0;
        player->map_panel_left = 0;
        open_view();
        redraw_map_panel();
        terminal_refresh();
        player_settings.delay_factor = static_cast<uint8_t>(factor * 3);
        term_window* t = current_terminal;
        sent = display_record{};
        sent.text = t->on_text;
        sent.cells_hook = t->on_cells;
        sent.request = t->on_request;
        t->on_text = record_text;
        t->on_cells = record_cells;
        t->on_request = record_request;
        fire("a2");
        terminal_refresh();
        t->on_text = sent.text;
        t->on_cells = sent.cells_hook;
        t->on_request = sent.request;
        player_settings.delay_factor = 0;
        k.attr = saved_attr;
        k.char_ = saved_char;
        ASSERT_GT(player->command_energy, 0);
        // Where the shot came down: the corridor's end or near it.
        int land_y = -1;
        for (int y = 1; y <= LAND_Y; y++)
            if (floor_quantity(y, X)) land_y = y;
        ASSERT_GT(land_y, 1);
        int landing_cells = 0, other_cells = 0;
        for (auto [row, col] : sent.cells) {
            const int y = row - MAP_SCREEN_ROW, x = col - MAP_SCREEN_COLUMN;
            if (y < 0 || y >= level_height || x < X - 5 || x >= level_width) continue;
            (y == land_y && x == X ? landing_cells : other_cells)++;
        }
        if (factor == 0) {
            EXPECT_EQ(sent.delays, 0);
            EXPECT_EQ(other_cells, 0);
            EXPECT_LE(landing_cells, 1);
        } else {
            EXPECT_GE(sent.delays, land_y - 1);
            EXPECT_GT(other_cells, 0);
        }
    }
}

// The dragon shot flies straight even from an unskilled hand and speaks
// only at a tracked dragon; the two clinging texts; a catch missed in the
// dark takes one away.
TEST_F(ranged_test, DragonShotsClingingTextsAndAMissedCatch) {
    race(4, "fire drake", 'd', 5).kind_flags = DRAGON;
    const std::vector<std::string> room = {"###############", "#...........d.#", "#.............#",
                                           "#.............#", "#......@......#", "#.............#",
                                           "#.............#", "#.............#", "###############"};
    int straight_without = 0, straight_with = 0;
    for (int special = 0; special < 2; special++) {
        for (int i = 0; i < 20; i++) {
            // The drake stands off the line of the shot, as the tracked monster.
            const int d = drake_level(room);
            arm();
            set_skill(SKILL_ARCHERY_SLINGS, 0);  // spread 5
            player->health_bar_monster = static_cast<int16_t>(d);
            player->melee_specials = special ? melee_specials.dragon_shot : 0;
            fire("a6");
            int py = 4, px = 14;
            const auto flown = projection_path;
            const int flown_length = projection_path_length;
            trace_projection_path(flown_length, 4, 7, &py, &px, projection_flags.pass_target);
            const bool straight = flown_length == projection_path_length &&
                                  std::equal(flown.begin(), flown.begin() + flown_length, projection_path.begin());
            (special ? straight_with : straight_without) += straight;
        }
    }
    EXPECT_EQ(straight_with, 20);
    EXPECT_LT(straight_without, 20);
    EXPECT_TRUE(logged("\"Go now, and speed true!\""));
    // A tracked monster that is no dragon hears nothing.
    set_up_message_log();
    races[4].kind_flags = 0;
    const int d = drake_level(room);
    arm();
    player->health_bar_monster = static_cast<int16_t>(d);
    player->melee_specials = melee_specials.dragon_shot;
    fire("a6");
    EXPECT_FALSE(logged("\"Go now, and speed true!\""));

    inventory[0] = object_entry{};
    player->pack_count = 0;
    // A cursed wielded weapon clings: "The" when it is a known artifact, else "Your".
    for (int artifact = 0; artifact < 2; artifact++) {
        inventory[inventory_slot.weapon] = of_type(tval.sword);
        inventory[inventory_slot.weapon].knowledge |= object_knowledge.cursed;
        if (artifact) inventory[inventory_slot.weapon].artifact_idx = 1;
        set_up_message_log();
        throw_it(std::string(1, slot_label(inventory_slot.weapon)));
        EXPECT_TRUE(messages_contain(artifact ? "The " : "Your ")) << artifact;
        EXPECT_TRUE(messages_contain(" clings to your hand, and cannot be thrown!")) << artifact;
        EXPECT_EQ(player->command_energy, 0);
    }
    inventory[inventory_slot.weapon] = object_entry{};

    // Returning weapons: in the dark no catch works, and each throw costs one.
    level({"#########", "#@......#", "#########"}, "");
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) cave_info[y][x] &= static_cast<uint16_t>(~CAVE_INFO_LIT);
    set_skill(SKILL_THROWING, 100);
    inventory[0] = of_type(tval.sword, 3);
    inventory[0].flags1 |= object_flags1.RETURNING;
    player->pack_count = 1;
    throw_it("a6");
    EXPECT_TRUE(messages_contain("You failed to catch the "));
    EXPECT_FALSE(messages_contain("You skillfully catch the "));
    EXPECT_EQ(inventory[0].quantity, 2);
}

}  // namespace
