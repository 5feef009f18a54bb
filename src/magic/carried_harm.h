#pragma once
// Harm to what the player carries: elements destroying pack objects, a
// guardian object taking an attack in the player's place, curses falling on
// worn equipment, and lifting them again.

struct object_entry;

// Pack slots 0..22 only: chance out of 1000 per item, strength against the
// sturdier types. The number of items destroyed.
int damage_carried_objects(bool (*test)(const object_entry&), int chance, int strength);

// Attack kinds of guardian_item_absorbs (1..7).
constexpr int GUARDIAN_KIND_ACID = 1;
constexpr int GUARDIAN_KIND_ELEC = 2;
constexpr int GUARDIAN_KIND_FIRE = 3;
constexpr int GUARDIAN_KIND_COLD = 4;
constexpr int GUARDIAN_KIND_DISENCHANT = 5;
constexpr int GUARDIAN_KIND_CHARGE_DRAIN = 6;
constexpr int GUARDIAN_KIND_CURSE = 7;
// Damage a single hit takes off a guardian at most.
constexpr int GUARDIAN_HIT_CAP = 50;
// True when a carried guardian took the attack.
bool guardian_item_absorbs(int kind, int damage);

// True when a worn object was blasted.
bool curse_worn_armour();
bool curse_wielded_weapon();
void curse_equipment(int power);

void uncurse_object(object_entry* o);
// The number of worn objects freed (permanent curses never).
int uncurse_equipment(bool heavy_too);
int lift_light_curses();
int lift_all_curses();
