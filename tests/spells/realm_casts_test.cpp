// Every spell of the Priest, Druid and Necromancer cast through the frame
// with its prompts answered, and every one that asks something cast again
// and cancelled: no stray '%', the record within its ranges, and a cancel
// spending no energy, mana, experience or tried bit.
#include "realm_fixture.h"

#include "monsters/monster_list.h"
#include "player/timed_states.h"
#include "spells/druid_spells.h"
#include "spells/necromancer_spells.h"
#include "spells/priest_spells.h"
#include "world/trap_list.h"

namespace {

class RealmCasts : public realm_spell_test {};

// The keys after the book and the spell letter that answer a spell's
// prompts: "6" aims east, "b" picks the unknown ring of the second pack slot.
struct prompt_row {
    int realm;
    int index;
    const char* answer;
};
constexpr prompt_row prompts[] = {
    {2, 5, "6"},  {2, 7, "6"},  {2, 11, "6"}, {2, 12, "b"}, {2, 14, "6"}, {2, 22, "6"}, {2, 24, "6"},
    {2, 31, "6"}, {2, 36, "6"}, {2, 42, "b"}, {2, 51, "6"}, {2, 52, "6"},
    {3, 0, "6"},  {3, 7, "6"},  {3, 8, "6"},  {3, 9, "6"},  {3, 10, "6"}, {3, 18, "6"}, {3, 20, "6"},
    {3, 21, "6"}, {3, 22, "6"}, {3, 23, "6"}, {3, 26, "6"}, {3, 28, "b"}, {3, 42, "6"}, {3, 43, "6"},
    {3, 44, "6"}, {3, 45, "6"}, {3, 46, "6"}, {3, 47, "6"},
    {4, 0, "6"},  {4, 5, "6"},  {4, 6, "6"},  {4, 8, "6"},  {4, 17, "6"}, {4, 21, "6"}, {4, 22, "6"},
    {4, 25, "6"}, {4, 32, "b"}, {4, 35, "6"}, {4, 36, "6"}, {4, 40, "6"}, {4, 48, "6"}, {4, 52, "6"},
};

const char* answer_for(int realm, int index) {
    for (const prompt_row& p : prompts)
        if (p.realm == realm && p.index == index) return p.answer;
    return nullptr;
}

// The book and the letter of a spell.
void place_in_book(int realm, int index, int* sub_type, char* letter) {
    const magic_realm_table& r = realm_table[static_cast<size_t>(realm)];
    for (int b = 0; b + 1 < REALM_BOOK_STARTS; b++) {
        if (index >= r.book_start[b] && index < r.book_start[b + 1]) {
            *sub_type = b;
            *letter = static_cast<char>('a' + index - r.book_start[b]);
            return;
        }
    }
}

constexpr const char* verbs[REALM_COUNT] = {"", "cast", "chant", "evoke", "perform"};

}  // namespace

TEST_F(RealmCasts, EverySpellCastsAndEveryPromptCancels) {
    // Each cast starts from the same character: no state of an earlier one.
    const player_record fresh = *player;
    for (int realm = 2; realm <= 4; realm++) {
        for (int i = 0; i < 54; i++) {
            const char* answer = answer_for(realm, i);
            for (int pass = 0; pass < (answer ? 2 : 1); pass++) {
                const bool cancel = pass == 1;
                SCOPED_TRACE(testing::Message() << "realm " << realm << " index " << i << (cancel ? " cancelled" : ""));
                *player = fresh;
                clear_monster_list();
                free_effect_list();
                allocate_effect_list();
                lit_room(15, 31);
                glyph_count = 0;
                realm_caster(realm);
                player->hp_max = player->hp_now = 1000;
                player->dungeon_level = player->deepest_level = 10;
                player->leave_level = 0;
                player->unspent_exp = 0;
                player->weather = {0, 0, 0};
                const int py = player->pos_y, px = player->pos_x;
                sturdy(1, py, px + 4, 500);
                sturdy(2, py - 3, px - 5, 500);
                int sub_type = 0;
                char letter = 'a';
                place_in_book(realm, i, &sub_type, &letter);
                give_book(sub_type);
                object_entry ring{};
                fill_object_from_kind(&ring, find_kind_quietly(45, 0));
                inventory[1] = ring;
                player->pack_count = 2;
                set_up_message_log();
                int chosen = -1;
                const char* result = cast(std::string("a") + letter + (cancel ? "\\e" : answer ? answer : ""), &chosen);
                EXPECT_EQ(chosen, i);
                EXPECT_TRUE(said(std::string("You ") + verbs[realm] + " " +
                                 realm_table[static_cast<size_t>(realm)].spells[static_cast<size_t>(i)].name + "."));
                for (const std::string& m : messages()) EXPECT_EQ(m.find('%'), std::string::npos) << m;
                if (cancel) {
                    EXPECT_EQ(result, nullptr);
                    EXPECT_EQ(player->command_energy, 0);
                    EXPECT_EQ(player->mana_now, 200);
                    EXPECT_EQ(player->unspent_exp, 0);
                    EXPECT_EQ(player->spell_state[static_cast<size_t>(i)] & SPELL_STATE_CAST, 0);
                } else {
                    EXPECT_STREQ(result, "");
                    EXPECT_EQ(player->command_energy, 100);
                    EXPECT_NE(player->spell_state[static_cast<size_t>(i)] & SPELL_STATE_CAST, 0);
                    // The unknown ring was the one asked about.
                    if (answer && answer[0] == 'b') {
                        EXPECT_NE(inventory[1].knowledge & (object_knowledge.known | object_knowledge.sensed), 0);
                    }
                }
                expect_caster_in_bounds();
                for (int16_t w : player->weather) {
                    EXPECT_GE(w, -7);
                    EXPECT_LE(w, 7);
                }
                EXPECT_GE(player->poison_cloud_turns, 0);
                EXPECT_LE(player->poison_cloud_turns, 9);
                EXPECT_LE(glyph_count, GLYPH_LIMIT);
                for (int e = 0; e < size_limits.effects; e++) {
                    const effect_record& r = effect_list[e];
                    if (!r.kind) continue;
                    EXPECT_TRUE(r.kind == EFFECT_CLOUD_OF_DEATH || r.kind == EFFECT_DANCING_FIRE) << int(r.kind);
                    EXPECT_GE(r.interval, 0);
                    EXPECT_TRUE(grid_in_level(r.y, r.x));
                }
                expect_sound_list();
            }
        }
        // The empty slots after the last spell do nothing, and a cast of one spends nothing.
        for (int i = 54; i < 64; i++) {
            spell_cast_context c = spell_context_for(i);
            realm_spell_cases[realm](SPELL_MODE_CAST, i, c);
            EXPECT_TRUE(c.cancelled) << i;
            run_spell(SPELL_MODE_SECONDARY, i);
        }
    }
}
