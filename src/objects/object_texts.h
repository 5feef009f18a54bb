#pragma once
// The words of the pval flags and the one way lists are joined in the texts
// about objects and the character (information screen, self-knowledge, dump).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "state/object_record.h"

constexpr int PVAL_FLAG_COUNT = 32;

// Bits 6, 7, 19 and 23..31 name no property; their entries are placeholders.
inline constexpr std::array<const char*, PVAL_FLAG_COUNT> pval_flag_long_names = {
    "strength", "intelligence", "wisdom",   "dexterity",    "constitution", "charisma",
    "XXX6",     "XXX7",         "stealth",  "awareness",    "infravision",  "tunneling",
    "speed",    "invisibility", "disarming", "device skill", "saving throw", "mana",
    "light radius", "XX19",     "melee blows", "shooting speed", "missile weapon power", "XX23",
    "XX24",     "XX25",         "XX26",     "XX27",         "XX28",         "XX29",
    "XX30",     "XX31",
};

struct pval_adjective_pair {
    const char* positive;
    const char* negative;
};
inline constexpr std::array<pval_adjective_pair, PVAL_FLAG_COUNT> pval_flag_adjectives = {{
    {"strong", "weak"},
    {"intelligent", "unintelligent"},
    {"wise", "naive"},
    {"dexterous", "clumsy"},
    {"resilient", "fragile"},
    {"charismatic", "uncharismatic"},
    {"XXX6", "XXX6"},
    {"XXX7", "XXX7"},
    {"stealthy", "easy to spot"},
    {"perceptive", "unperceptive"},
    {"infrared-aware", "infrared-blind"},
    {"good at tunneling", "poor at tunneling"},
    {"fast", "slow"},
    {"invisible", "hard to make invisible"},
    {"skilled at disarming", "unskilled at disarming"},
    {"skilled with magical devices", "unskilled with magical devices"},
    {"resistant to magical effects", "susceptible to magical effects"},
    {"capable of gathering mana", "poor at gathering mana"},
    {"shining with light", "darkened"},
    {"XX19", "XX19"},
    {"rapid in melee", "slow in melee"},
    {"quick-firing", "slow with missile weapons"},
    {"deadly in missile combat", "weak in missile combat"},
    {"XX23", "XX23"},
    {"XX24", "XX24"},
    {"XX25", "XX25"},
    {"XX26", "XX26"},
    {"XX27", "XX27"},
    {"XX28", "XX28"},
    {"XX29", "XX29"},
    {"XX30", "XX30"},
    {"XX31", "XX31"},
}};

inline constexpr std::array<const char*, PVAL_FLAG_COUNT> pval_flag_short_names = {
    "STR",  "INT",  "WIS",   "DEX",    "CON",       "CHR",          "XXX6",        "XXX7",
    "Stealth", "Awareness", "Infravision", "Tunneling", "Speed", "Invisibility", "Disarm", "Device",
    "Save", "Mana", "Light", "XX19",   "Blows",     "Shots",        "Might",       "XX23",
    "XX24", "XX25", "XX26",  "XX27",   "XX28",      "XX29",         "XX30",        "XX31",
};

// The tables follow the flag bits of the data files.
static_assert(object_pval_flags.STEALTH == 1u << 8 && std::string_view(pval_flag_long_names[8]) == "stealth");
static_assert(object_pval_flags.LIGHT == 1u << 18 && std::string_view(pval_flag_short_names[18]) == "Light");
static_assert(object_pval_flags.BLOWS == 1u << 20 && std::string_view(pval_flag_adjectives[20].positive) == "rapid in melee");
static_assert(object_pval_flags.MIGHT == 1u << 22 && std::string_view(pval_flag_long_names[22]) == "missile weapon power");

// An object's modifiers as its texts tell them: each pval flag's value
// (disarming x10, device skill and saving throw x5, mana x15; light radius
// and the unnamed bits count 0); six equal non-zero stats apart; then the
// runs of equal non-zero values, largest first, in flag order within a run.
struct modifier_summary {
    struct run {
        int value = 0;
        int count = 0;
        std::array<uint8_t, PVAL_FLAG_COUNT> bits{};
    };
    int all_stats = 0;  // 0 unless the six stats share one non-zero value
    int run_count = 0;
    std::array<run, PVAL_FLAG_COUNT> runs{};
};
modifier_summary summarise_modifiers(const object_entry& o);

// The remarks on an object's make that the information text and the dump
// summary share. Thrown damage is told for the potion and the junk of
// sub-type 3, and for anything but armour, weapons, launchers and ammunition
// whose dice reach the character's power / 7 + 6.
bool thrown_damage_told(const object_entry& o);
// A staff or wand below its kind's state of repair.
bool device_damaged(const object_entry& o);
// A potion, bottle, scroll, parchment, missile, staff or wand of positive durability.
bool unusually_durable(const object_entry& o);

// A list whose items each bring their own leading blank: from the second
// item on a "," goes before an item when there are three or more, and the
// last word (" and", " or") before the last item when there are two or more.
// Three items read " a, b, and c"; two " a and b".
class joined_list {
public:
    static constexpr int MAX_ITEMS = 32;
    void add(const char* item) {
        if (count_ < MAX_ITEMS) items_[count_++] = item;
    }
    void add_if(bool yes, const char* item) {
        if (yes) add(item);
    }
    int count() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Appends the joined items to out, each after item_prefix (for items
    // stored without their blank).
    void append_to(std::string* out, const char* last_word = " and", const char* item_prefix = "") const;
    // Appends the items with the separator between them (the dump's ", ").
    void append_separated(std::string* out, const char* separator) const;

private:
    std::array<const char*, MAX_ITEMS> items_{};
    int count_ = 0;
};
