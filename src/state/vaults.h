#pragma once
// Templates of interesting rooms and vaults, read from the "vault" data file.

#include <cstdint>

// One template; 16 bytes in the cache.
struct vault_plan {
    uint16_t name = 0;       // offset in vault_names
    uint32_t map = 0;        // offset in vault_texts: the rows, one after another
    uint8_t room_type = 0;   // 7 interesting room, 8 lesser vault, 9 greater vault
    uint8_t rating = 0;      // added to the level rating
    uint8_t height = 0;      // rows of the map
    uint8_t width = 0;       // columns of the map
    uint8_t min_depth = 0;
    uint8_t max_depth = 0;   // a 0 in the file is stored as 128
};

constexpr uint16_t VAULT_RECORD_SIZE = 16;
constexpr uint8_t VAULT_OPEN_MAX_DEPTH = 128;

// The loaded templates: size_limits.vaults records with their buffers.
extern vault_plan* vault_list;
extern char* vault_names;
extern char* vault_texts;
