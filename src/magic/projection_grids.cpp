// The grid, object and terrain stages of a projection.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "state/monster_data.h"
#include "state/object_data.h"
#include "state/terrain.h"
#include "magic/element_tests.h"
#include "magic/projection.h"
#include "magic/projection_hooks.h"
#include "magic/projection_kinds.h"
#include "magic/projection_stages.h"
#include "monsters/grid_swap.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/placement.h"
#include "monsters/visibility.h"
#include "objects/creation.h"
#include "objects/floor_drops.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "state/object_record.h"
#include "objects/piles.h"
#include "state/player_record.h"
#include "world/gen_support.h"
#include "world/grids.h"
#include "world/map_draw.h"
#include "world/trap_list.h"

namespace {

bool seen(int y, int x) { return cave_info[y][x] & cave_flags.in_view; }
bool remembered(int y, int x) { return cave_info[y][x] & cave_flags.remembered; }
void forget(int y, int x) { cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.remembered); }
// Only queues the work. During the grid stage, cast_projection carries it out once the last grid
// is done.
void update_view() { player->pending_update |= pending_update.view | pending_update.monsters; }
// The player counts as an occupant too, since the index is then -1.
bool occupied(int y, int x) { return cave_monster_index[y][x] != 0 || grid_pile_index[y][x] != 0; }
// Kept out of reach of the terrain changes below, which would otherwise overwrite the way down
// from the town.
bool is_town_stairs(int y, int x) { return player->dungeon_level == 0 && cave_feat[y][x] == feat.down_staircase; }
bool is_shop(int y, int x) { return grid_feature_flags(y, x) & TF_SHOP; }
void become_floor(int y, int x) { set_grid_feature(y, x, neighbor_floor_feat(y, x)); }

// Serves a loud and a quiet kind. The loud one needs rock or a door, reports what happens and
// yields treasure. The quiet one takes whatever is neither permanent nor floor, sparing town
// stairs and shops, yields nothing and returns false throughout.
bool stone_to_mud(int y, int x, int kind) {
    const uint32_t f = grid_feature_flags(y, x);
    const bool loud = kind == projection_kind.stone_to_mud;
    if (loud && !(f & (TF_ROCK | TF_DOOR_ANY))) return false;
    if (f & (TF_PERMANENT | TF_FLOOR)) return false;
    if (!loud && (is_town_stairs(y, x) || is_shop(y, x))) return false;
    const int feature = cave_feat[y][x];
    // Read before forget clears the bit, because some of the messages depend on it.
    const bool known = remembered(y, x);
    bool noticed = false;
    // Couples the message with the result: whatever is told is also noticed.
    auto say = [&](const char* text, bool when) {
        if (loud && when) {
            message_show(text);
            noticed = true;
        }
    };
    // A plain vein only gets its message here and is removed by the common ending at the bottom.
    // Veins with treasure finish in their own branch.
    if (feature == feat.magma || feature == feat.quartz) {
        say("The vein turns into mud.", known);
    } else if (feature >= feat.magma_hidden_treasure && feature <= feat.quartz_treasure) {
        say("The vein turns into mud.", known);
        say("You have found something!", known);
        forget(y, x);
        become_floor(y, x);
        if (loud) put_gold_at(y, x);
        update_view();
        return noticed;
    } else if (f & TF_DOOR_ANY) {
        // Doors, rubble and pillars are told of whatever the grid's memory.
        say("The door turns into mud!", true);
    } else if (feature == feat.rubble) {
        say("The rubble turns into mud.", true);
        // The trap goes for both kinds, but only the loud one uncovers an object. The quiet one
        // falls through to the common ending.
        if (cave_loose_rock(y, x)) {
            remove_trap_kind(y, x, TRAP_LOOSE_ROCK);
            if (loud) {
                // Sight decides the message alone; the object is placed either way.
                if (cave_info[y][x] & cave_flags.seen) say("There was something buried in the rubble!", true);
                forget(y, x);
                become_floor(y, x);
                put_random_object_at(y, x, false, false, false);
                update_view();
                return noticed;
            }
        }
    } else if (feature == feat.pillar || feature == feat.golden_pillar) {
        say("The pillar turns into mud.", true);
        if (feature == feat.golden_pillar && loud) {
            say("Gold glitters on the ground!", true);
            forget(y, x);
            become_floor(y, x);
            // Fixes the kind of coin for the piles below and must go back to 0 afterwards, or
            // later gold would be forced to the same kind.
            forced_coin_kind = 7;
            // One pile, plus one for every 14 levels: level 30 gives 3.
            for (int i = 0; i < player->dungeon_level / 14 + 1; i++) put_gold_at(y, x);
            forced_coin_kind = 0;
            update_view();
            return noticed;
        }
    } else if (f & TF_WALL) {
        say("The wall turns into mud.", known);
    }
    forget(y, x);
    become_floor(y, x);
    update_view();
    return noticed;
}

