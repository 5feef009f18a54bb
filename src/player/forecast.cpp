/*
 * Puts the weather into words and forms the plurals of race names. A forecast is the real weather
 * blurred by a random error, stored on the player record, printed, and followed by a status item
 * refresh. Plurals come from an ordered list of rules in which the first match wins.
 */
#include "player/forecast.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "ui/messages.h"
#include "core/random.h"
#include "state/player_record.h"
#include "player/side_panel.h"

namespace {

constexpr int WEATHER_STATUS_ITEM = 18;

// Values -7..7 by axis.
constexpr std::array<std::array<const char*, 15>, 3> weather_words = {{
    {"Saharan", "dry as dust", "bone-dry", "parched", "dry", "arid", "arid", "comfortable", "damp", "humid",
     "soggy", "wet", "drenched", "downpour", "flash flood"},
    {"paralyzed", "motionless", "dead", "still", "quiet", "calm", "calm", "gentle", "breezy", "gusty", "windy",
     "quite windy", "heavy winds", "half-gale", "hurricane"},
    {"Arctic", "frigid", "icy", "freezing", "cold", "cool", "cool", "pleasant", "warm", "warm", "very warm", "hot",
     "very hot", "scorching", "fiery"},
}};

// Endings are compared without case: "Olog" takes the "olog" rule.
bool ends_with(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    return true;
}

std::string plural_ending(const std::string& part) { return part + (ends_with(part, "s") ? "es" : "s"); }

std::string plural_of(const std::string& name) {
    // Whole-name forms come before the endings: only the part ahead of the bracket or " of " is
    // made plural, so "Lord of X" becomes "Lords of X".
    size_t at = name.find("Mimic (");
    if (at != std::string::npos) {
        const size_t cut = name.find(" (");
        return plural_ending(name.substr(0, cut)) + name.substr(cut);
    }
    at = name.find(" of ");
    if (at != std::string::npos) return plural_ending(name.substr(0, at)) + name.substr(at);
    if (name.find("coins") != std::string::npos || name.find("gems") != std::string::npos) return "piles of " + name;
    if (name.find("Manes") != std::string::npos) return name;
    auto cut = [&](size_t n, const char* add) { return name.substr(0, name.size() - n) + add; };
    if (ends_with(name, "u") || ends_with(name, "ua") || ends_with(name, "nee") || ends_with(name, "idhe"))
        return name;
    // Order matters here: "ey" must precede "y" so that "monkey" gives "monkeys", not "monkeies",
    // and "us" must precede the final "s" test, which would add "es".
    if (ends_with(name, "ey")) return name + "s";
    if (ends_with(name, "y")) return cut(1, "ies");
    if (ends_with(name, "ouse")) return cut(4, "ice");
    if (ends_with(name, "sus")) return cut(2, "i");
    if (ends_with(name, "us")) return cut(2, "i");
    if (ends_with(name, "man") && !ends_with(name, "human") && !ends_with(name, "shaman")) return cut(3, "men");
    if (ends_with(name, "uruk")) return name + "-hai";
    if (ends_with(name, "olog")) return name + "-hai";
    if (ends_with(name, "mumak")) return name + "il";
    if (ends_with(name, "ex")) return cut(2, "ices");
    if (ends_with(name, "f") && !ends_with(name, "ff")) return cut(1, "ves");
    if (ends_with(name, "ch") || ends_with(name, "sh") || ends_with(name, "nx") || ends_with(name, "s") ||
        ends_with(name, "o"))
        return name + "es";
    return name + "s";
}

}  // namespace

const char* weather_word(int axis, int value)
{
    if (axis < 0 || axis > 2) return "";
    // Value 0 lands on index 7, the middle word; the clamp lets a forecast pushed past 7 by its
    // error still find a word.
    return weather_words[axis][std::clamp(value, -7, 7) + 7];
}

void predict_weather(int accuracy)
{
    // Each failed roll widens the error by 1, up to 4: accuracy 100 gives none, 0 gives the full
    // 4, and 50 leaves it at 0 half the time.
    int error = 0;
    while (error < 4 && 1 + random_below(100) > accuracy) error++;
    // With error 2, random_below(5) - 2 shifts each axis by -2 to 2, drawn separately.
    for (int a = 0; a < WEATHER_AXES; a++)
        player->weather_forecast[a] =
            static_cast<int16_t>(player->weather[a] + random_below(2 * error + 1) - error);
    message_printf("The weather seems to be:");
    message_printf("humidity: %s.  wind: %s.  temperature: %s.", weather_word(0, player->weather_forecast[0]),
                   weather_word(1, player->weather_forecast[1]), weather_word(2, player->weather_forecast[2]));
    refresh_status_item(WEATHER_STATUS_ITEM, false);
}

void pluralize_race_name(char* name, size_t size)
{
    if (!name || size == 0) return;
    // The plural is built apart from name because it can outgrow the buffer; a size of 8 cuts
    // "vortices" to "vortice" to leave room for the terminator.
    const std::string out = plural_of(std::string(name, strnlen(name, size)));
    const size_t n = std::min(out.size(), size - 1);
    std::memcpy(name, out.data(), n);
    name[n] = '\0';
}
