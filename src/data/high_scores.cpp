/*
 * Keeps the ranked score list on disk and shows, predicts, exports and extends it. Records pass
 * between fixed-width text fields and score_entry through one table of offsets, and damaged ones
 * are dropped while loading. The reading functions share score_file_handle, so open_score_file
 * must have succeeded first. Adding an entry takes a lock, loads the list, inserts, replaces the
 * file by a rename and reopens the handle. The screens work on a hall_list, which can splice an
 * unsaved entry into the stored records without touching the file.
 */
#include "data/high_scores.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/files.h"
#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "core/lib_paths.h"
#include "state/options.h"
#include "state/play_state.h"
#include "state/player_record.h"
#include "state/races.h"
#include "player/score.h"
#include "player/titles.h"

int new_score_rank = -1;
std::time_t game_end_time = 0;
bool (*score_fault_hook)(int step) = nullptr;

namespace {

constexpr uint8_t COLOR_WHITE = 1;
constexpr uint8_t COLOR_LIGHT_SLATE = 9;
constexpr uint8_t COLOR_LIGHT_GREEN = 13;
constexpr uint8_t COLOR_LIGHT_BLUE = 14;
constexpr int64_t FIELD_LARGEST = 999999999;

struct field_place {
    size_t offset;
    size_t size;
};

// Offsets and sizes of the fields in a record, in the order of score_entry.
constexpr field_place field_places[] = {
    {0, 8},   {8, 10},  {18, 10}, {28, 10}, {38, 10},  {48, 16},  {64, 8},   {72, 2},
    {74, 3},  {77, 2},  {79, 25}, {104, 80}, {188, 8}, {196, 4}, {200, 32},
};
constexpr size_t FIELD_COUNT = sizeof field_places / sizeof field_places[0];
static_assert(FIELD_COUNT == 15);
// The realm has two bytes and the title follows directly, so a two-character realm leaves no room
// for its own zero. The assertion below pins this adjacency, which score_entry_to_bytes relies on.
constexpr size_t REALM_FIELD = 9;
static_assert(field_places[REALM_FIELD].offset == 77 && field_places[REALM_FIELD + 1].offset == 79);
// The last field ends at 200 + 32 = 232; the three bytes left up to 235 belong to no field and are
// written as zeros.
static_assert(field_places[FIELD_COUNT - 1].offset + field_places[FIELD_COUNT - 1].size + 3 == SCORE_ENTRY_BYTES);

// Yields the field addresses in the same order as field_places, so one index serves both. The
// pointers lead into e and are valid only while it lives.
template <typename E>
auto field_pointers(E& e) {
    return std::array{e.version, e.points, e.gold, e.turns, e.date, e.name, e.user_id, e.sex, e.race,
                      e.realm, e.title, e.victories, e.depth, e.max_depth, e.death_cause};
}

// Leading blanks are accepted because numbers are stored right-aligned: "  42" passes, while an
// empty text, a lone "-" and "42 " with a trailing blank fail.
bool is_number(const char* s) {
    while (*s == ' ') s++;
    if (*s == '-') s++;
    if (!*s) return false;
    for (; *s; s++) {
        if (*s < '0' || *s > '9') return false;
    }
    return true;
}

// Nine digits is the widest number that "%9ld" prints without growing, so each clamped value has
// the same width and compare_places can order the texts with strcmp.
int64_t clamp_field(int64_t v) { return std::clamp<int64_t>(v, 0, FIELD_LARGEST); }

// Compares right-aligned texts instead of numbers: a blank sorts below a digit, so 950 padded to
// nine characters comes before 1000. Equal points are decided by the maximum depth, and on a full
// tie the result is 1, which keeps the older record ahead.
int compare_places(const score_entry& stored, const score_entry& e) {
    // Negative: the new entry goes before the stored one.
    const int p = std::strcmp(stored.points, e.points);
    if (p < 0) return -1;
    if (p > 0) return 1;
    return std::strcmp(stored.max_depth, e.max_depth) < 0 ? -1 : 1;
}

// Finds the first stored record the entry beats. If there is none, the entry goes after the last
// one, or to place 99 when the list already holds 100.
int slot_among(const score_entry* records, int n, const score_entry& e) {
    for (int i = 0; i < n; i++) {
        if (compare_places(records[i], e) < 0) return i;
    }
    return std::min(n, SCORE_ENTRIES_KEPT - 1);
}

bool apex_path(char* buf, size_t size, const char* name) {
    return lib_dir_apex && join_path(buf, size, lib_dir_apex, name) == 0;
}

bool fault(int step) { return score_fault_hook && score_fault_hook(step); }

// An exclusive lock on the apex directory, waited for at most 2 s.
struct apex_lock {
    int fd = -1;
    bool held = false;
    // Failure is reported only through held, which the caller has to test. The lock sits on the
    // directory because the score file itself is replaced by a rename, and a lock on the old file
    // would not cover its successor.
    apex_lock() {
        if (!lib_dir_apex || fault(0)) return;
        fd = ::open(lib_dir_apex, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        // Non-blocking attempts keep the wait bounded: 200 tries, 10 ms apart, instead of hanging
        // on another process.
        for (int i = 0; i < 200; i++) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                held = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~apex_lock() {
        if (fd >= 0) {
            if (held) ::flock(fd, LOCK_UN);
            ::close(fd);
        }
    }
};

// Places as shown: the stored records with the entry spliced in at place.
struct hall_list {
    score_entry records[SCORE_ENTRIES_KEPT];
    int stored = 0;
    const score_entry* entry = nullptr;
    int place = -1;
    int count() const { return stored + (entry ? 1 : 0); }
    // With the entry at place 2, at(1) is records[1], at(2) is the entry and at(3) is records[2].
    // The caller keeps i below count().
    const score_entry& at(int i) const {
        if (entry && place >= 0) {
            if (i == place) return *entry;
            if (i > place) return records[i - 1];
        }
        return records[i];
    }
    // Does not depend on entry, so a record that is already stored can be highlighted by its place
    // alone; -1 matches nothing.
    bool highlighted(int i) const { return i == place; }
};

// Writes at most size - 1 characters and always ends the text, so a longer source is cut.
void copy_shown(char* out, size_t size, const char* text) {
    // Control characters from the file show as blanks.
    size_t n = 0;
    for (; text[n] && n + 1 < size; n++) {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        out[n] = c < 32 || c == 127 ? ' ' : static_cast<char>(c);
    }
    out[n] = '\0';
}

const char* skip_blanks(const char* s) {
    while (*s == ' ') s++;
    return s;
}

// The four text lines of one place.
void compose_lines(const score_entry& raw, int number, char lines[4][160]) {
    // Works on a cleaned copy. Each array of score_entry is one byte wider than its field, hence
    // the size + 1 passed to copy_shown.
    score_entry e{};
    auto to = field_pointers(e);
    auto from = field_pointers(raw);
    for (size_t i = 0; i < FIELD_COUNT; i++) copy_shown(to[i], field_places[i].size + 1, from[i]);

    const int race = std::atoi(e.race);
    // The number is tested against the table before indexing; a race the table lacks gives an
    // empty name instead of a read past its end.
    const char* race_name = race >= 0 && race < static_cast<int>(RACE_COUNT) ? race_table[race].name : "";
    format_bounded(lines[0], 160, "%3d.%7s  %s the %s %s", number, e.points, e.name, race_name, e.title);
    format_bounded(lines[1], 160, "               %s", e.victories);

    const int depth = std::atoi(e.depth);
    const int max_depth = std::atoi(e.max_depth);
    // This exact text marks a living character; build_living_score_entry passes it as the cause.
    const bool alive = std::strcmp(e.death_cause, "alive and well") == 0;
    const bool feet = option_on(option_id::depth_in_feet);
    const bool metric = option_on(option_id::use_metric);
    size_t pos = 0;
    char* l = lines[2];
    format_append(l, 160, &pos, "               ");
    if (depth == 0) {
        if (alive) format_append(l, 160, &pos, "Still alive in the Town");
        else format_append(l, 160, &pos, "Killed by %s in the Town", e.death_cause);
    } else if (alive) {
        // A living character's depth is given in levels even with the feet option on, and the
        // maximum below follows the same rule so that one line does not mix units.
        format_append(l, 160, &pos, "Still alive on %s %d", "dungeon level", depth);
    } else {
        format_append(l, 160, &pos, "Killed by %s ", e.death_cause);
        // One level counts as 15 m or 50 ft, so level 10 reads as 150 m or 500 ft.
        if (!feet) format_append(l, 160, &pos, "on dungeon level %d", depth);
        else if (metric) format_append(l, 160, &pos, "at %d m", depth * 15);
        else format_append(l, 160, &pos, "at %d ft", depth * 50);
    }
    if (depth < max_depth) {
        if (!feet || alive) format_append(l, 160, &pos, " (Max %d)", max_depth);
        else if (metric) format_append(l, 160, &pos, " (Max %d m)", max_depth * 15);
        else format_append(l, 160, &pos, " (Max %d ft)", max_depth * 50);
    }
    char date[16];
    // A stored date of the form "@YYYYMMDD" is split at offsets 1, 5 and 7 into "YYYY-MM-DD".
    // Other texts, such as "TODAY", are shown as they are.
    if (std::strlen(e.date) == 9 && e.date[0] == '@') {
        format_bounded(date, sizeof date, "%.4s-%.2s-%.2s", e.date + 1, e.date + 5, e.date + 7);
    } else {
        format_bounded(date, sizeof date, "%s", e.date);
    }
    format_bounded(lines[3], 160, "               (Date %s, Gold %s, Turn %s).", date, skip_blanks(e.gold),
                   skip_blanks(e.turns));
}

// Four text rows, plus a blank one as separator in the exported file and on tall displays.
int rows_per_entry(bool to_file) { return tall_display_active || to_file ? 5 : 4; }

int window_rows() {
    int w = 80, h = 24;
    terminal_get_size(&w, &h);
    return h;
}

// Draws places from first up to but not including last, at most per_page of them. Row 0 holds the
// title and entries start at row 2.
void draw_page(const hall_list& list, int first, int last, int per_page, int rows) {
    terminal_clear();
    char title[64];
    format_bounded(title, sizeof title, "%s Hall of Fame", "Quelmire");
    int w = 80, h = 24;
    terminal_get_size(&w, &h);
    put_text_colored(COLOR_LIGHT_BLUE, title, 0, std::max(0, (w - static_cast<int>(std::strlen(title))) / 2));
    for (int k = 0; k < per_page && first + k < last; k++) {
        const int i = first + k;
        const uint8_t colour = list.highlighted(i) ? COLOR_LIGHT_GREEN : i % 2 == 0 ? COLOR_WHITE : COLOR_LIGHT_SLATE;
        char lines[4][160];
        compose_lines(list.at(i), i + 1, lines);
        for (int r = 0; r < 4; r++) {
            // Cuts the line to the window width; the minimum keeps the write inside the text when
            // the window is wider.
            lines[r][std::min<size_t>(std::strlen(lines[r]), static_cast<size_t>(w))] = '\0';
            put_text_colored(colour, lines[r], 2 + rows * k + r, 0);
        }
    }
}

void draw_bottom(bool more) {
    const char* text = more ? "[Press ESC to exit, 'S' to save to file, or any other key to continue.]"
                            : "[Press 'S' to save to file, or any other key to exit.]";
    int w = 80, h = 24;
    terminal_get_size(&w, &h);
    clear_row(h - 1);
    put_text(text, h - 1, std::max(0, (w - static_cast<int>(std::strlen(text))) / 2));
}

// Replaces only the stored records and their count. The entry and its place stay as they were, so
// the caller sets those.
bool load_list(hall_list* list) {
    const int n = score_read_all(list->records, SCORE_ENTRIES_KEPT);
    if (n < 0) return false;
    list->stored = n;
    return true;
}

// Writes bytes to path through "<path>.new", synced and renamed over it.
bool replace_file(const char* path, const uint8_t* bytes, size_t n) {
    char temp[1100];
    // A path that fills the buffer may have been cut, so it is refused before a file of the wrong
    // name can be deleted or created.
    if (format_bounded(temp, sizeof temp, "%s.new", path) + 1 >= sizeof temp) return false;
    file_delete(temp);
    file_access_begin();
    const int fd = fault(1) ? -1 : file_create(temp, 0644);
    file_access_end();
    if (fd < 0) return false;
    // An empty content skips the write and still produces a valid empty file.
    bool ok = (n == 0 || file_write_chunked(fd, bytes, n) == 0) && !fault(2);
    // The data is synced before the rename, so that after a crash the real name does not lead to
    // contents that never reached the disk.
    ok = ok && file_sync(fd) == 0 && !fault(3);
    // file_close stands left of && so that the descriptor is closed even when an earlier step
    // failed; a failing close also prevents the rename.
    ok = file_close(fd) == 0 && ok;
    ok = ok && !fault(4) && file_rename(temp, path) == 0;
    if (!ok) {
        file_delete(temp);
        return false;
    }
    // Syncs the directory so that the rename itself is on disk too. The new file is already in
    // place here, so the result does not affect the return value.
    if (lib_dir_apex) file_sync_directory(lib_dir_apex);
    return true;
}

}  // namespace

// Clearing the record first zeroes the unused tail of each field, which both ends the texts and
// keeps leftover memory out of the file. A 16-byte name therefore holds at most 15 characters.
void score_entry_to_bytes(const score_entry& e, uint8_t out[SCORE_ENTRY_BYTES]) {
    std::memset(out, 0, SCORE_ENTRY_BYTES);
    auto from = field_pointers(e);
    for (size_t i = 0; i < FIELD_COUNT; i++) {
        // Every text ends within its field; the realm's terminator is the
        // title's first byte.
        const size_t room = i == REALM_FIELD ? field_places[i].size : field_places[i].size - 1;
        const size_t n = strnlen(from[i], room);
        std::memcpy(out + field_places[i].offset, from[i], n);
    }
}

bool score_entry_from_bytes(const uint8_t in[SCORE_ENTRY_BYTES], score_entry* e) {
    *e = score_entry{};
    auto to = field_pointers(*e);
    for (size_t i = 0; i < FIELD_COUNT; i++) {
        const char* src = reinterpret_cast<const char*>(in + field_places[i].offset);
        // A field filled to its full width has no zero in the record. The length stops at the
        // width, and the wider array takes the added terminator.
        const size_t n = strnlen(src, field_places[i].size);
        std::memcpy(to[i], src, n);
        to[i][n] = '\0';
    }
    // These texts are later converted with atoi or compared for ranking. Gold and turns are merely
    // printed, so they are not tested.
    if (!is_number(e->points) || !is_number(e->depth) || !is_number(e->max_depth)) return false;
    if (!is_number(e->race)) return false;
    const int race = std::atoi(e->race);
    if (race < 0 || race > 10) return false;
    return std::strcmp(e->sex, "m") == 0 || std::strcmp(e->sex, "f") == 0;
}

// Record n starts at n * 235, so record 2 is at byte 470.
int score_seek(int n) {
    if (score_file_handle < 0 || n < 0) return -1;
    return file_seek(score_file_handle, static_cast<int64_t>(n) * static_cast<int64_t>(SCORE_ENTRY_BYTES));
}

// The results differ on purpose: 0 is a good record, 1 the end or a short read, 2 a damaged record
// and -1 no open file. After a 2 the position is already at the next record, so reading can go on.
int score_read(score_entry* e) {
    uint8_t bytes[SCORE_ENTRY_BYTES];
    if (score_file_handle < 0) return -1;
    const ssize_t got = ::read(score_file_handle, bytes, sizeof bytes);
    if (got != static_cast<ssize_t>(sizeof bytes)) return 1;
    return score_entry_from_bytes(bytes, e) ? 0 : 2;
}

// i counts the records read and n the good ones. A damaged record leaves n alone, so the next one
// overwrites its slot: good, damaged, good gives 2 entries. Damaged records still use up the 100
// reads.
int score_read_all(score_entry* out, int max) {
    if (score_seek(0) != 0) return -1;
    int n = 0;
    for (int i = 0; i < SCORE_ENTRIES_KEPT && n < max; i++) {
        const int r = score_read(&out[n]);
        if (r == 1 || r < 0) break;
        if (r == 0) n++;
    }
    return n;
}

int score_find_slot(const score_entry& e) {
    static score_entry records[SCORE_ENTRIES_KEPT];
    const int n = score_read_all(records, SCORE_ENTRIES_KEPT);
    if (n < 0) return -1;
    return slot_among(records, n, e);
}

// Closes a handle that is still open first, so reopening does not leak a descriptor.
int open_score_file(bool writable) {
    close_score_file();
    char path[1024];
    if (!apex_path(path, sizeof path, "scores.raw")) return -1;
    file_access_begin();
    score_file_handle = file_open_binary(path, writable ? O_RDWR : O_RDONLY);
    file_access_end();
    return score_file_handle;
}

void close_score_file() {
    if (score_file_handle >= 0) file_close(score_file_handle);
    // The -1 makes a second close harmless and tells the reading functions that no file is open.
    score_file_handle = -1;
}

int score_add_entry(const score_entry& e) {
    // Reset first, so every failure below leaves no rank behind.
    new_score_rank = -1;
    // One slot more than is kept, because shifting a full list moves its last record to index 100
    // before it is cut off.
    static score_entry records[SCORE_ENTRIES_KEPT + 1];
    char path[1024];
    bool ok = score_file_handle >= 0 && apex_path(path, sizeof path, "scores.raw");
    int rank = -1;
    if (ok) {
        // The lock lives until the end of this block, so it covers reading, inserting and
        // replacing but is released before the failure message is shown.
        apex_lock lock;
        ok = lock.held;
        int n = ok ? score_read_all(records, SCORE_ENTRIES_KEPT) : -1;
        ok = ok && n >= 0;
        if (ok) {
            rank = slot_among(records, n, e);
            // Shifts from the end so that no record is overwritten before it is moved. With n = 3
            // and rank 1, records 2 and 1 move to 3 and 2, and the entry takes index 1.
            for (int i = n; i > rank; i--) records[i] = records[i - 1];
            records[rank] = e;
            // Caps the count at 100, which drops the record pushed off a full list.
            n = std::min(n + 1, SCORE_ENTRIES_KEPT);
            static uint8_t bytes[SCORE_ENTRIES_KEPT * SCORE_ENTRY_BYTES];
            for (int i = 0; i < n; i++) score_entry_to_bytes(records[i], bytes + i * SCORE_ENTRY_BYTES);
            ok = replace_file(path, bytes, static_cast<size_t>(n) * SCORE_ENTRY_BYTES);
            // After the rename the old handle still refers to the replaced file, so without
            // reopening later reads would miss the new entry.
            if (ok) open_score_file(true);
        }
    }
    if (!ok) {
        message_show("Failed to update the score file!");
        settle_message_line();
        return -1;
    }
    new_score_rank = rank;
    return rank;
}

int player_uid() { return static_cast<int>(::getuid()); }

// Reads the current player, who must exist. Without with_user_id that field stays empty.
void build_score_entry(score_entry* e, const char* date, const char* cause, bool with_user_id) {
    *e = score_entry{};
    const player_record& p = *player;
    // Each text is cut as its field cuts it, so a prediction shows what the
    // file would hold (the arrays have a byte more than the fields).
    format_bounded(e->version, sizeof e->version - 1, "%s", "1.0.0");
    format_bounded(e->points, sizeof e->points - 1, "%9ld", clamp_field(total_points()));
    format_bounded(e->gold, sizeof e->gold - 1, "%9ld", clamp_field(p.gold));
    format_bounded(e->turns, sizeof e->turns - 1, "%9ld", clamp_field(turn));
    format_bounded(e->date, sizeof e->date - 1, "%s", date);
    // The precision allows 30 characters, but the size passed here cuts the name to the 15 that
    // fit its field.
    format_bounded(e->name, sizeof e->name - 1, "%-.30s", player_settings.full_name);
    if (with_user_id) format_bounded(e->user_id, sizeof e->user_id - 1, "%7d", player_uid());
    format_bounded(e->sex, sizeof e->sex - 1, "%s", p.sex == 1 ? "m" : "f");
    format_bounded(e->race, sizeof e->race - 1, "%2d", static_cast<int>(p.race));
    // Passes the whole array size, unlike its neighbours, because the realm may use both bytes of
    // its field.
    format_bounded(e->realm, sizeof e->realm, "%2d", static_cast<int>(p.realm));
    format_bounded(e->title, sizeof e->title - 1, "%s", choose_player_title(25, false, true));
    if (!format_slayer_title(e->victories, sizeof e->victories - 1, false)) {
        format_bounded(e->victories, sizeof e->victories - 1, "%s", "(No great victories recorded)");
    }
    format_bounded(e->depth, sizeof e->depth - 1, "%3d", static_cast<int>(p.dungeon_level));
    format_bounded(e->max_depth, sizeof e->max_depth - 1, "%3d", static_cast<int>(p.deepest_level));
    format_bounded(e->death_cause, sizeof e->death_cause - 1, "%-.31s", cause);
}

int show_hall_of_fame(int from, int to, int place, const score_entry* entry) {
    static hall_list list;
    if (!load_list(&list)) return 0;
    list.entry = entry;
    list.place = place;
    // An entry without a usable place is put after the last stored record.
    if (entry && (place < 0 || place > list.stored)) list.place = list.stored;
    const int rows = rows_per_entry(false);
    // Four window rows stay free of entries: two at the top and two at the bottom. A 24-row window
    // thus holds 20 / 4 = 5 entries, or 4 with the blank separator row.
    const int per_page = std::max(1, (window_rows() - 4) / rows);
    if (from < 0) from = 0;
    // to is the index of the last place shown: "0 to 20" shows places 1-21.
    int last = to < 0 ? SCORE_ENTRIES_KEPT : std::min(std::max(from + per_page, to + 1), SCORE_ENTRIES_KEPT);
    // A prediction on a full list makes count() 101, but last is already at most 100, so the
    // record it pushes off the end is not shown.
    last = std::min(last, list.count());
    if (from >= last) return 0;
    int key = 0;
    for (int first = from; first < last; first += per_page) {
        const bool more = first + per_page < last;
        draw_page(list, first, last, per_page, rows);
        draw_bottom(more);
        key = read_key(0);
        // Stays on the same page after an export: the messages have drawn over the screen, so the
        // page is loaded and drawn again before the next key is read.
        while (key == 'S' || key == 's') {
            const int r = export_high_scores();
            settle_message_line();
            if (r == 0) {
                message_printf("High scores saved in the \"%s\" directory.", lib_dir_apex);
            } else {
                message_show("Could not save high scores to file!");
            }
            settle_message_line();
            if (!load_list(&list)) return key;
            list.entry = entry;
            draw_page(list, first, last, per_page, rows);
            draw_bottom(more);
            key = read_key(0);
        }
        if (key == 27) break;
    }
    return key;
}

int export_high_scores() {
    // No entry is ever set on this list, so an unsaved prediction on the screen does not get into
    // the exported text.
    static hall_list list;
    if (!load_list(&list)) return -1;
    char path[1024];
    if (!apex_path(path, sizeof path, "scores.txt")) return -1;
    if (::access(path, F_OK) == 0) {
        char question[1200];
        format_bounded(question, sizeof question, "Replace existing file %s?", path);
        // Declining returns -1 just as a failure does, and the old file stays untouched.
        if (!prompt_yes_no(question)) return -1;
    }
    std::string text;
    char line[200];
    format_bounded(line, sizeof line, "                 [%s %s High Scores]\n\n", "Quelmire", "1.0.0");
    text += line;
    const int rows = rows_per_entry(true);
    for (int i = 0; i < list.count(); i++) {
        char lines[4][160];
        compose_lines(list.at(i), i + 1, lines);
        for (int r = 0; r < rows; r++) {
            // The fifth row is the blank separator. The others are cut to 81 characters and lose
            // their trailing blanks, so a line without content becomes an empty one.
            std::string row = r < 4 ? std::string(lines[r]).substr(0, 81) : std::string();
            while (!row.empty() && row.back() == ' ') row.pop_back();
            text += row;
            text += '\n';
        }
    }
    // Going through replace_file keeps an existing export intact if writing fails.
    return replace_file(path, reinterpret_cast<const uint8_t*>(text.data()), text.size()) ? 0 : -1;
}

// Shows where the character would rank if the game ended now; nothing is written. The score file
// must already be open.
void build_living_score_entry() {
    if (score_file_handle < 0) {
        message_show("Score file unavailable.");
        settle_message_line();
        return;
    }
    static score_entry e;
    build_score_entry(&e, "TODAY", "alive and well", false);
    const int r = score_find_slot(e);
    if (r < 0) return;
    // Shows two better places above a low-ranked entry: place index 30 gives 28 to 47. Up to index
    // 5 the list starts at the top, where the entry is in view anyway.
    if (r > 5) show_hall_of_fame(r - 2, r + 17, r, &e);
    else show_hall_of_fame(0, 20, r, &e);
}