// Works on a door according to its state: open and closed doors become jammed, while locked and
// jammed ones may be unlocked, smashed or opened. The return value tells whether the player saw it
// happen.
bool affect_doors(int y, int x, int distance) {
    bool noticed = false;
    int feature = cave_feat[y][x];
    if (feature == feat.open_door) {
        // An occupied door stays open whether or not it is seen.
        if (occupied(y, x)) {
            if (seen(y, x) && distance <= 2) message_show("Something is in the way!");
            return false;
        }
        if (seen(y, x)) {
            message_show("The door slams shut!");
            noticed = true;
            update_view();
        }
        // Adds 1 to 4 to the first jammed feature, so the plain first one is not chosen.
        set_grid_feature(y, x, feat.jammed_door + 1 + random_below(4));
        return noticed;
    }
    if (feature == feat.secret_door) {
        // A secret door first becomes an ordinary one. Its feature is read again so that the tests
        // below treat the result within this same call.
        place_locked_door(y, x);
        feature = cave_feat[y][x];
    }
    if (feature == feat.closed_door) {
        if (seen(y, x)) {
            message_show("The door is jammed shut.");
            noticed = true;
        }
        set_grid_feature(y, x, feat.jammed_door + 1 + random_below(4));
        return noticed;
    }
    if (feature >= feat.locked_door && feature <= feat.last_jammed_door) {
        // The position within a group of eight serves as the strength of the door. Up to 3 the
        // next test cannot fail; at 7 it succeeds 3 times in 7. The max keeps the argument of
        // random_below above zero for strength 0.
        const int k = (feature - 32) % 8;
        if (random_below(std::max(1, k)) + 1 < 4) {
            forget(y, x);
            // Half of the affected locked doors are merely unlocked. The click is heard within 3
            // grids even out of sight, but counts as noticed only if the door is seen.
            if (feature < feat.jammed_door && random_below(2) == 0) {
                set_grid_feature(y, x, feat.closed_door);
                if (grid_distance(y, x, player->pos_y, player->pos_x) <= 3) {
                    message_show("You hear a click.");
                    noticed = seen(y, x);
                }
            } else if (random_below(std::max(1, k)) == 0) {
                // Reached with a chance of one in the strength of the door, and with certainty at
                // strength 0 or 1.
                if (seen(y, x)) {
                    message_show("The door is smashed off its hinges!");
                    noticed = true;
                }
                set_grid_feature(y, x, feat.broken_door);
            } else {
                if (seen(y, x)) {
                    message_show(feature < feat.jammed_door ? "The door swings open." : "The door crashes open!");
                    noticed = true;
                }
                set_grid_feature(y, x, feat.open_door);
            }
            update_view();
        }
    }
    return noticed;
}

}  // namespace

