/*
 * Writes the kill count and the quest history as text, either into a stream the caller supplies or
 * through a temporary file shown in the viewer. Text passes through the shared text_output_hook,
 * which file_sink points at the target stream while a report is written. A writer therefore
 * creates its file_sink before its first sink call, and the viewing functions close the temporary
 * file before the viewer opens it. Races, remembered kills and quest memories are read from the
 * shared tables.
 */
#include "game/kill_count.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/files.h"
#include "core/format.h"
#include "ui/help_viewer.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "ui/text_output.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "game/knowledge_menu.h"
#include "state/options.h"
#include "game/play_stand_ins.h"
#include "game/symbol_command.h"
#include "monsters/monster_damage.h"
#include "state/monster_list.h"
#include "player/forecast.h"
#include "state/player_record.h"
#include "player/titles.h"
#include "world/grids.h"

namespace {

constexpr uint8_t COLOR_WHITE = 1;
constexpr uint8_t COLOR_RED = 4;
constexpr uint8_t COLOR_LIGHT_GREEN = 13;
constexpr uint8_t COLOR_LIGHT_BLUE = 14;
constexpr int REPORT_INDENT = 3;
constexpr uint32_t RACE_UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t RACE_GHOST = monster_flag(monster_behaviour_flag_names, "PLAYER_GHOST");

// The text sink pointed into a file with the reports' margins for as long
// as it lives.
class file_sink {
public:
    // The old hook is saved before it is replaced. Until this object dies, text goes to the file
    // with these margins; the caller still owns the stream and must keep it open that long.
    file_sink(FILE* file, int wrap_column) : saved_hook_(text_output_hook) {
        text_output_hook = wrap_text_into_file;
        text_margins.file = file;
        text_margins.file_column = 0;
        text_margins.indent = REPORT_INDENT;
        text_margins.wrap_column = wrap_column;
    }
    // Runs on early returns too. The hook gets its former value back but the margins are reset to
    // zero, so one sink must not be opened inside another.
    ~file_sink() {
        text_margins.indent = 0;
        text_margins.wrap_column = 0;
        text_margins.file = nullptr;
        text_margins.file_column = 0;
        text_output_hook = saved_hook_;
    }
    file_sink(const file_sink&) = delete;
    file_sink& operator=(const file_sink&) = delete;

private:
    text_output_fn saved_hook_;
};

template <typename... A>
void sink(uint8_t colour, const char* fmt, const A&... a) {
    char text[1024];
    format_bounded(text, sizeof text, fmt, a...);
    text_sink_colored(colour, text);
}

// Race 0 and a zero name offset both mean no race. race_name and is_unique index the table without
// a check, so race numbers from a savefile must pass here first.
bool named_race(int race) {
    return monster_kind_list && race > 0 && race < size_limits.monster_races && monster_kind_list[race].name != 0;
}
const char* race_name(int race) { return monster_kind_names + monster_kind_list[race].name; }
int kills_of(int race) { return monster_memory_list ? monster_memory_list[race].kills : 0; }
bool is_unique(int race) { return monster_kind_list[race].gen_flags & RACE_UNIQUE; }

// A temporary file shown in the viewer and deleted, whatever happens.
class temporary_report {
public:
    temporary_report() { file_ = file_open_temporary(path_, sizeof path_); }
    ~temporary_report() { discard(); }
    temporary_report(const temporary_report&) = delete;
    temporary_report& operator=(const temporary_report&) = delete;
    FILE* file() const { return file_; }
    const char* path() const { return path_; }
    // Clearing file_ makes a second close do nothing, so the destructor can follow an explicit
    // close. The path is kept for the viewer.
    void close() {
        if (file_) file_close_stream(file_);
        file_ = nullptr;
    }
    // The stream is closed before its file is deleted, and the emptied path stops a later discard,
    // such as the destructor's, from deleting again.
    void discard() {
        close();
        if (path_[0]) file_delete(path_);
        path_[0] = '\0';
    }

private:
    FILE* file_ = nullptr;
    char path_[1024] = "";
};

}  // namespace

