#pragma once
// The menu in which a crafter picks the kind of object to make.

struct object_entry;

// Offers the kinds of the class *type (26 meaning every launcher type) that
// the crafter may make up to the level limit; with use_essences set, only
// kinds made from essences (or the essence potion), priced in essences. The
// noun names the class in the prompt. Returns the largest number that may be
// made in one go, with the chosen kind in *type and *sub_type; 0 when the
// player cancelled.
int choose_craft_kind(int* type, int* sub_type, bool use_essences, int level_limit, const char* noun);

// Whether the kind passes the menu's tests for that class.
bool craft_kind_offered(int kind, int type, bool use_essences, int level_limit);

// The batch limit of a kind (1 for all but scrolls and potions).
int craft_batch_limit(int kind);

// The essence potion: a potion holding one essence, made by alchemy.
constexpr int ESSENCE_POTION_TVAL = 75;
constexpr int ESSENCE_POTION_SVAL = 3;
bool is_essence_potion(const object_entry& o);