// Applies the immediate effects of a kind to one grid. Kinds that reshape the ground only mark the
// grid here, and projection_changes_terrain acts on it after objects, monsters and the player have
// been dealt with. Kinds without a grid stage return at once.
bool projection_hits_grid(int caster, int y, int x, int distance, int, int, int damage, int kind) {
    if (!grid_in_level(y, x) || !(projection_kind_stages(kind) & projection_stage.grids)) return false;
    const uint32_t f = grid_feature_flags(y, x);
    const int feature = cave_feat[y][x];
    bool noticed = false;
    switch (kind) {
        // These marking cases test what the ground is and how near it lies. The roll against
        // damage is left to the terrain stage.
        case 8: if ((f & TF_ROCK) && distance <= 4) mark_projection_grid(); break;
        case 10: case 13: case 14: if (distance <= 1) mark_projection_grid(); break;
        case 11: case 15: if (feature == feat.lava && distance <= 1) mark_projection_grid(); break;
        case 32: case 34: if (((f & TF_FLOOR) || feature == feat.lava) && distance <= 1) mark_projection_grid(); break;
        case 42: case 45:
            // Here the roll is made before marking, as the terrain stage summons without another
            // one. Damage must exceed 200; at 1200 the chance is 1000 in 4001, about one in four.
            if ((f & TF_PASSABLE) && player->dungeon_level > (kind == 42 ? 40 : 30) && (kind == 42 || caster <= 0) &&
                random_below(4001) + 200 < damage) {
                mark_projection_grid();
            }
            break;
        case 20: case 21: case 22:
            // The grid is lit whether or not it is in view; only the notice and the view update
            // depend on sight.
            cave_info[y][x] |= cave_flags.glowing;
            if (seen(y, x)) {
                noticed = player->counter_blind == 0;
                update_view();
                player->pending_update |= pending_update.forget_view;
            }
            break;
        case 23: case 24: case 25:
            // Clears the memory along with the light, so the darkened grid also vanishes from the
            // player's map.
            cave_info[y][x] &= static_cast<uint16_t>(~(cave_flags.glowing | cave_flags.remembered));
            if (seen(y, x)) {
                noticed = true;
                update_view();
                player->pending_update |= pending_update.forget_view;
            }
            break;
        case 100: case 109: noticed = stone_to_mud(y, x, kind); break;
        case 101: noticed = affect_doors(y, x, distance); break;
        case 102:
            if (f & TF_DOOR_ANY) {
                if (seen(y, x)) {
                    message_show("There is a bright flash of light!");
                    noticed = true;
                    // An open door hid nothing, so the view needs new work only when a closed one
                    // goes.
                    if (f & TF_DOOR_CLOSED) update_view();
                }
                forget(y, x);
                become_floor(y, x);
            }
            break;
        case 103:
            noticed = projection_disarm_grid_hook && projection_disarm_grid_hook(y, x, 95);
            // Secret and locked doors become plain closed ones. Jammed doors lie above this range
            // and stay as they are.
            if (feature == feat.secret_door || (feature >= feat.locked_door && feature < feat.jammed_door)) {
                set_grid_feature(y, x, feat.closed_door);
                if (seen(y, x)) {
                    message_show("Click!");
                    noticed = true;
                }
            }
            break;
        case 105:
            // A creature or an object on the grid prevents the door, so neither ends up inside it.
            if ((f & TF_FLOOR) && !occupied(y, x)) {
                set_grid_feature(y, x, feat.closed_door);
                noticed = remembered(y, x);
                update_view();
            }
            break;
        case 106:
            // A grid that already holds a trap, visible or not, gets no second one.
            if ((f & TF_PASSABLE) && !cave_visible_real_trap(y, x) && !cave_invisible_trap(y, x)) {
                set_random_trap(y, x, -1, player->dungeon_level);
            }
            break;
        case 107:
            if (feature == feat.closed_door) {
                if (seen(y, x)) {
                    message_show("Magical spikes slam into the door.");
                    noticed = true;
                }
                if (projection_jam_door_hook) projection_jam_door_hook(y, x);
            }
            break;
        case 110: case 111: case 112:
            // Permanent features and the town stairs survive. What does change counts as noticed
            // even out of view.
            if (!(f & TF_PERMANENT) && !is_town_stairs(y, x)) {
                set_grid_feature(y, x, kind == 110 ? feat.water : kind == 111 ? feat.trees : feat.lava);
                noticed = true;
                if (kind == 111 && seen(y, x)) update_view();
            }
            break;
        case 130:
            reveal_traps_at(y, x, 50, true, true);
            // The secret door is replaced by a real one, so that the light set next shows a door
            // and not a wall.
            if (feature == feat.secret_door) place_locked_door(y, x);
            cave_info[y][x] |= cave_flags.glowing;
            if (seen(y, x)) {
                update_view();
                noticed = true;
            }
            break;
        case 132:
            noticed = seen(y, x);
            // At most four glyphs may exist. Damage counts up to 250, where the chance is 200 in
            // 451; at 50 or below the roll cannot succeed.
            if (glyph_count < 4 && (f & TF_PASSABLE) && !cave_glyph(y, x) &&
                random_below(451) + 50 < std::min(damage, 250)) {
                place_glyph(y, x);
                if (cave_info[y][x] & cave_flags.seen) message_typed_sound(msg_tpother, 50, "A glyph of sanctuary materializes!");
            }
            break;
        default: break;
    }
    return noticed;
}

namespace {

constexpr uint32_t IGNORE_ACID = object_flag(object_flag2_names, "IGNORE_ACID");
constexpr uint32_t IGNORE_ELEC = object_flag(object_flag2_names, "IGNORE_ELEC");
constexpr uint32_t IGNORE_FIRE = object_flag(object_flag2_names, "IGNORE_FIRE");
constexpr uint32_t IGNORE_COLD = object_flag(object_flag2_names, "IGNORE_COLD");
constexpr uint32_t RES_CHAOS = object_flag(object_flag2_names, "RES_CHAOS");
constexpr uint32_t LIGHT_CURSE = object_flag(object_flag3_names, "LIGHT_CURSE");

// Objects deeper in a pile than this are not touched by the projection.
constexpr int PILE_COLLECT_MAX = 23;

// Endings for a message that starts with the object's name, hence the leading space.
struct destroy_note {
    const char* plural;
    const char* singular;
};
constexpr destroy_note MELT = {" melt!", " melts!"};
constexpr destroy_note DESTROYED = {" are destroyed!", " is destroyed!"};
constexpr destroy_note BURN = {" burn up!", " burns up!"};
constexpr destroy_note SHATTER = {" shatter!", " shatters!"};

// Gold can be a single object whose name is plural, and the verb has to agree with it. The kind
// index is checked before it is used in the table.
bool coin_plural(const object_entry& o) {
    if (o.tval != tval.gold || !object_kind_names || o.k_idx <= 0 || o.k_idx >= size_limits.object_kinds) return false;
    const char* n = object_kind_names + object_kind_list[o.k_idx].name;
    const size_t len = std::strlen(n);
    return len > 0 && n[len - 1] == 's';
}

}  // namespace

