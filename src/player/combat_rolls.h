#pragma once
// The shared arithmetic of the player's attacks: the hit roll, terrain
// cover, evasion and blunt/edged resistance, critical hits, deadliness and
// multipliers, slays and brands.

#include <cstddef>
#include <cstdint>

struct object_entry;
struct dungeon_monster;

// What kind of attack is being resolved.
struct attack_mode_values {
    int melee = 1;
    int fired = 2;
    int thrown = 3;
    int trap = 4;  // only for resolve_blow_resistance
};
inline constexpr attack_mode_values attack_mode{};

// Bits of roll_attack_damage's damage_bonus_bits.
constexpr int DAMAGE_BONUS_10 = 0x1;
constexpr int DAMAGE_BONUS_20 = 0x2;

// Size of the out text of missile_critical and roll_attack_damage.
constexpr size_t ATTACK_TEXT_SIZE = 80;

// True on a hit; visibility 0 not perceived, 1 sensed, 2 fully visible.
bool roll_to_hit(int skill, int armour, int visibility);
// Added to the race's armour for a target standing on the feature.
int terrain_cover_modifier(int race, int feature);
// True when the attack does no harm (evaded or resisted); prints its own messages.
bool resolve_blow_resistance(const object_entry* object, dungeon_monster* m, int mode);
// value × (100 ± the deadliness table entry of the bonus); the factor 100 is kept.
void scale_by_bonus_percent(int32_t* value, int bonus);
// From high (no Burglary) down to low (full Burglary).
int scale_by_skill_root(int low, int high);
// The best of the realm lores against the race (0 none).
int realm_lore_bonus(int race);
// Extra dice of a missile (0 or 2..5); text is filled for levels 0 and 2.
int missile_critical(int power, bool thrown_by_hand, bool target_perceived, const char* monster_name,
                     const object_entry* object, dungeon_monster* m, char* text, size_t text_size);
// Damage of one landed attack, never negative; text gets missile criticals' words.
int roll_attack_damage(int mode, const object_entry* object, dungeon_monster* m, const char* monster_name,
                       int deadliness, int power, char* text, size_t text_size, int damage_bonus_bits);
// Adds the best slay or brand value to *damage (object null or empty: bare hands).
void apply_slay_brand_bonus(int32_t* damage, const object_entry* object, dungeon_monster* m, bool by_trap);
// ORs every flag of the source into the target's own flag words.
void merge_object_flags(object_entry* target, const object_entry* source);

// The senses working on a use (notice_object_on_use); start-up points it at
// the real routine; unset, nothing is sensed.
extern void (*notice_object_on_use_hook)(object_entry* o, int slot, int mode);
