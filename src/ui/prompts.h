#pragma once
// Editing a line of text and the standard questions: a text, a quantity,
// yes or no, one key and a pause until any key; item labels.

#include <cstdint>

// What prompt_for_quantity proposes; back to 1 after each accepted quantity.
extern int32_t quantity_default;

// Opens the context help for player->help_context; filled by the help viewer.
// Unset, '?' while editing does nothing.
extern void (*show_context_help_hook)();

// Edits buffer (length cells, terminator included) at the cursor. True when
// accepted with Enter; false on Escape, with the buffer emptied.
bool edit_line(char* buffer, int length, bool keypad_arrows);
bool prompt_for_text(const char* prompt, char* buffer, int length);
// 0 when cancelled. prompt may be null ("Quantity (0-%ld):").
int32_t prompt_for_quantity(const char* prompt, int32_t minimum, int32_t maximum);
bool prompt_yes_no(const char* question);
// False when the key is Escape.
bool prompt_for_key(const char* prompt, char* key);
void wait_for_any_key(int row);
// Position of label in its alphabet (67 labels ignoring case, else 93), -1 if absent.
int label_to_index(char label, bool ignore_case);