// Takes the objects of one grid in turn and destroys, alters, moves or identifies them by kind.
// The switch only decides on destruction; the messages and the removal follow in one place after
// it, while kinds with other effects finish inside their own case.
bool projection_hits_objects(int, int y, int x, int damage, int kind) {
    if (!grid_in_level(y, x) || !object_list || !(projection_kind_stages(kind) & projection_stage.objects)) return false;
    std::array<int16_t, PILE_COLLECT_MAX> pile{};
    int count = 0;
    // The pile is listed before anything happens, because removals and drops relink it while the
    // loop runs.
    for (object_entry* o = grid_pile_top(y, x); o && count < PILE_COLLECT_MAX; o = pile_next(o)) {
        pile[static_cast<size_t>(count++)] = static_cast<int16_t>(o - object_list);
    }
    bool noticed = false;
    const int r = damage;
    for (int i = 0; i < count; i++) {
        object_entry* o = &object_list[pile[static_cast<size_t>(i)]];
        // A nested effect may have taken it away meanwhile.
        if (o->k_idx == 0 || o->holder != 0 || o->grid_y != y || o->grid_x != x) continue;
        if (o->tval == 98) continue;
        uint32_t f1 = 0, f2 = 0, f3 = 0;
        all_object_flags(*o, &f1, &f2, &f3);
        // Settled before the object can be removed, since the messages need it.
        const bool plural = o->quantity > 1 || coin_plural(*o);
        const bool artifact = o->artifact_idx != 0;
        bool destroy = false, ignore = false;
        const destroy_note* note = nullptr;
        // Succeeds with a chance of r in n: damage 10 against 40 is one in four, and 40 or more is
        // certain. The first success wins. Protection is looked up only for that one, so an object
        // that withstands it is not rolled for again by a second test.
        auto test = [&](bool hates, int n, uint32_t block, const destroy_note& text) {
            if (destroy || !hates || random_below(n) >= r) return;
            destroy = true;
            note = &text;
            if (block && (f2 & block)) ignore = true;
        };
        switch (kind) {
            case 8: test(hates_acid(*o), 50, IGNORE_ACID, MELT); break;
            case 9: test(hates_elec(*o), 40, IGNORE_ELEC, DESTROYED); break;
            case 10: test(hates_fire(*o), 40, IGNORE_FIRE, BURN); break;
            case 11: test(hates_cold(*o), 40, IGNORE_COLD, SHATTER); break;
            case 13:
                test(hates_fire(*o), 40, IGNORE_FIRE, BURN);
                test(hates_elec(*o), 40, IGNORE_ELEC, DESTROYED);
                break;
            // No flag is passed, so nothing but being an artifact protects against these.
            case 15: case 27: case 28: case 31: test(hates_cold(*o), 40, 0, SHATTER); break;
            case 53:
                test(hates_fire(*o), 80, IGNORE_FIRE, BURN);
                test(hates_cold(*o), 80, IGNORE_COLD, SHATTER);
                break;
            case 54:
                // No roll here: a cursed object goes regardless of the damage.
                if (o->flags3 & LIGHT_CURSE) {
                    destroy = true;
                    note = &DESTROYED;
                }
                break;
            case 42:
                // Damage must exceed 20, and from 151 on the roll cannot fail. Half of the
                // affected objects are destroyed, and the rest are exchanged for something of the
                // same type. A resistant object is passed over without a message.
                if (!(f2 & RES_CHAOS) && random_below(131) + 20 < r) {
                    if (random_below(2) == 0) {
                        destroy = true;
                        note = &DESTROYED;
                    } else if (!artifact && o->tval != tval.gold) {
                        object_entry fresh{};
                        // Restricts creation to the old object's type. It has to be reset right
                        // after, or later objects would be restricted as well.
                        required_object_type = o->tval;
                        object_depth = player->dungeon_level;
                        const bool made = create_object_for_depth(&fresh, false, false, true) != 0;
                        required_object_type = 0;
                        // If nothing could be created, the old object simply stays.
                        if (made) {
                            if (o->noticed) {
                                char name[160];
                                format_object_name(name, sizeof name, o, 0, 0);
                                message_format_typed(msg_destroy, 0, "The %s%s", name, plural ? " change!" : " changes!");
                                noticed = true;
                            }
                            remove_object_by_index(static_cast<int>(o - object_list));
                            place_dropped_object(&fresh, 0, y, x, 0);
                            redraw_grid(y, x);
                        }
                        continue;
                    }
                }
                break;
            case 45:
                // Needs damage above 10. At 100 the chance is 200 in 400, and from 300 on it is
                // certain.
                if (r > 10 && random_below(400) < r + 100) {
                    if (o->tval == 70 && projection_trap_scroll_hook) noticed |= projection_trap_scroll_hook(o, y, x);
                    if ((o->tval == 55 || o->tval == 65 || o->tval == 66) && projection_trap_device_hook) {
                        noticed |= projection_trap_device_hook(o, y, x, integer_sqrt(10 * r));
                    }
                }
                continue;
            case 33:
                break;
            case 103:
                // A positive value is turned negative, which keeps its size. Zero and negative
                // values are passed over, so a second projection does not turn it back.
                if (o->tval == tval.chest && o->pval1 > 0) {
                    o->pval1 = static_cast<int16_t>(-o->pval1);
                    o->knowledge |= object_knowledge.known;
                    if (o->noticed) {
                        message_show("Click!");
                        noticed = true;
                    }
                }
                continue;
            case 108: {
                // Handles the top object alone and not on the player's own grid. Every way out of
                // this case returns, so one grid yields at most one object.
                if (i != 0 || (y == player->pos_y && x == player->pos_x)) return noticed;
                char name[160];
                if (o->tval == tval.gold) {
                    // Value and name are taken first, because the object is removed further down.
                    const int32_t value = o->pval1;
                    format_object_name(name, sizeof name, o, 0, 0);
                    player->gold += value;
                    if (o->sval == 1 || o->sval == 2 || o->sval == 7 || o->sval == 9 || o->sval == 10 || o->sval == 11)
                        message_format_flush("You have found %ld gold pieces worth of %s.", static_cast<long>(value), name);
                    else if (o->sval < 16)
                        message_format_flush("You have found %s worth %ld gold pieces.", name, static_cast<long>(value));
                    else
                        message_format_flush("You have found %s worth %ld gold pieces!", name, static_cast<long>(value));
                    player->pending_redraw |= pending_redraw.gold;
                    remove_object_by_index(static_cast<int>(o - object_list));
                    redraw_grid(y, x);
                    return true;
                }
                // The damage serves as the weight limit for the whole stack, multiplied in 64
                // bits. An exact match can still be moved: 10 objects of weight 10 need a damage
                // of 100.
                if (r < int64_t{o->weight} * o->quantity) {
                    format_object_name(name, sizeof name, o, 0, 0);
                    message_format_flush("The %s %s too heavy to move.", name, plural ? "are" : "is");
                    return true;
                }
                if (projection_hand_object_hook) {
                    // Taken off the floor first: handing it over may compact the list.
                    const object_entry taken = *o;
                    remove_object_by_index(static_cast<int>(o - object_list));
                    redraw_grid(y, x);
                    // If the object is not accepted, it goes back onto the floor where it lay.
                    if (!projection_hand_object_hook(&taken)) pile_object_at_grid(y, x, &taken);
                    noticed = true;
                }
                return noticed;
            }
            case 130:
                // Four objects in five are recognised. Full knowledge asks for more power: at
                // damage 59 the first roll succeeds 40 times in 60 and the second cannot, as it
                // needs at least 60.
                if (random_below(5) < 4) {
                    set_kind_recognised(o);
                    if (random_below(r + 1) + 20 <= r) o->knowledge |= object_knowledge.known;
                    if (random_below(r + 1) + 60 <= r) o->knowledge |= object_knowledge.fully_known;
                    noticed = true;
                }
                continue;
            default: break;
        }
        // Force that did not shatter it, and wind, blow it away.
        if (!destroy && (kind == 31 || kind == 33) && r >= o->weight) {
            int ny = y, nx = x;
            // The surplus force sets the range: damage 100 against weight 1 gives 99 / 33 + 1 = 4
            // grids. If the search ends on the same grid, the object stays.
            pick_nearby_visible_grid(&ny, &nx, y, x, (r - o->weight) / 33 + 1);
            if (ny != y || nx != x) {
                // Copied first, since the record in the list no longer holds the object once it is
                // removed.
                const object_entry moved = *o;
                remove_object_by_index(static_cast<int>(o - object_list));
                place_dropped_object(&moved, 2, ny, nx, 0);
                redraw_grid(y, x);
            }
            continue;
        }
        if (!destroy || !note) continue;
        char name[160];
        // Checked only after destruction was decided, so the message appears just for objects that
        // would have been lost.
        if (ignore || artifact) {
            if (o->noticed) {
                format_object_name(name, sizeof name, o, 0, 0);
                message_format_flush("The %s %s unaffected!", name, plural ? "are" : "is");
            }
            continue;
        }
        if (o->noticed) {
            format_object_name(name, sizeof name, o, 0, 0);
            message_format_typed(msg_destroy, 0, "The %s%s", name, plural ? note->plural : note->singular);
            noticed = true;
        }
        // The potion is off the floor before its burst begins. Otherwise the projection the burst
        // may start would find the same potion again. The hook works from the copy.
        const object_entry copy = *o;
        remove_object_by_index(static_cast<int>(o - object_list));
        if (copy.tval == tval.potion && potion_smash_hook) potion_smash_hook(0, y, x, &copy);
        redraw_grid(y, x);
    }
    return noticed;
}

