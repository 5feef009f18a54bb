#pragma once
// Flavors of unrecognised kinds and scroll titles, the kinds evident on
// sight, and the default looks.

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int SCROLL_TITLE_COUNT = 54;
constexpr int SCROLL_TITLE_LENGTH = 19;  // characters at most
extern std::array<std::array<char, SCROLL_TITLE_LENGTH + 1>, SCROLL_TITLE_COUNT> scroll_titles;

// Gives every flavored kind its flavor and every scroll its title from
// flavor_seed, then marks the unflavored kinds aware. Once per game, after
// the character is loaded or created.
void assign_all_flavors();
// Shares the free flavors of one type out among its kinds that have none.
void assign_flavors_for_tval(int type);
// Appends one title word (and a space) within size.
void make_scroll_title(char* buffer, size_t size);
// Adds EASY_KNOW to the kinds whose properties come with the kind. Start-up
// calls it right after the object file is loaded.
void mark_self_evident_kinds();
// Every look back to its default (the torch-only bit of features cleared),
// then "tiles.prf".
void restore_default_visuals();

// Forgets the copy of the flavor records as loaded (start-up cleanup).
void forget_loaded_flavors();