// Returns false with nothing written when a table is missing or no race other than a player ghost
// has a remembered kill; otherwise the stream gets the report and stays open. The first two rows
// of groups are skipped, and the table must end with a row whose symbols are null.
bool write_kill_count(FILE* file, const monster_group_row* groups) {
    if (!file || !monster_kind_list || !monster_memory_list) return false;
    std::vector<int16_t> races;
    for (int r = 1; r < size_limits.monster_races; r++) {
        if (!named_race(r) || kills_of(r) <= 0 || (monster_kind_list[r].behaviour_flags & RACE_GHOST)) continue;
        races.push_back(static_cast<int16_t>(r));
    }
    if (races.empty()) return false;

    file_sink into(file, 77);
    int sort_mode = 2;
    sort_compare_hook = compare_monster_list_entries;
    sort_swap_hook = swap_monster_list_entries;
    sort_with_hooks(races.data(), &sort_mode, static_cast<int>(races.size()));

    const long total = std::max<long>(player->total_kills, 0);
    if (total == 0) sink(COLOR_WHITE, "You have defeated no enemies yet.\n");
    else if (total == 1) sink(COLOR_WHITE, "You have defeated one enemy.\n");
    else sink(COLOR_WHITE, "You have defeated %ld enemies.\n", total);

    // Adds up the kills listed by name: one for a dead unique, the remembered count for another
    // race. The closing line compares this sum with total.
    long accounted = 0;
    // A unique counts as dead when its population_limit is 0; one with remembered kills and
    // another limit is not listed.
    auto dead_unique = [](int r) { return is_unique(r) && monster_kind_list[r].population_limit == 0; };
    if (std::any_of(races.begin(), races.end(), dead_unique)) {
        sink(COLOR_LIGHT_BLUE, "\n\n%s\n\n", "------------------ Uniques ------------------");
        for (const int r : races) {
            if (!dead_unique(r)) continue;
            sink(COLOR_WHITE, "%c     %s\n", static_cast<char>(monster_kind_list[r].char_), race_name(r));
            accounted++;
        }
    }

    if (std::any_of(races.begin(), races.end(), [](int r) { return !is_unique(r); })) {
        sink(COLOR_LIGHT_BLUE, "\n\n%s\n", "---------------- Non-Uniques ----------------");
        for (const monster_group_row* g = groups + 2; g->symbols; g++) {
            // Groups are matched by default_char while the printed symbol is char_, so a changed
            // display symbol does not move a race to another group. The '\0' test is needed
            // because strchr also finds a string's terminator and would match each group.
            auto member = [g](int r) {
                const char c = static_cast<char>(monster_kind_list[r].default_char);
                return !is_unique(r) && c != '\0' && std::strchr(g->symbols, c) != nullptr;
            };
            if (std::none_of(races.begin(), races.end(), member)) continue;
            char group_name[80];
            copy_bounded(group_name, g->name, sizeof group_name);
            group_name[0] = static_cast<char>(char_to_upper(static_cast<uint8_t>(group_name[0])));
            sink(COLOR_LIGHT_BLUE, "\n%s:\n", static_cast<const char*>(group_name));
            for (const int r : races) {
                if (!member(r)) continue;
                const char look = static_cast<char>(monster_kind_list[r].char_);
                const int k = kills_of(r);
                if (k == 1) {
                    sink(COLOR_WHITE, std::strstr(race_name(r), "coins") ? "%c     1 pile of %s\n" : "%c     1 %s\n",
                         look, race_name(r));
                } else {
                    char plural[160];
                    copy_bounded(plural, race_name(r), sizeof plural);
                    pluralize_race_name(plural, sizeof plural);
                    sink(COLOR_WHITE, "%c     %d %s\n", look, k, static_cast<const char*>(plural));
                }
                accounted += k;
            }
        }
    }

    sink(COLOR_LIGHT_BLUE, "\n\n%s\n\n", "-------------------------------------------");
    if (total > 0) {
        sink(COLOR_WHITE, "   %ld creature%s killed", total, total == 1 ? "" : "s");
        // Remembered kills may exceed the total in a savefile: then there is no remainder.
        if (total > accounted) {
            // With 50 kills in total and 47 accounted for, the line continues with "of which 3
            // were of unknown race (unseen kills)".
            const long unseen = total - accounted;
            sink(COLOR_WHITE, ", of which %ld %s of unknown race (unseen kills)", unseen, unseen == 1 ? "was" : "were");
        }
        sink(COLOR_WHITE, ".\n");
    }
    return true;
}