namespace {

constexpr uint32_t BRTH_GRAV = monster_flag(monster_innate_spell_names, "BRTH_GRAV");
constexpr uint32_t BRTH_NEXUS = monster_flag(monster_innate_spell_names, "BRTH_NEXUS");
constexpr uint32_t BRTH_FORCE = monster_flag(monster_innate_spell_names, "BRTH_FORCE");
constexpr uint32_t RES_NEXUS_M = monster_flag(monster_kind_flag_names, "RES_NEXUS");
constexpr uint32_t RES_TPORT = monster_flag(monster_kind_flag_names, "RES_TPORT");

// Counts 0 to 8; grids beyond the level do not count as water.
int water_neighbours(int y, int x) {
    int n = 0;
    for (int k = 0; k < 8; k++) {
        const int ny = y + direction_offsets_ddd[static_cast<size_t>(k)].y;
        const int nx = x + direction_offsets_ddd[static_cast<size_t>(k)].x;
        if (grid_in_level(ny, nx) && cave_feat[ny][nx] == feat.water) n++;
    }
    return n;
}

// The race's own symbol, never the look a pref file gave it.
bool has_symbol(const monster_kind& r, const char* set) { return r.default_char && std::strchr(set, r.default_char); }

// A monster's distance after its race's resistances.
int monster_move_distance(const monster_kind& r, int kind, int damage) {
    // Reductions apply one after another in whole numbers, and 0 means the monster stays. For kind
    // 30, damage 100 gives 4 + 4 = 8; teleport resistance makes that 5, and a symbol of the first
    // group brings it down to 1.
    int d = 0;
    switch (kind) {
        case 30:
            d = divide_random_round(damage, 25) + 4;
            // Races that breathe the same force are not moved at all.
            if (r.innate_spells & BRTH_GRAV) return 0;
            if (r.innate_spells & BRTH_NEXUS) d /= 4;
            if (r.kind_flags & RES_NEXUS_M) d /= 2;
            if (r.kind_flags & RES_TPORT) d = 2 * d / 3;
            if (has_symbol(r, "DGP#X")) d /= 3;
            if (has_symbol(r, "OTdgv&")) d /= 2;
            return d;
        case 33:
            // The cap of 8 comes before the reductions, so a monster of the first group moves at
            // most 2 grids however strong the wind.
            d = std::min(8, divide_random_round(damage, 25) + 1);
            if (has_symbol(r, "DGP#")) d /= 3;
            if (has_symbol(r, "OTdgvq")) d /= 2;
            return d;
        case 34:
            d = std::min(8, divide_random_round(damage, 30));
            if (has_symbol(r, "DGP#")) d /= 3;
            if (has_symbol(r, "OTdgv")) d /= 2;
            return d;
        case 40:
            d = divide_random_round(damage, 10) + 4;
            if (r.innate_spells & BRTH_NEXUS) return 0;
            if (r.kind_flags & RES_NEXUS_M) d /= 4;
            if (r.kind_flags & RES_TPORT) d = 2 * d / 3;
            return d;
        case 93:
            // The damage itself is the distance. With both reductions 100 becomes 33 and then 16.
            d = damage;
            if (r.kind_flags & RES_TPORT) d /= 3;
            if ((r.innate_spells & BRTH_NEXUS) || (r.kind_flags & RES_NEXUS_M)) d /= 2;
            return d;
        default: return 0;
    }
}

// The race travels in a global that the one-race summons reads, so it has to be set before the
// call. The message needs an arrival as well as a seen grid.
void summon_one(int y, int x, int race, const char* text) {
    summon_kind_race = static_cast<int16_t>(race);
    const int arrived = summon_monsters(y, x, false, 100, summon_kind.one_race, 1);
    if (arrived > 0 && (cave_info[y][x] & cave_flags.seen)) message_show(text);
}

}  // namespace

