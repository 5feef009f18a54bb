#pragma once
// stand-in: the object magic of the magical effects' second half (curses,
// the senses, identifying, enchanting, branding and recharging) is not in
// yet; each does nothing and reports that nothing was chosen or done.

inline bool curse_worn_armour() { return false; }
inline bool curse_wielded_weapon() { return false; }
inline int lift_light_curses() { return 0; }
inline int lift_all_curses() { return 0; }
inline bool sense_magic_on_item() { return false; }
inline bool identify_item() { return false; }
inline bool reveal_all_item_properties() { return false; }
inline void identify_all_carried() {}
inline bool enchant_item_prompt(int, int, int, bool) { return false; }
inline bool recharge_item(int, bool) { return false; }
inline bool brand_missiles_prompt(int, int) { return false; }
