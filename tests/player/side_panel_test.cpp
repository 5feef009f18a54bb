// The side panel fields, the health bar, the status line and the status rows
// on the headless main window (80 x 50: the status line is row 49).
#include "player/side_panel.h"

#include "derived_fixture.h"

#include <cstring>

#include "state/options.h"
#include "ui/text_output.h"
#include "monsters/map_view.h"
#include "world/grids.h"
#include "world/generate.h"
#include "player/skills.h"

namespace {

constexpr uint8_t WHITE = 1, ORANGE = 3, RED = 4, GREEN = 5, BLUE = 6, LIGHT_DARK = 8, YELLOW = 11, LIGHT_RED = 12,
                  LIGHT_GREEN = 13, DARK = 0, SLATE = 2;
constexpr int STATUS_ROW = 49;

// Provides the level and the monster list that the panel draws from. Each is allocated only when
// there is none yet, and a flag remembers it, so that TearDown frees just what this fixture made.
class side_panel_test : public derived_test {
protected:
    void SetUp() override {
        derived_test::SetUp();
        own_level = cave_info == nullptr;
        if (own_level) allocate_level_storage();
        if (!monster_list) {
            allocate_monster_lists();
            own_monsters = true;
        }
    }
    void TearDown() override {
        // Freed in the opposite order to the allocation, and before the base fixture is taken
        // down.
        if (own_monsters) free_monster_lists();
        if (own_level) free_level_storage();
        derived_test::TearDown();
    }
    // Appends a monster to the list and returns its index, which is all the health bar needs. It
    // carries a position, y 5 and x 8, but the map is not told: a test that looks for it on the
    // map must set cave_monster_index itself.
    static int add_monster(int hp, int max) {
        const int i = monster_list_size++;
        dungeon_monster& m = monster_list[i];
        m = dungeon_monster{};
        m.race = 1;
        m.y = 5;
        m.x = 8;
        m.hit_points = static_cast<int16_t>(hp);
        m.max_hit_points = static_cast<int16_t>(max);
        // 2 is the value for which the bar shows the real health; the tests lower it to 1 and 0.
        m.visibility = 2;
        return i;
    }
    bool own_level = false;
    bool own_monsters = false;
};

TEST_F(side_panel_test, NameIsCutAtTwelveAndAtASpaceAfterTheSeventh) {
    const struct {
        const char* full;
        const char* shown;
    } cases[] = {
        {"Ann Marie Smith", "Ann Marie"},
        {"Ann Marie", "Ann Marie"},
        {"Bo Ek Li Ma Su", "Bo Ek Li"},
        {"Bartholomewsson", "Bartholomews"},
    };
    // The first name is cut to "Ann Marie Sm" and then at the space after nine letters and blanks.
    // In "Ann Marie" the only space comes after the third character, too early to count. "Bo Ek Li
    // Ma Su" ends at its first space past the seventh character, not at the last one that fits. A
    // name without spaces keeps all twelve.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.full);
        std::strcpy(player_settings.full_name, c.full);
        panel_show_name();
        EXPECT_EQ(row_text(1), c.shown);
        EXPECT_EQ(colour_at(1, 0), LIGHT_GREEN);
    }
}

TEST_F(side_panel_test, TitleFillsThirteenColumnsBeforeItIsShortened) {
    // A swordsman's grand title of 13 letters is shown whole, not as "Blade-Gold".
    skill(SKILL_SWORDSMANSHIP, 100);
    recompute_power_level();
    panel_show_title();
    EXPECT_EQ(row_text(2), "Blade of Gold");
    // Column 12 holds the thirteenth letter, so the colour too has to reach the end.
    EXPECT_EQ(colour_at(2, 12), 14);
}