// Works on one marked grid in two steps: first the ground may change, then whoever stands there
// may be moved. Both steps use the full damage at this distance.
bool projection_changes_terrain(int caster, int y, int x, int damage, int kind, uint32_t flags) {
    if (!grid_in_level(y, x)) return false;
    cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.temp_mark);
    // The player and the monster are taken into account only if the projection affects them. A
    // player who dodged is therefore not displaced either, since the dodge removed the flag.
    const bool player_here = (flags & projection_flags.affect_player) && cave_monster_index[y][x] == -1;
    const int index = cave_monster_index[y][x];
    dungeon_monster* m = ((flags & projection_flags.affect_monsters) && index > 0) ? monster_at_slot(index) : nullptr;
    bool noticed = player_here;
    const int r = damage;
    const int feature = cave_feat[y][x];
    const uint32_t f = grid_feature_flags(y, x);
    // Asks who is on the grid now, not whom the projection affects, because the text describes the
    // ground under the player.
    auto tell = [&](const char* text) {
        if (cave_monster_index[y][x] == -1) message_show(text);
    };
    // The memory goes first, so the player's map does not keep the old feature.
    auto change = [&](int to) {
        forget(y, x);
        set_grid_feature(y, x, to);
    };
    switch (kind) {
        case 8:
            // Needs damage above 200. At 301 the chance is 101 in 201, and from 401 on it is
            // certain. Each success is one step: granite to a vein, a vein to rubble, rubble to
            // floor.
            if (random_below(201) + 200 < r) {
                if (feature >= feat.granite && feature <= feat.granite + 3) {
                    change(random_below(2) ? feat.magma : feat.quartz);
                } else if (feature >= feat.magma && feature <= feat.quartz_treasure) {
                    if (feature >= feat.magma_treasure) put_gold_at(y, x);
                    change(feat.rubble);
                } else if (feature == feat.rubble) {
                    change(neighbor_floor_feat(y, x));
                    tell("The rubble you are standing on dissolves!");
                }
            }
            break;
        case 10: case 13: case 14:
            if ((f & TF_FLOOR) || feature == feat.rubble) {
                // Turning ground to lava takes more than 600; damage 1601 succeeds about one time
                // in three.
                if (random_below(3001) + 600 < r) {
                    change(feat.lava);
                    tell("The ground you are standing on turns to lava!");
                }
            } else if (feature == feat.water) {
                // Surrounding water makes a pool harder to boil away. A lone grid needs more than
                // 200 damage, one with water on all eight sides more than 1000.
                const int n = 2 + water_neighbours(y, x);
                if (random_below(200 * n + 1) + 100 * n < r) {
                    change(neighbor_floor_feat(y, x));
                    tell("The water you are in turns to steam!");
                }
            } else if (feature == feat.trees && random_below(301) + 100 < r) {
                change(neighbor_floor_feat(y, x));
                tell("The trees around you explode in fire!");
            }
            break;
        case 11: case 15:
            // Needs more than 300. One frozen grid in three becomes rubble, the others floor.
            if (feature == feat.lava && random_below(901) + 300 < r) {
                change(random_below(3) == 0 ? feat.rubble : neighbor_floor_feat(y, x));
                tell("The lava you are standing on freezes solid!");
            }
            break;
        case 32: case 34:
            // Water nearby helps the flood, 20 points for each wet neighbour. Damage 60 with four
            // of them counts as 140, which succeeds 40 times in 401; with two it counts as 100 and
            // fails.
            if (r >= 60 && (f & TF_FLOOR) && random_below(401) + 100 < r + 20 * water_neighbours(y, x)) {
                change(feat.water);
                tell("You are standing in a pool of water!");
            } else if (feature == feat.lava && random_below(501) + 200 < r) {
                change(random_below(3) == 0 ? feat.rubble : neighbor_floor_feat(y, x));
                tell("The lava you are standing becomes solid rock!");
            }
            break;
        // No roll here: the grid stage made it before marking the grid.
        case 42: summon_one(y, x, 426, "The floor is corrupted by chaos!"); break;
        case 45:
            summon_one(y, x, (player->dungeon_level > 55 && random_below(2) == 0) ? 539 : 352, "The raw magic coalesces!");
            break;
        default: break;
    }

    // Displacement.
    if (player_here) {
        // Used as a divisor below, so it must not be zero.
        const int weight = std::max<int>(1, player->weight);
        switch (kind) {
            case 30:
                // Either protection lowers the chance of being thrown to one in three; without
                // both it is certain.
                if ((!player->resist_flags[12] && !player->falls_softly) || random_below(3) == 0) {
                    message_show("Gravity warps around you.");
                    if (projection_random_teleport_hook) projection_random_teleport_hook(6, 0, 1);
                } else {
                    message_show("You barely hold your ground.");
                }
                break;
            case 31:
                // The push needs a monster as its origin, so other casters do not move the player
                // this way.
                if (caster > 0 && projection_thrust_away_hook) {
                    projection_thrust_away_hook(caster, y, x, divide_random_round(r, 15) + 1);
                }
                break;
            case 33: case 34: {
                // 20 r must fit in 32 bits.
                const int32_t push = std::clamp<int32_t>(r, 0, 100000000) * (kind == 33 ? 20 : 10);
                // The push is weighed against the player's weight: kind 33 with damage 100 and
                // weight 500 gives 2000 / 500 = 4 grids.
                int d = std::min(kind == 33 ? 8 : 6, divide_random_round(push, weight));
                // Rounds up, so 4 becomes 2 and a push of 1 stays 1.
                if (player->falls_softly) d = (d + 2) / 3;
                if (d >= 6) message_show("The wind grabs you, and whirls you around!");
                else if (d >= (kind == 33 ? 1 : 2)) message_show("The wind buffets you about.");
                if (d > 0 && projection_random_teleport_hook) projection_random_teleport_hook(d, 0, 1);
                break;
            }
            case 40:
                if (!player->resist_flags[12] && projection_nexus_scramble_hook) {
                    const dungeon_monster* c = caster > 0 ? monster_at_slot(caster) : nullptr;
                    // Without a monster as caster the hook receives -1 for both coordinates.
                    projection_nexus_scramble_hook(c ? c->y : -1, c ? c->x : -1, r);
                }
                break;
            case 92: {
                const dungeon_monster* c = caster > 0 ? monster_at_slot(caster) : nullptr;
                if (c && projection_teleport_to_hook) projection_teleport_to_hook(c->y, c->x, 0);
                break;
            }
            case 93:
                if (projection_random_teleport_hook) projection_random_teleport_hook(r, 0, 0);
                break;
            default: break;
        }
    }
    // The race is used as an index into the table, so it is checked before the reference is taken.
    if (m && m->race > 0 && m->race < size_limits.monster_races) {
        const monster_kind& race = monster_kind_list[m->race];
        // Sight and name are recorded before the move, after which the monster may be out of view.
        const bool was_seen = m->visibility > 0;
        char name[80];
        format_monster_name(name, sizeof name, *m, monster_name_mode.hallucination);
        if (kind == 92) {
            // Gathers the grids beside the player that this race can enter and picks one with
            // equal chances. If there is none, the monster stays where it is.
            std::array<grid_offset, 8> free{};
            int n = 0;
            for (int k = 0; k < 8; k++) {
                const int ny = player->pos_y + direction_offsets_ddd[static_cast<size_t>(k)].y;
                const int nx = player->pos_x + direction_offsets_ddd[static_cast<size_t>(k)].x;
                if (grid_in_interior(ny, nx) && monster_can_occupy(m->race, ny, nx, false, false)) {
                    free[static_cast<size_t>(n++)] = direction_offsets_ddd[static_cast<size_t>(k)];
                }
            }
            if (n > 0) {
                const grid_offset o = free[static_cast<size_t>(random_below(n))];
                const int ny = player->pos_y + o.y, nx = player->pos_x + o.x;
                // The move springs the traps of the new grid and redraws both.
                swap_grid_occupants(y, x, ny, nx);
                // The penalty applies only if the monster really stands on the new grid after the
                // move.
                if (cave_monster_index[ny][nx] == index) {
                    m->status |= monster_status.loses_turn;
                    player->monster_fetched = static_cast<int16_t>(index);
                }
            }
            noticed |= was_seen;
        } else if (kind == 31) {
            if (!(race.innate_spells & BRTH_FORCE) && projection_thrust_away_hook) {
                // The reductions act on the damage, not on the distance. With damage 90 the
                // distance is 90 / 15 + 1 = 7, and a monster of the first group gets 30 / 15 + 1 =
                // 3.
                int d = r;
                if (has_symbol(race, "DGP#")) d /= 3;
                if (has_symbol(race, "OTdgv")) d /= 2;
                projection_thrust_away_hook(caster, y, x, divide_random_round(d, 15) + 1);
            }
            noticed |= was_seen;
        } else {
            const int d = monster_move_distance(race, kind, r);
            if (d > 0 && projection_blink_monster_hook) {
                projection_blink_monster_hook(index, d, (kind == 30 || kind == 33 || kind == 34) ? 1 : 0);
                // Visibility must be brought up to date before it is compared with the earlier
                // state.
                refresh_monster_visibility(index, true);
                // Looked up again, as the slot may no longer hold the monster after the move.
                dungeon_monster* after = monster_at_slot(index);
                // Told only if the monster was seen, is now out of sight and has really left its
                // grid.
                if (was_seen && after && after->visibility == 0 && (after->y != y || after->x != x)) {
                    message_format_flush("%^s%s", name, " disappears!");
                }
                if (after && after->race == player->monster_race_tracked) player->pending_window |= pending_window.monster_recall;
            }
            noticed |= was_seen;
        }
    }
    return noticed;
}