void show_kill_count() {
    temporary_report report;
    if (!report.file()) {
        message_show("Could not open a temporary file to show the kill count.");
        return;
    }
    if (!write_kill_count(report.file(), monster_group_table.data())) {
        report.discard();
        message_show("You have defeated no foes.");
        settle_message_line();
        return;
    }
    // Closing flushes the buffered text, so the viewer finds the whole report. The file is deleted
    // when report goes out of scope, after the viewer returns.
    report.close();
    // The display_change after the viewer undoes this save and push; a return added between the
    // two would leave them in place.
    display_change(DISPLAY_SAVE | DISPLAY_PUSH_OFFSETS | DISPLAY_CENTER_COLUMNS |
                       (more_tall_display ? DISPLAY_ROWS_50 : DISPLAY_ROWS_25),
                   80, 0);
    view_text_file(report.path(), "Kill Count", 0, HELP_MODE_PLAIN);
    display_change(DISPLAY_POP_OFFSETS | DISPLAY_RESTORE, 0, 0);
}

void write_quest_history(FILE* file, bool for_viewer) {
    if (!file) return;
    const player_record& p = *player;
    file_sink into(file, for_viewer ? 77 : 70);
    // Lines are centred in the wrap column less REPORT_INDENT: 77 - 3 = 74 for the viewer, 70 - 3
    // = 67 for a file.
    const int width = for_viewer ? 74 : 67;
    auto centred = [width](uint8_t colour, const char* text) {
        char line[160];
        center_in_buffer(line, sizeof line, text, width);
        sink(colour, "%s\n\n", static_cast<const char*>(line));
    };

    if (p.winner) {
        centred(COLOR_LIGHT_BLUE, "You have slain Morgoth, Lord of Darkness!");
    } else if (named_race(RACE_SECOND_FOE) && monster_kind_list[RACE_SECOND_FOE].population_limit == 0) {
        centred(COLOR_LIGHT_BLUE, "You have slain Sauron, the Sorcerer; only Morgoth now remains!");
    }

    char task[256];
    if (p.current_quest && quest_task_text(p.current_quest, 4, task, sizeof task))
        sink(COLOR_LIGHT_BLUE, "%s\n\n", static_cast<const char*>(task));

    if (for_viewer) {
        uint8_t colour = COLOR_WHITE;
        const char* fame = "";
        fame_description(&colour, &fame);
        char line[80];
        format_bounded(line, sizeof line, "Fame:  %s", fame);
        centred(colour, line);
    }

    int listed = 0;
    for (const quest_memory& m : p.quest_memories) {
        // A savefile may name a race the data no longer has.
        if (m.kind == 0 || !named_race(m.race)) continue;
        if (listed++ == 0 && for_viewer) sink(COLOR_WHITE, "Previous Quests:\n");
        const char* result = m.completed ? "Defeated" : "Failed to defeat";
        const uint8_t colour = !m.completed ? COLOR_RED : m.quest == p.current_quest ? COLOR_LIGHT_GREEN : COLOR_WHITE;
        char name[160];
        copy_bounded(name, race_name(m.race), sizeof name);
        char foe[200];
        // A count above 1 gives a number and a plural, a unique its bare name, and another single
        // foe "a" or "an" by its first letter.
        if (m.count > 1) {
            pluralize_race_name(name, sizeof name);
            format_bounded(foe, sizeof foe, "%d %s", static_cast<int>(m.count), static_cast<const char*>(name));
        } else if (is_unique(m.race)) {
            copy_bounded(foe, name, sizeof foe);
        } else {
            const bool vowel = char_has_class(static_cast<uint8_t>(name[0]), CHAR_VOWEL);
            format_bounded(foe, sizeof foe, vowel ? "an %s" : "a %s", static_cast<const char*>(name));
        }
        char place[64];
        // Level 10 reads "on level 10", "at 150 meters" or "at 500 feet"; use_metric matters only
        // when depth_in_feet is on.
        if (!option_on(option_id::depth_in_feet)) format_bounded(place, sizeof place, "on level %d", int{m.quest});
        else if (option_on(option_id::use_metric)) format_bounded(place, sizeof place, "at %d meters", m.quest * 15);
        else format_bounded(place, sizeof place, "at %d feet", m.quest * 50);
        sink(colour, "%s %s %s\n", result, static_cast<const char*>(foe), static_cast<const char*>(place));
    }
    if (listed == 0) sink(COLOR_WHITE, "You have finished no quests yet.\n");
}

// A stream passed in is left open for the caller to close. Null selects the viewer, whose version
// adds the fame line and the heading above earlier quests.
void write_quest_list(FILE* file) {
    if (file) {
        write_quest_history(file, false);
        return;
    }
    temporary_report report;
    if (!report.file()) {
        message_show("Could not open a temporary file to show your quests.");
        return;
    }
    write_quest_history(report.file(), true);
    report.close();
    view_text_file(report.path(), "Current and Completed Quests", 0, HELP_MODE_PLAIN);
}
