#pragma once
// stand-in: lifting curses and learning about an object come with the magic
// on objects; none is lifted, nothing is learnt, and a prompt counts as
// cancelled.

struct object_entry;

inline int lift_light_curses() { return 0; }
inline int lift_all_curses() { return 0; }
inline void uncurse_object(object_entry*) {}
inline bool learn_about_object(bool) { return false; }