TEST_F(side_panel_test, ExperienceGoldStatsAndTheUnarmedMark) {
    player->unspent_exp = 3;
    player->gold = 250;
    player->stat_perm[STAT_STR] = 88;  // 18/70
    player->stat_now[STAT_STR] = 68;   // 18/50, drained
    // 118 stands for 18/100.
    player->stat_perm[STAT_DEX] = 118;
    player->stat_now[STAT_DEX] = 118;
    recalc();
    panel_show_experience();
    panel_show_gold();
    panel_show_equipment_chars();
    for (int s = 0; s < STAT_COUNT; s++) panel_show_stat(s);
    EXPECT_EQ(row_text(4), "EXP        3");
    EXPECT_EQ(colour_at(4, 11), LIGHT_GREEN);
    EXPECT_EQ(row_text(5), "AU       250");
    EXPECT_EQ(cells(6, 0, 1), "K");
    EXPECT_EQ(colour_at(6, 0), SLATE);
    EXPECT_EQ(row_text(7), "Str:   18/50");
    EXPECT_EQ(colour_at(7, 6), YELLOW);
    EXPECT_EQ(row_text(8), "INT:      10");
    EXPECT_EQ(colour_at(8, 11), LIGHT_GREEN);
    // A natural value of exactly 118 turns the colon into '!'. STR at 238 further down shows the
    // colon again.
    EXPECT_EQ(row_text(10), "DEX!  18/100");

    // A drained skill turns the label and the number.
    skill(SKILL_STEALTH, 10);
    // The skill drops below its maximum while the 3 unspent points stay, so the change of label
    // and colour comes from the skill alone.
    player->skills[SKILL_STEALTH].cur = 5;
    panel_show_experience();
    EXPECT_EQ(cells(4, 0, 4), "Exp ");
    EXPECT_EQ(colour_at(4, 11), YELLOW);

    // 238 and more show as 18/***.
    player->stat_now[STAT_STR] = 238;
    player->stat_perm[STAT_STR] = 238;
    recalc();
    panel_show_stat(STAT_STR);
    EXPECT_EQ(row_text(7), "STR:  18/***");

    // A digger is always a Light Purple '#'.
    wear(inventory_slot.weapon, make(tval.digging, 1, 1));
    recalc();
    panel_show_equipment_chars();
    EXPECT_EQ(cells(6, 0, 1), "#");
    EXPECT_EQ(colour_at(6, 0), 10);
}

