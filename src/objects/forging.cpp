/*
 * Turns a component into a finished weapon, piece of armour, launcher or stack of ammunition. The
 * three commands ask for a class and hand it to forge_object, which picks component and kind,
 * works out a level limit and a budget, offers the essence screens, rolls for failure and copies
 * the design into a new object. Meanwhile the design lives in one shared artifact slot, which a
 * guard clears on return. Until the component is used up the player can still back out; after that
 * the forge runs on to an object or an explosion.
 */
#include "objects/forging.h"

#include <algorithm>
#include <cctype>

#include "core/format.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "objects/object_commands.h"
#include "state/play_state.h"
#include "magic/destruction.h"
#include "magic/launchers.h"
#include "objects/craft_menu.h"
#include "objects/creation.h"
#include "objects/essences.h"
#include "objects/forge_screens.h"
#include "objects/item_prompt.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "objects/pack.h"
#include "objects/piles.h"
#include "objects/random_artifacts.h"
#include "state/player_record.h"
#include "player/skills.h"

namespace {

constexpr int FIRST_FORGED_EGO = 155;
constexpr int LAST_COMPONENT_SUB_TYPE = 6;
constexpr int LIGHT_COMPONENT = 5;
constexpr int HEAVY_COMPONENT = 6;
constexpr int PROJECTION_SHARDS = 28;
constexpr int16_t UNTRAINED_SOURCE = 36;

// One choice of a forge command's question.
struct forge_choice {
    // Must be lower case, because the typed key is lowered before the comparison.
    char key;
    char other_key;  // 0 none
    uint8_t object_class;
    const char* noun;
};

// A key outside the list brings a reminder and the question again; only a listed key or a
// cancelled prompt leaves the loop.
bool ask_and_forge(int skill, const char* question, const forge_choice* choices, int count) {
    for (;;) {
        char key = 0;
        if (!prompt_for_key(question, &key)) {
            message_show("Cancelled...");
            return false;
        }
        const char k = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
        for (int i = 0; i < count; i++) {
            const forge_choice& c = choices[i];
            if (k == c.key || (c.other_key && k == c.other_key))
                return forge_object(skill_blend(skill, 0, 100), c.object_class, c.noun);
        }
        message_show("Please choose a type of object to make, or press ESC.");
    }
}

// No design outlives its forge, however the forge ends.
struct design_slot_guard {
    ~design_slot_guard() { artifact_list[FORGE_DESIGN_SLOT] = artifact_record{}; }
};

// Clamps instead of wrapping, so 40000 becomes 32767.
int16_t saturate16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

bool forge_weapon_command()
{
    static constexpr forge_choice choices[] = {
        {'s', 0, 23, "sword"},
        {'p', 0, 22, "polearm"},
        {'b', 'h', 21, "hafted weapon"},
    };
    return ask_and_forge(SKILL_WEAPONSMITHING, "Forge a (S)word, (P)olearm, or (B)lunt weapon?", choices, 3);
}

bool forge_armour_command()
{
    static constexpr forge_choice choices[] = {
        {'b', 0, 30, "footwear"},        {'g', 0, 31, "gloves"},
        {'h', 0, 32, "headgear"},        {'s', 0, 34, "shield"},
        {'l', 0, 36, "soft body armor"}, {'p', 0, 37, "hard body armor"},
    };
    return ask_and_forge(SKILL_ARMOR_FORGING,
                         "Forge (B)oots, (G)loves, (H)eadgear, a (S)hield, (L)ight or (P)late armor?", choices, 6);
}

bool forge_missile_command()
{
    static constexpr forge_choice choices[] = {
        {'m', 0, 26, "missile launcher"},
        {'s', 0, 16, "shot"},
        {'a', 0, 17, "arrows"},
        {'b', 0, 18, "bolts"},
    };
    return ask_and_forge(SKILL_BOWMAKING, "Forge a (M)issile launcher, or (S)hots, (A)rrows, or (B)olts?", choices,
                         4);
}

void forge_explosion(const char* name, int32_t total)
{
    message_printf("Your %s explodes violently!", name);
    // The source code is swapped for the blast alone and put back right after it, so that later
    // effects do not run under it.
    const int16_t saved_source = effect_source_code;
    effect_source_code = UNTRAINED_SOURCE;
    // Both strengths grow with the total: 6000 gives 6000 / 1200 + 1 = 6 and 6000 / 20 + 20 = 320.
    strike_grid_area(-1, total / 1200 + 1, player->pos_y, player->pos_x, total / 20 + 20, PROJECTION_SHARDS);
    effect_source_code = saved_source;
    // The blast may have killed the player or ended the level, and then no quake may follow.
    if (player->leave_level || player->dead) return;
    // The roll lies between 1500 and 7500, so a total of 1500 or less brings no quake.
    if (random_below(6001) + 1500 < total) quake_area(player->pos_y, player->pos_x, total / 500 + 3);
}

int forge_level_limit(int skill, int component_level)
{
    // Skill 60 with a level 40 component gives 60 + 50 = 110 and so a limit of 55. From a sum of
    // 200 the limit stays at 100.
    const int s = skill + 5 * component_level / 4;
    // At least 1: the failure chance divides by it.
    return s < 200 ? std::max(s / 2, 1) : 100;
}

int forge_weapon_skill(const object_entry& o)
{
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    all_object_flags(o, &f1, &f2, &f3);
    // Ammunition and launchers are settled by type before the throwing flag is looked at. A kind
    // that matches no test below gets -1, and forge_object then leaves its limit alone.
    switch (o.tval) {
    case 16:
        return skill_blend(SKILL_THROWING, 0, 100) > skill_blend(SKILL_ARCHERY_SLINGS, 0, 100) ? SKILL_THROWING
                                                                                                : SKILL_ARCHERY_SLINGS;
    case 17: case 26: return SKILL_ARCHERY_BOWS;
    case 18: case 27: return SKILL_ARCHERY_XBOWS;
    case 25: return SKILL_ARCHERY_SLINGS;
    default: break;
    }
    if (f1 & object_flags1.THROWING) return SKILL_THROWING;
    if (o.tval == tval.sword) return SKILL_SWORDSMANSHIP;
    if (o.tval == tval.polearm) return SKILL_JOUSTING;
    if (o.tval == tval.hafted) return SKILL_CLUBBING;
    return -1;
}

int32_t forge_budget(int32_t b0, int limit, int r)
{
    // With a limit of 100 and r at 10 the factor is 90 * 80 - 500 = 6700, so a b0 of 7000 or more
    // gives 6700. When the limit is above r by 6 or less the factor is negative and the floor of
    // 200 applies.
    const int64_t b = int64_t{std::min<int32_t>(b0, 7000)} * ((int64_t{limit} - r) * 80 - 500) / 7000;
    return static_cast<int32_t>(std::clamp<int64_t>(b, 200, INT32_MAX));
}

int16_t forged_weight(int weight, int component_sub_type)
{
    // Only whole twenties count, each worth 5: a weight of 150 holds 7, so it becomes 115 with a
    // light component and 185 with a heavy one. Weights up to 34 stay as they are.
    int64_t w = weight;
    if (w > 34 && component_sub_type == LIGHT_COMPONENT) w -= (w / 20) * 5;
    if (w > 34 && component_sub_type == HEAVY_COMPONENT) w += (w / 20) * 5;
    return saturate16(w);
}

void copy_forged_design(object_entry* o, int artifact)
{
    const artifact_record& a = artifact_list[artifact];
    copy_artifact_stats(o, a);
    if (a.flags3 & object_flags3.LIGHT_CURSE) o->knowledge |= object_knowledge.cursed;
}

void add_forged_ignore_flags(object_entry* o)
{
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    all_object_flags(*o, &f1, &f2, &f3);
    // The three arrays share one order of elements, because the loop uses the same index in each.
    const uint32_t resist[] = {object_flags2.RES_ACID, object_flags2.RES_ELEC, object_flags2.RES_FIRE,
                               object_flags2.RES_COLD};
    const uint32_t immune[] = {object_flags2.IM_ACID, object_flags2.IM_ELEC, object_flags2.IM_FIRE,
                               object_flags2.IM_COLD};
    const uint32_t ignore[] = {object_flags2.IGNORE_ACID, object_flags2.IGNORE_ELEC, object_flags2.IGNORE_FIRE,
                               object_flags2.IGNORE_COLD};
    for (int i = 0; i < 4; i++)
        if (f2 & (resist[i] | immune[i])) o->flags2 |= ignore[i];
}

bool forge_object(int skill, int object_class, const char* noun)
{
    // Declared before anything can return, so cancelled prompts, explosions and finished objects
    // all leave the slot empty.
    const design_slot_guard guard;
    int component_slot = 0;
    item_filter_tval = tval.component;
    if (!prompt_for_item(&component_slot, "Use which component?", "You have no components to use.",
                         ITEM_FROM_PACK | ITEM_FROM_FLOOR))
        return false;
    const object_entry* component = object_at_slot(component_slot);
    const object_kind* ck = component ? object_kind_of(*component) : nullptr;
    if (!ck) return false;
    // Kept as a copy because the weight and the ego number need it after the component has been
    // used up.
    const int component_sub_type = component->sval;
    int limit = forge_level_limit(skill, ck->level);

    int type = object_class, sub_type = 0;
    if (!choose_craft_kind(&type, &sub_type, false, limit, noun)) return false;
    const int kind = kind_index_of(type, sub_type);
    const object_kind& made_kind = object_kind_list[kind];
    object_entry o{};
    fill_object_from_kind(&o, kind);

    if (const int weapon_skill = forge_weapon_skill(o); weapon_skill >= 0) {
        const int k = skill_blend(weapon_skill, 10, 160);
        // Poor skill with the weapon can only lower the limit. The floor of 1 matters because the
        // failure chance divides by it.
        if (k < limit) {
            message_show("Your lack of skill in using this object makes it more difficult to forge...");
            limit = std::max(k, 1);
        }
    }

    const int32_t b0 = prepare_forged_artifact(FORGE_DESIGN_SLOT, type, sub_type);
    // r stands for the difficulty: a quarter of the kind's level, but at least a tenth of the
    // limit. It both shrinks the budget and raises the failure chance.
    const int r = std::max(divide_random_round(made_kind.level, 4), limit / 10);
    const int32_t b = forge_budget(b0, limit, r);
    forge_budget_start = b;
    int32_t design_budget = random_normal(b, b / 10);
    // The total keeps the budget as drawn, while design_budget may shrink on the essence screens.
    // Their difference is what the essences took.
    const int32_t total = design_budget;

    // Declining the question goes on to a plain forge; leaving the screens with Escape gives up
    // the forge with the component still unspent.
    if (holds_any_essence() && skill_blend(SKILL_MAGICAL_INFUSION, 0, 100) > 9 &&
        prompt_yes_no("Would you like to use essences to directly alter your forged item?") &&
        !edit_forged_object(FORGE_DESIGN_SLOT, &design_budget))
        return false;

    // The point of no return: the component is gone, so each return from here on is true.
    use_up_item(component_slot, 1);

    char name[80];
    plain_kind_name(name, sizeof name, kind);
    const int infusion = skill_blend(SKILL_MAGICAL_INFUSION, 6, 20) * skill_blend(SKILL_MAGICAL_INFUSION, 6, 30);
    // With a limit of 50 and r at 10 the base chance is 1500 / 50 = 30 percent. Budget taken by
    // essences adds to it, less so for a crafter with more infusion skill.
    const int failure = divide_random_round(150 * r, limit) + (total - design_budget) / infusion;
    bool corrupted = false;
    if (random_below(100) < failure) {
        // The same chance is rolled twice: at 30 percent, 9 forges in 100 explode and 21 are
        // corrupted.
        if (random_below(100) < failure) {
            forge_explosion(name, total);
            return true;
        }
        message_printf("You do something wrong; your %s was corrupted!", static_cast<const char*>(name));
        corrupted = true;
    }

    design_forged_artifact(FORGE_DESIGN_SLOT, design_budget, corrupted);
    const artifact_record& design = artifact_list[FORGE_DESIGN_SLOT];
    copy_forged_design(&o, FORGE_DESIGN_SLOT);
    // Set after the copy, which leaves the weight to the caller.
    o.weight = forged_weight(design.weight, component_sub_type);
    o.activation = 0;
    // Other designs keep their activation by luck, at one percent for each 100 of the total: 3000
    // gives 30 percent.
    if (corrupted || o.tval == tval.dragon_armor || total >= random_below(10000) + 1) o.activation = design.activation;

    if (made_kind.stack_dice_count > 1 || made_kind.stack_dice_sides > 1)
        o.quantity = static_cast<uint8_t>(
            std::clamp(roll_dice(made_kind.stack_dice_count, made_kind.stack_dice_sides), 1, ARTIFACT_MAX_QUANTITY));
    // The worth is shared among the pieces, so a total of 3000 on a kind costing 30 gives 101 each
    // for a stack of 30. Hence the quantity must be rolled first.
    const int64_t value = (int64_t{total} + made_kind.cost) / std::max<int>(o.quantity, 1);
    o.base_value = corrupted ? 0 : static_cast<int32_t>(std::clamp<int64_t>(value, 1, INT32_MAX));

    // Must follow the copy of the design, since its resistances decide which flags are added.
    add_forged_ignore_flags(&o);
    if (component_sub_type >= 0 && component_sub_type <= LAST_COMPONENT_SUB_TYPE)
        o.ego_idx = static_cast<uint8_t>(FIRST_FORGED_EGO + component_sub_type);

    // Marked as known before it is handed over, so the player receives it already identified.
    set_kind_recognised(&o);
    set_object_fully_known(&o);
    hand_object_to_player(&o);
    examine_object(&o, false);
    return true;
}
