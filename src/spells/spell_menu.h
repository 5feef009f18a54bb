#pragma once
// The failure chance of a spell, a book's spell list, the spell menu, the
// browser and the browse command, and the book listing of the object
// sub-window. All of them work on the character's realm.

#include "state/object_record.h"

// 0..95; 100 without a realm.
int spell_fail_percent(int index);

// The book's title and spells from that row and column; nothing for a book
// of another realm or a sub-type above 9.
void list_book_spells(int book_tval, int book_sub_type, int row, int column);

// The menu of one book. True with the index chosen; false with *out -1 when
// the player cancelled, -2 when the book holds no spell the player may use.
bool choose_book_spell(int* out, const char* verb, int book_tval, int book_sub_type);

// The browsing screen of one book (also the stores' browse command).
void browse_book_spells(const object_entry* book);
// 'b': choose a book of the realm and browse it; no game time.
void browse_command();

// The object sub-window for a tracked kind: its name, and the spell list
// when it is a book of the character's realm.
void show_book_contents(int kind);
