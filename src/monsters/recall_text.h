#pragma once
// What the recall's sentences share: writing pieces through the text sink,
// the pronouns of a race and joined lists.

#include <array>
#include <cstdint>

#include "core/format.h"
#include "ui/text_output.h"

constexpr uint8_t RECALL_PLAIN = 1;         // White
constexpr uint8_t RECALL_LIGHT_BLUE = 14;
constexpr uint8_t RECALL_LIGHT_RED = 12;
constexpr uint8_t RECALL_QUEST_COLOUR = 16;

inline void recall_text(const char* text, uint8_t colour = RECALL_PLAIN) { text_sink_colored(colour, text); }

// Names and numbers go in as arguments; the format is always our own.
template <typename... A>
void recall_printf(const char* fmt, const A&... a) {
    char text[256];
    format_bounded(text, sizeof text, fmt, a...);
    text_sink_colored(RECALL_PLAIN, text);
}

struct recall_pronouns {
    const char* subject;     // "she", "he", "it"
    const char* object;      // "her", "him", "it"
    const char* possessive;  // "her", "his", "its"
    int gender;              // 2 female, 1 male, 0 neither
};
// FEMALE first, then MALE, from the known gen flags.
recall_pronouns pronouns_for(uint32_t known_gen_flags);

// Phrases joined with ", " between items, " and " (or " or ") when there are
// exactly two, and ", and " (", or ") before the last of three or more.
struct recall_list {
    std::array<const char*, 48> items{};
    int count = 0;
    void add(const char* phrase) {
        if (phrase && count < static_cast<int>(items.size())) items[static_cast<size_t>(count++)] = phrase;
    }
    void write(bool with_or) const {
        for (int i = 0; i < count; i++) {
            if (i > 0) {
                if (count == 2) recall_text(with_or ? " or " : " and ");
                else recall_text(i == count - 1 ? (with_or ? ", or " : ", and ") : ", ");
            }
            recall_text(items[static_cast<size_t>(i)]);
        }
    }
};