TEST_F(side_panel_test, PointsColouredByTheWarningLevel) {
    // A warning level of 3 means three tenths of the maximum, here 30. At 30 the number is still
    // yellow and at 29 it turns orange; 10 is still orange and 9 is light red. Points above the
    // maximum have a green of their own.
    player_settings.hitpoint_warn = 3;
    player->hp_max = 100;
    const struct {
        int now;
        uint8_t colour;
    } cases[] = {{101, GREEN}, {100, LIGHT_GREEN}, {99, YELLOW}, {30, YELLOW}, {29, ORANGE}, {10, ORANGE}, {9, LIGHT_RED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        player->hp_now = static_cast<int16_t>(c.now);
        panel_show_hitpoints();
        EXPECT_EQ(colour_at(15, 6), c.colour);
        // The maximum keeps its colour whatever the current points are.
        EXPECT_EQ(colour_at(15, 11), LIGHT_GREEN);
    }
    EXPECT_EQ(row_text(15), "HP    9/ 100");

    // Spell points only with a maximum or a realm with books.
    put_text("xxxxxxxxxxxx", 16, 0);
    // With neither a maximum nor a realm the field is blanked and not just skipped, so the row of
    // x has to disappear.
    panel_show_spellpoints();
    EXPECT_EQ(row_text(16), "");
    player->realm = 1;
    panel_show_spellpoints();
    EXPECT_EQ(row_text(16), "SP    0/   0");
}

TEST_F(side_panel_test, HealthBar) {
    const int m = add_monster(95, 100);
    draw_health_bar(m, 17, 0);
    EXPECT_EQ(row_text(17), "[**********]");
    EXPECT_EQ(colour_at(17, 1), YELLOW);

    // 45 of 100 lights five of the ten cells, where 95 lit them all.
    monster_list[m].hit_points = 45;
    monster_list[m].haste = 10;
    draw_health_bar(m, 17, 0);
    EXPECT_EQ(row_text(17), "[+++++     ]");
    EXPECT_EQ(colour_at(17, 1), ORANGE);
    monster_list[m].sleep = 5;
    monster_list[m].confusion = 5;
    draw_health_bar(m, 17, 0);
    EXPECT_EQ(colour_at(17, 1), BLUE);  // sleep is looked at last

    monster_list[m].visibility = 1;
    draw_health_bar(m, 17, 0);
    EXPECT_EQ(row_text(17), "[..........]");
    EXPECT_EQ(colour_at(17, 1), LIGHT_DARK);

    monster_list[m].visibility = 0;
    draw_health_bar(m, 17, 0);
    EXPECT_EQ(row_text(17), "[----------]");
    EXPECT_EQ(colour_at(17, 0), SLATE);

    // A maximum of 0 is no division by zero.
    monster_list[m].visibility = 2;
    monster_list[m].max_hit_points = 0;
    monster_list[m].hit_points = 0;
    // The effects are cleared so that the colour comes from the health alone. Even at 0 points one
    // star remains.
    monster_list[m].sleep = monster_list[m].confusion = monster_list[m].haste = 0;
    draw_health_bar(m, 17, 0);
    EXPECT_EQ(row_text(17), "[*         ]");
    EXPECT_EQ(colour_at(17, 1), RED);

    // Index 0 means that no monster is tracked, and the old bar must be wiped.
    player->health_bar_monster = 0;
    panel_show_tracked_health();
    EXPECT_EQ(row_text(17), "");
}

TEST_F(side_panel_test, ConditionsStopAtTheFirstWordThatDoesNotFit) {
    player->black_breath_afflicted = 1;
    player->counter_self_knowledge = 5;
    player->counter_cut = 2000;
    player->counter_blind = 5;
    status_show_conditions();
    // Words start at column 7. "Black Breath" and its blank lead to column 20, "Self Knowledge"
    // and its blank to 35. No word for the cut fits from there, and the blindness after it is not
    // tried.
    EXPECT_EQ(cells(STATUS_ROW, 0, 40), "       Black Breath Self Knowledge      ");
    EXPECT_EQ(colour_at(STATUS_ROW, 7), RED);

    // A word that would pass column 37 is dropped, and so is everything after it.
    player->black_breath_afflicted = 0;
    player->counter_cut = 0;
    player->counter_stun = 120;
    player->counter_confused = 5;
    status_show_conditions();
    // The two words and their blanks again lead to column 35: 7 + 15 + 13. "Confused" would run on
    // to 43.
    EXPECT_EQ(cells(STATUS_ROW, 0, 40), "       Self Knowledge Knocked out!      ");
    player->counter_self_knowledge = 0;
    player->counter_stun = 0;
    player->counter_blind = 0;
    player->counter_afraid = 3;
    status_show_conditions();
    EXPECT_EQ(cells(STATUS_ROW, 7, 16), "Confused Afraid ");

    // A fear row moves the word off the status line.
    status_row_kinds[0] = STATUS_ITEM_FEAR;
    status_show_conditions();
    EXPECT_EQ(cells(STATUS_ROW, 7, 16), "Confused        ");
}

TEST_F(side_panel_test, OppositionLettersOnlyWhileAResistanceRuns) {
    status_show_conditions();
    EXPECT_EQ(cells(STATUS_ROW, 0, 40), std::string(40, ' '));
    player->counter_res_fire = 10;
    player->counter_res_ethereal = 10;
    status_show_conditions();
    // One running resistance is enough for all six letters to be written, two columns apart. Those
    // not running are drawn in DARK, black on black, so they hold their place without being seen.
    // The L is the sixth: 7 + 5 * 2 = 17.
    EXPECT_EQ(cells(STATUS_ROW, 7, 11), "A E F C P L");
    EXPECT_EQ(colour_at(STATUS_ROW, 7), DARK);
    EXPECT_EQ(colour_at(STATUS_ROW, 11), RED);
    EXPECT_EQ(colour_at(STATUS_ROW, 17), YELLOW);
}

TEST_F(side_panel_test, DepthSpeedAndActivity) {
    // Level 5 is 5 * 50 = 250 feet or 5 * 15 = 75 metres. The texts are right-aligned in seven
    // columns, so a shorter one also covers what a longer one left.
    const struct {
        int level;
        bool feet, metric;
        const char* text;
    } cases[] = {{0, true, false, "   Town"}, {5, false, false, "  Lev 5"}, {5, true, false, " 250 ft"}, {5, true, true, "   75 m"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        player->dungeon_level = static_cast<int16_t>(c.level);
        player_settings.options[static_cast<int>(option_id::depth_in_feet)] = c.feet;
        player_settings.options[static_cast<int>(option_id::use_metric)] = c.metric;
        status_show_depth();
        EXPECT_EQ(cells(STATUS_ROW, 72, 7), c.text);
    }
    feeling_pending = 0;
    level_feeling = 2;
    status_show_depth();
    EXPECT_EQ(colour_at(STATUS_ROW, 78), RED);
    // A pending feeling is shown in white in place of the colour that level_feeling would give.
    feeling_pending = 1;
    status_show_depth();
    EXPECT_EQ(colour_at(STATUS_ROW, 78), WHITE);
    feeling_pending = 0;

    player->current_speed = 120;
    player->counter_haste = 5;
    status_show_speed();
    EXPECT_EQ(cells(STATUS_ROW, 51, 11), "Fast (+10) ");
    EXPECT_EQ(colour_at(STATUS_ROW, 51), GREEN);
    player->counter_haste = 0;
    // The speed is still +10, so the change to yellow shows that the colour follows the timers and
    // not the number.
    player->counter_slow = 5;
    status_show_speed();
    EXPECT_EQ(colour_at(STATUS_ROW, 51), YELLOW);

    // Rest counts up to 999 are shown in full, while 2550 is cut down to whole hundreds. The
    // values -1 and -2 are not counts and are drawn as symbols. A repeat count of four digits
    // takes the shorter label "Rep.".
    const struct {
        int rest, repeats;
        const char* text;
    } activity[] = {{5, 0, "Rest     5"},   {999, 0, "Rest   999"},  {2550, 0, "Rest  2500"}, {-1, 0, "Rest *****"},
                    {-2, 0, "Rest &&&&&"}, {0, 1500, "Rep.  1500"}, {0, 7, "Repeat   7"}};
    for (const auto& a : activity) {
        SCOPED_TRACE(a.text);
        player->rest_turns = static_cast<int16_t>(a.rest);
        player->command_repeats = static_cast<int16_t>(a.repeats);
        status_show_activity();
        EXPECT_EQ(cells(STATUS_ROW, 40, 10), a.text);
    }
}

TEST_F(side_panel_test, StatusRowsCountTheirClosestMonsterRows) {
    // Rows 18 .. 48 of a 50-row window.
    EXPECT_EQ(status_row_count(), 31);
    status_row_kinds[0] = STATUS_ITEM_KILLS;
    status_row_kinds[1] = STATUS_ITEM_TIME;
    status_row_kinds[2] = STATUS_ITEM_NOISE;
    // The count has room for five digits; a sixth turns it into stars rather than a misleading
    // part of the number.
    player->total_kills = 123456;
    turn = 250000;
    noise_total = 3000;
    redraw_status_rows(false);
    EXPECT_EQ(row_text(18), "Kills  *****");
    EXPECT_EQ(row_text(19), "  2 days 12h");
    EXPECT_EQ(row_text(20), "noise");
    EXPECT_EQ(colour_at(20, 0), YELLOW);
    // The result tells whether the item has a row of its own: noise does, luck does not.
    EXPECT_TRUE(refresh_status_item(STATUS_ITEM_NOISE, true));
    EXPECT_FALSE(refresh_status_item(STATUS_ITEM_LUCK, true));

    // Nothing is drawn while an overlay is up.
    noise_total = 20000;
    // The result is still true while drawing is held back, but the louder noise must not reach the
    // screen yet.
    screen_overlay_state = 1;
    EXPECT_TRUE(refresh_status_item(STATUS_ITEM_NOISE, false));
    EXPECT_EQ(row_text(20), "noise");
    screen_overlay_state = 0;
    game_in_progress = 0;  // nor outside a game, where creation has the screen
    EXPECT_TRUE(refresh_status_item(STATUS_ITEM_NOISE, false));
    EXPECT_EQ(row_text(20), "noise");
    game_in_progress = 1;
    EXPECT_TRUE(refresh_status_item(STATUS_ITEM_NOISE, false));
    EXPECT_EQ(row_text(20), "*Noise*");
    // Both are globals, so they are set back before the test goes on.
    turn = 0;
    noise_total = 0;

    // The forecast, for a Druid only.
    status_row_kinds[3] = STATUS_ITEM_WEATHER;
    player->weather_forecast = {-7, 0, 7};
    // The kind has its row already, but the realm is not 3 yet, so the row stays blank.
    redraw_status_rows(false);
    EXPECT_EQ(row_text(21), "");
    player->realm = 3;
    redraw_status_rows(false);
    // The three forecasts start at columns 0, 4 and 8, each three wide. The outer values -7 and 7
    // get starred letters, and 0 is a dash in the middle of its field, at column 5.
    EXPECT_EQ(row_text(21), "*D*  -  *H*");
    EXPECT_EQ(colour_at(21, 0), YELLOW);
    EXPECT_EQ(colour_at(21, 5), LIGHT_DARK);
    EXPECT_EQ(colour_at(21, 8), RED);
}

TEST_F(side_panel_test, MarkRows) {
    // The kinds fill the rows from 18 down in this order, so the attack marks end up on row 21.
    status_row_kinds[0] = STATUS_ITEM_REALM;
    status_row_kinds[1] = STATUS_ITEM_PROTECTIONS;
    status_row_kinds[2] = STATUS_ITEM_FEAR;
    status_row_kinds[3] = STATUS_ITEM_ATTACK;
    player->blink_charges = 2;
    player->counter_fire_aura = 5;
    player->counter_shield = 5;
    player->counter_steelskin = 5;
    player->counter_res_damage = 5;
    player->counter_evil_protection = 5;
    player->counter_berserk = 60;
    player->counter_hero = 5;
    player->counter_fire_brand = 5;
    // Two specials in one field, with the fire brand beside them, give the three marks on the
    // attack row.
    player->melee_specials = melee_specials.holy_fury | melee_specials.dragon_shot;
    redraw_status_rows(false);
    // Each mark stands at the previous one's column plus its own width: a
    // two-column mark after a three-column one covers its trailing blank.
    EXPECT_EQ(row_text(18), "  B  AFS");
    EXPECT_EQ(colour_at(18, 5), RED);
    // The shield is shown with the realm's marks when they have a row.
    EXPECT_EQ(row_text(19), "     P   S D");
    // Both words together take exactly the twelve columns of the panel.
    EXPECT_EQ(row_text(20), "Berserk/Hero");
    EXPECT_EQ(row_text(21), "FHB");
    EXPECT_EQ(colour_at(21, 1), YELLOW);
}

TEST_F(side_panel_test, ClosestMonsterRowsTakeTheNextMonsterEach) {
    // Paired with the removal at the end. The checks in between are all EXPECTs, which do not
    // leave the test, so a failed one cannot skip the clean-up.
    install_monster_map_hooks();
    const uint8_t saved_w = level_width, saved_h = level_height;
    // Large enough to hold the monster's grid at y 5, x 8.
    level_width = 20;
    level_height = 20;
    const int m = add_monster(50, 100);
    // Ties the list entry to its grid; with the in-view bit below, the search for the closest
    // monsters can find it.
    cave_monster_index[5][8] = static_cast<int16_t>(m);
    cave_info[5][8] |= cave_flags.in_view;
    monster_list[m].distance = 3;
    status_row_kinds[0] = STATUS_ITEM_CLOSEST_HEALTH;
    status_row_kinds[1] = STATUS_ITEM_CLOSEST_HEALTH;
    // Old text on the second row, to show that a row left without a monster is wiped.
    put_text("xxxxxxxxxxxxx", 19, 0);
    // False although two rows show this item, unlike the noise item, which gives true when it has
    // a row.
    EXPECT_FALSE(refresh_status_item(STATUS_ITEM_CLOSEST_HEALTH, false));
    EXPECT_EQ(cells(18, 0, 1), "[");
    EXPECT_EQ(cells(18, 11, 1), "]");
    EXPECT_EQ(colour_at(18, 1), YELLOW);
    EXPECT_EQ(row_text(19), "");  // only one monster in view

    player->counter_hallucinating = 5;
    redraw_status_rows(true);
    // Hallucination hides the health behind ten question marks and leaves the frame at columns 0
    // and 11.
    EXPECT_EQ(cells(18, 1, 10), "??????????");
    player->counter_hallucinating = 0;

    cave_monster_index[5][8] = 0;
    // The level storage may belong to someone else, so the grid is put back as well. The cast is
    // needed because ~ widens the flag to int.
    cave_info[5][8] &= static_cast<uint16_t>(~cave_flags.in_view);
    level_width = saved_w;
    level_height = saved_h;
    remove_monster_map_hooks();
}

}  // namespace
