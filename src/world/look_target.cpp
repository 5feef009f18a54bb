/*
 * Runs the look and target cursor. interactive_targeting keeps a cursor grid and loops:
 * describe_looked_grid prints what is on that grid on the top line, and the key it returns decides
 * the next move. Two modes share the loop, one stepping through the list filled by collect_targets
 * and one moving freely over the map. The description goes from monster through traps and objects
 * down to terrain, and a shown layer changes the opening words for the one below it. When a
 * direction key scrolls the panel, the list is collected again.
 */
#include "world/look_target.h"

#include <cstdio>
#include <cstring>

#include "ui/help_viewer.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "ui/screen.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "state/options.h"
#include "monsters/familiarity.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/monster_recall.h"
#include "objects/object_lists.h"
#include "objects/object_names.h"
#include "state/object_record.h"
#include "objects/piles.h"
#include "objects/quests.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "player/side_panel.h"
#include "player/skills.h"
#include "state/grids.h"
#include "world/level_mapping.h"
#include "world/map_draw.h"
#include "world/map_panels.h"
#include "world/map_services.h"
#include "world/targets.h"
#include "state/trap_list.h"
#include "state/traps.h"

// Both hooks are tested for null before they are called, so they can be swapped or cleared at run
// time.
void (*monster_recall_hook)(int race) = show_monster_recall;
const char* (*inn_name_hook)(int inn) = inn_name;

namespace {

constexpr char KEY_ESCAPE = 27;
constexpr int TARGET_MODE_HELP_TOPIC = 3;
constexpr int FREE_MODE_STEP = 1;
constexpr int FREE_MODE_SHIFTED_STEP = 11;

// The flag bits are looked up by name at compile time, so pronoun_of costs a plain mask test.
constexpr uint32_t RACE_MALE = monster_flag(monster_gen_flag_names, "MALE");
constexpr uint32_t RACE_FEMALE = monster_flag(monster_gen_flag_names, "FEMALE");

bool is_enter(char k) { return k == '\n' || k == '\r'; }

// The layer's key goes on to the next layer.
bool goes_on(char key, int mode) { return is_enter(key) || (key == ' ' && (mode & TARGETING_LOOK)); }

// Shows one description on the top line and waits for a key at the grid.
char show_and_read(const char* text, int y, int x) {
    put_line(text, 0, 0);
    move_cursor_to_grid(y, x);
    // The cast matters to interactive_targeting: it tests for a pointer event as the char value
    // -1, so the key has to stay a char all the way up.
    return static_cast<char>(read_key(1));
}

void append_wizard_grid(char* buffer, size_t size, int y, int x) {
    // Appends in place, so the buffer must already hold a terminated string. A full buffer is left
    // as it is, and a nearly full one gets a cut-off suffix that is still terminated.
    if (!player->wizard_mode) return;
    const size_t used = std::strlen(buffer);
    if (used + 1 < size) std::snprintf(buffer + used, size - used, " (%d:%d)", y, x);
}

const monster_kind* race_of(const dungeon_monster& m) {
    // Race 0 and numbers past the loaded table give null, which race_name turns into an empty
    // string and pronoun_of into "It is ".
    if (!monster_kind_list || m.race <= 0 || m.race >= size_limits.monster_races) return nullptr;
    return &monster_kind_list[m.race];
}

const char* race_name(const dungeon_monster& m) {
    const monster_kind* r = race_of(m);
    // The record holds an offset into one shared block of names, not a pointer. The result is
    // never null, so the strstr calls in disguise_text can use it directly.
    return r && monster_kind_names ? monster_kind_names + r->name : "";
}

// What a disguised monster looks like; null when it passes for empty floor.
const char* disguise_text(const dungeon_monster& m) {
    const monster_kind* r = race_of(m);
    const char* name = race_name(m);
    const char symbol = r ? static_cast<char>(r->char_) : 0;
    switch (symbol) {
        case '!': return "a Potion";
        case '#': return "a granite wall";
        case '$': {
            static constexpr const char* metals[] = {"copper", "silver", "gold", "mithril", "adamantite"};
            const char* found = nullptr;
            char padded[96];
            // The name and each metal are padded with spaces so that whole words match: " gold
            // coins " contains " gold ", while "golden" would not match. When several metals
            // occur, the last one in the table wins. The result points at a literal or the shared
            // name block, never at the local buffers.
            std::snprintf(padded, sizeof padded, " %s ", name);
            for (const char* metal : metals) {
                char word[24];
                std::snprintf(word, sizeof word, " %s ", metal);
                if (std::strstr(padded, word)) found = metal;
            }
            return found ? found : name;
        }
        case '(': return "a Cloak";
        case '+':
            if (std::strstr(name, "Sapphire")) return "a large sapphire";
            if (std::strstr(name, "Ruby")) return "a large ruby";
            if (std::strstr(name, "Emerald")) return "a large emerald";
            if (std::strstr(name, "Diamond")) return "a large diamond";
            return "a door";
        case '=': return "a Ring";
        case '?': return "a Scroll";
        case '~': return std::strstr(name, "torch") ? "a torch" : "a Large Jeweled chest";
        // Null tells describe_looked_grid to show no monster layer, so the grid reads as if
        // nothing stood there and the description goes on to what lies below.
        case '.': return nullptr;
        default: return name;
    }
}

const char* pronoun_of(const dungeon_monster& m) {
    const monster_kind* r = race_of(m);
    // The female flag is tested first, so a race with both flags reads as "She is ".
    if (r && (r->gen_flags & RACE_FEMALE)) return "She is ";
    if (r && (r->gen_flags & RACE_MALE)) return "He is ";
    return "It is ";
}

// The mana estimate of a race with mana; false when the player cannot judge it.
// The quick generator is put back so that looking never moves the game's sequence.
bool estimate_mana(const dungeon_monster& m, int* shown) {
    const monster_kind* r = race_of(m);
    if (!r || r->mana == 0) return false;
    const bool familiar = monster_memory_list && familiar_with_race_magic(m.race, monster_memory_list[m.race]);
    // Skill counts for the player, race level against: a blend of 80 against level 30 gives 80 -
    // 20 = 60, then 70 for a familiar race or 55 for an unfamiliar one. Below 30 no estimate is
    // given, which also keeps the division by s further down away from zero.
    const int s = skill_blend(SKILL_WIZARDRY, 0, 100) - r->level * 2 / 3 + (familiar ? 10 : -5);
    if (s < 30) return false;
    const uint8_t saved_mode = rng_quick_mode;
    const uint32_t saved_state = rng_quick_state;
    rng_quick_mode = 1;
    // Seeding with the monster's current mana gives the same estimate on repeated looks as long as
    // the mana and the skill stay the same, so looking again does not narrow the range.
    rng_quick_state = m.mana;
    // The error shrinks as s grows. With mana 60 and s 50 the spread is 12, so the value before
    // rounding lies between 48 and 72.
    const int spread = m.mana * 10 / s;
    *shown = round_for_display(m.mana + random_below(2 * spread + 1) - spread, 8);
    rng_quick_mode = saved_mode;
    rng_quick_state = saved_state;
    return true;
}

// The visible monster's line; returns the answer key ('r' handled here).
char describe_visible_monster(int index, dungeon_monster& m, const char* s1, const char* s2, const char* help,
                              int y, int x) {
    // Tracking comes before the update pass, so that display work raised by switching to this
    // monster is done before the line is drawn and the key awaited.
    track_monster_race(m.race);
    track_monster_health(index);
    process_pending_updates();
    char name[80];
    format_monster_name(name, sizeof name, m, monster_name_mode.indefinite_article | monster_name_mode.assume_seen);
    for (;;) {
        char line[160];
        std::snprintf(line, sizeof line, "%s%s%s%s ", s1, s2, "", name);
        put_line(line, 0, 0);
        int column = static_cast<int>(std::strlen(line));
        draw_health_bar(index, 0, column);
        // Leaves 12 columns after the name for the health bar; the words in brackets start behind
        // it.
        column += 12;
        char words[48] = "";
        // At most one status word is shown, and the first match wins: a senseless monster that is
        // also wary reads "insane". A mana estimate is added after a comma, or stands alone when
        // there is no status word.
        if (m.status & monster_status.senseless) std::snprintf(words, sizeof words, "insane");
        else if (m.status & monster_status.wary) std::snprintf(words, sizeof words, "wary");
        else if (m.status & monster_status.peaceful) std::snprintf(words, sizeof words, "town");
        int mana = 0;
        if (estimate_mana(m, &mana)) {
            const size_t used = std::strlen(words);
            std::snprintf(words + used, sizeof words - used, "%s~%d mana", used ? ", " : "", mana);
        }
        char tail[96] = "";
        if (words[0]) std::snprintf(tail, sizeof tail, " (%s)", words);
        const size_t used = std::strlen(tail);
        std::snprintf(tail + used, sizeof tail - used, " [r,%s]", help);
        append_wizard_grid(tail, sizeof tail, y, x);
        put_text(tail, 0, column);
        move_cursor_to_grid(y, x);
        char key = static_cast<char>(read_key(1));
        if (key != 'r') return key;
        // The recall on a saved screen, until a key other than 'r'.
        push_screen(false);
        // Pressing 'r' again draws the recall anew. Another key closes it and becomes the answer
        // for the whole line, so an escape pressed inside the recall also leaves the description.
        while (key == 'r') {
            if (monster_recall_hook) monster_recall_hook(m.race);
            char prompt[64];
            std::snprintf(prompt, sizeof prompt, "  [r,%s]", help);
            put_text_at_cursor(prompt);
            key = static_cast<char>(read_key(1));
        }
        pop_screen();
        if (key != 'r') return key;
    }
}

const char* carried_text(int index, const dungeon_monster& m) {
    int n = 0;
    // Walks the pile by object index. The bounds test ends it at index 0 or at a bad link, and the
    // cap of 1000 stops a pile that links back to itself.
    for (int16_t o = m.held_object; o > 0 && o < size_limits.objects && n < 1000; o = object_list[o].next_in_pile) n++;
    // The limits are blurred by a roll whose width depends on the monster's slot. For slot 7, 7 %
    // 4 = 3 puts the "massive horde" limit at 9 to 12, and 7 % 3 = 1 puts the "large number" limit
    // at 3 or 4.
    if (n >= 9 + random_below(index % 4 + 1)) return "carrying a massive horde of objects.";
    if (n >= 3 + random_below(index % 3 + 1)) return "carrying a large number of objects.";
    if (n >= 2) return "carrying several objects.";
    return "carrying an object.";
}

// The names of trap objects or traps, one " %.30s " a row from row 1.
void show_name_column(const char* const* names, int count) {
    int width = 80, height = 24;
    terminal_get_size(&width, &height);
    // The column starts 61 cells from the right edge, so at column 19 on an 80-column screen, and
    // at 0 on a screen too narrow for that.
    const int column = width - 61 > 0 ? width - 61 : 0;
    int row = 1;
    // Runs one step past the last name to write a blank entry under the list, setting it off from
    // the map below. Rows beyond the screen height are dropped.
    for (int i = 0; i <= count && row < height; i++, row++) {
        char entry[40];
        std::snprintf(entry, sizeof entry, " %.30s ", i < count ? names[i] : "");
        put_line(entry, row, column);
    }
}

constexpr int LISTED_LIMIT = 20;

int visible_traps_at(int y, int x, int* found) {
    int n = 0;
    if (!trap_list) return 0;
    // Slot 0 is skipped and kind 0 marks an unused slot. At most LISTED_LIMIT indices are written,
    // so the caller's array must have that many places; further traps on the grid go unlisted.
    for (int i = 1; i < trap_list_size && n < LISTED_LIMIT; i++) {
        const trap_record& t = trap_list[i];
        if (t.kind != 0 && t.y == y && t.x == x && (t.flags & TRAP_VISIBLE)) found[n++] = i;
    }
    return n;
}

const char* trap_name(int index) {
    const int kind = trap_list[index].kind;
    // A kind outside the table or without a name gives an empty string, so the result can go
    // straight into a format.
    return kind < TRAP_KIND_COUNT && trap_kind[kind].name ? trap_kind[kind].name : "";
}

}  // namespace

char describe_looked_grid(int y, int x, int mode, const char* help) {
    // With no level loaded or a grid outside it, the answer is escape, which makes
    // interactive_targeting leave its loop instead of asking again.
    if (!cave_info || !grid_in_level(y, x)) return KEY_ESCAPE;
    char line[256];
    for (;;) {
        const bool on_player = y == player->pos_y && x == player->pos_x;
        // s1 and s2 are the opening words of the current layer. Once something has been described
        // they change, so the layers read on: "You see a door", or below a monster "She is on a
        // door".
        const char* s1 = on_player ? "You are " : "You see ";
        const char* s2 = on_player ? "on " : "";
        bool described = false;
        char key = 0;

        if (player->counter_hallucinating) {
            std::snprintf(line, sizeof line, "%s%s%s%s [%s]", s1, s2, "", "something strange", help);
            append_wizard_grid(line, sizeof line, y, x);
            key = show_and_read(line, y, x);
            // Enter shows the same line again, while other keys go back to the caller. Monsters,
            // traps, objects and terrain are not reached while the player hallucinates.
            if (is_enter(key)) continue;
            return key;
        }

        const int index = cave_monster_index[y][x];
        dungeon_monster* m = index > 0 ? monster_at_slot(index) : nullptr;
        // Visibility 2 is a monster seen plainly and 1 one that is merely sensed, which is
        // described without its name. A monster with visibility 0 is passed over, so its presence
        // is not given away.
        if (m && m->visibility != 0) {
            bool visible = !(m->status & monster_status.disguised) && m->visibility == 2;
            bool layer_shown = false;
            if (m->status & monster_status.disguised) {
                // Seeing through a disguise needs a clear head, plain sight and a roll above the
                // distance. If the perception blend gives 8, the roll is 1 to 8, so at distance 3
                // the rolls 4 to 8 succeed. The test is made again each time the grid is
                // described.
                if (player->counter_confused == 0 && m->visibility == 2 &&
                    1 + random_below(skill_blend(SKILL_PERCEPTION, 0, 8)) > m->distance) {
                    char name[80];
                    format_monster_name(name, sizeof name, *m, monster_name_mode.indefinite_article);
                    std::snprintf(line, sizeof line, "You notice %s!", name);
                    // Clearing the bit ends the disguise for good, not just for this look. The
                    // grid is redrawn before the key wait so that the player sees the real
                    // monster, and its normal line then follows because visible is set.
                    m->status &= static_cast<uint16_t>(~monster_status.disguised);
                    redraw_grid(y, x);
                    show_and_read(line, y, x);
                    visible = true;
                } else {
                    const char* looks = m->visibility == 1 ? "a bright light" : disguise_text(*m);
                    if (looks) {
                        std::snprintf(line, sizeof line, "%s%s%s [%s]", s1, s2, looks, help);
                        append_wizard_grid(line, sizeof line, y, x);
                        key = show_and_read(line, y, x);
                        if (!goes_on(key, mode)) return key;
                        layer_shown = true;
                    }
                }
            } else if (m->visibility == 1) {
                std::snprintf(line, sizeof line, "%s%sa monster of some kind [%s]", s1, s2, help);
                append_wizard_grid(line, sizeof line, y, x);
                key = show_and_read(line, y, x);
                if (!goes_on(key, mode)) return key;
                layer_shown = true;
            }
            if (visible) {
                key = describe_visible_monster(index, *m, s1, s2, help, y, x);
                if (!goes_on(key, mode)) return key;
                layer_shown = true;
                if (m->held_object > 0) {
                    std::snprintf(line, sizeof line, "%s%s%s [%s]", pronoun_of(*m), "", carried_text(index, *m), help);
                    return show_and_read(line, y, x);
                }
            }
            // If a disguise passed for empty floor, no layer was shown, and the opening words stay
            // "You see " as if no monster were there.
            if (layer_shown) {
                described = true;
                s1 = visible ? pronoun_of(*m) : "It is ";
                s2 = "on ";
            }
        }

        if ((cave_info[y][x] & cave_flags.has_trap) && player->counter_blind == 0) {
            int traps[LISTED_LIMIT];
            const int n = visible_traps_at(y, x, traps);
            if (n > 0) {
                // Lists go on a saved screen, restored after the key.
                const trap_record& lone = trap_list[traps[0]];
                // A single trap needs the saved screen too when it is a monster trap holding
                // objects, since their names are listed below the line. The same flag decides the
                // matching pop after the key, so push and pop stay paired.
                const bool listing = n > 1 || (lone.kind == TRAP_MONSTER_TRAP && lone.held_object > 0);
                if (listing) push_screen(false);
                if (n == 1) {
                    std::snprintf(line, sizeof line, "%s%s%s%s [%s]", s1, s2, "a ", trap_name(traps[0]), help);
                    const trap_record& t = trap_list[traps[0]];
                    if (t.kind == TRAP_MONSTER_TRAP && t.held_object > 0) {
                        char names[LISTED_LIMIT][80];
                        const char* rows[LISTED_LIMIT];
                        int count = 0;
                        for (int16_t o = t.held_object; o > 0 && o < size_limits.objects && count < LISTED_LIMIT;
                             o = object_list[o].next_in_pile) {
                            format_object_name(names[count], sizeof names[count], &object_list[o], 1, 3);
                            // The rows point into the local names array, so the column has to be
                            // printed before that block ends.
                            rows[count] = names[count];
                            count++;
                        }
                        show_name_column(rows, count);
                    }
                } else {
                    std::snprintf(line, sizeof line, "%s%s%s%s [%s]", s1, s2, "the following traps:", " ", help);
                    const char* rows[LISTED_LIMIT];
                    for (int i = 0; i < n; i++) rows[i] = trap_name(traps[i]);
                    show_name_column(rows, n);
                }
                append_wizard_grid(line, sizeof line, y, x);
                key = show_and_read(line, y, x);
                if (listing) pop_screen();
                if (!goes_on(key, mode)) return key;
                described = true;
                s1 = "It is ";
                s2 = "on ";
            }
        }

        // A blind player learns of objects on their own grid and nowhere else. The trap layer
        // above has no such exception.
        if (player->counter_blind == 0 || on_player) {
            constexpr int PILE_LIMIT = 23;
            int16_t seen[PILE_LIMIT];
            const object_entry* first = nullptr;
            int count = 0;
            for (object_entry* o = grid_pile_top(y, x); o; o = pile_next(o)) {
                if (!o->noticed) continue;
                if (!first) first = o;
                // The list wants object indices, so the pile entry's pointer is turned into its
                // place in object_list.
                if (count < PILE_LIMIT) seen[count] = static_cast<int16_t>(o - object_list);
                // Counts past the array's end on purpose: with 30 noticed objects, 23 are listed
                // and the line still says "a pile of 30 items".
                count++;
            }
            if (count == 1) {
                char name[160];
                format_object_name(name, sizeof name, first, 1, 3);
                std::snprintf(line, sizeof line, "%s%s%s%s [%s]", s1, s2, "", name, help);
                append_wizard_grid(line, sizeof line, y, x);
                key = show_and_read(line, y, x);
            } else if (count > 1) {
                push_screen(false);
                const bool weights = option_on(option_id::show_weights);
                // Weights are switched off just for this list and the player's own setting is put
                // back straight after it is drawn, before the key wait.
                set_option(option_id::show_weights, false);
                const bool dark = !(cave_info[y][x] & (cave_flags.seen | cave_flags.glowing));
                show_floor_list(seen, count < PILE_LIMIT ? count : PILE_LIMIT, true, dark);
                set_option(option_id::show_weights, weights);
                std::snprintf(line, sizeof line, "%s%s%sa pile of %d items [%s]", s1, s2, "", count, help);
                append_wizard_grid(line, sizeof line, y, x);
                key = show_and_read(line, y, x);
                pop_screen();
            }
            if (count > 0) {
                // Here space goes on to the terrain in every mode, unlike in the monster and trap
                // layers, where it does so in look mode alone.
                if (!is_enter(key) && key != ' ') return key;
                described = true;
                s1 = "It is ";
                s2 = "on ";
            }
        }

        int feature = cave_feat[y][x];
        if (feature_list && feature < size_limits.features && feature_list[feature].mimic) feature = feature_list[feature].mimic;
        // Comes after the mimic lookup so that it has the last word: a grid neither remembered nor
        // seen becomes feature 0, which is named "unexplored area" below and gives nothing away.
        if (!(cave_info[y][x] & (cave_flags.remembered | cave_flags.seen))) feature = 0;
        const feature_type* f = feature_list && feature < size_limits.features ? &feature_list[feature] : nullptr;
        if (!f || (described && (f->flags & TF_FLOOR))) {
            if (described) continue;
            // Nothing was shown and there is no terrain record to show either, so the caller gets
            // escape.
            return KEY_ESCAPE;
        }
        const char* name = feature == 0 ? "unexplored area" : feature_names + f->name;
        const char* article = "a ";
        if (f->flags & TF_SHOP) {
            article = "the entrance to ";
            if (feature == feat.inn_entrance && inn_name_hook) {
                const char* inn = inn_name_hook(player->inn);
                if (inn) name = inn;
            }
        } else if (feature >= 10 && feature <= 12) {
            article = "";
        } else if (std::strchr("aeiouAEIOU", name[0]) && name[0]) {
            // The test of name[0] is needed because strchr also finds the terminating zero, so an
            // empty name would otherwise count as starting with a vowel.
            article = "an ";
        }
        // Features above 31 are stood in, not on. The change is made just where "on " was due, so
        // "You see " lines keep their wording.
        if (feature > 31 && std::strcmp(s2, "on ") == 0) s2 = "in ";
        const bool has_text = f->text != 0 && feature_texts;
        std::snprintf(line, sizeof line, "%s%s%s%.60s", s1, s2, article, name);
        const size_t used = std::strlen(line);
        // The feature name was cut to 60 characters, which leaves room in line for the help text.
        // The 'r' hint appears just when there is a text for it to show.
        std::snprintf(line + used, sizeof line - used, has_text ? " [r,%s]" : " [%s]", help);
        append_wizard_grid(line, sizeof line, y, x);
        key = show_and_read(line, y, x);
        // 'r' switches back and forth between the bare line and the feature's text. The screen is
        // pushed and popped within one pass, so leaving with another key finds the map restored.
        while (key == 'r' && has_text) {
            push_screen(false);
            int width = 80, height = 24;
            terminal_get_size(&width, &height);
            // Centres an 80-column block: a 100-column screen gives an indent of 10, and 80
            // columns or fewer give 0.
            const int indent = (width - 80) / 2 > 0 ? (width - 80) / 2 : 0;
            erase_cells(1, indent, 80);
            set_cursor_position(1, indent);
            wrap_text_indented(feature_texts + f->text, indent, indent + 80);
            text_sink("\n");
            key = show_and_read(line, y, x);
            pop_screen();
            if (key == 'r') key = show_and_read(line, y, x);
        }
        if (is_enter(key)) continue;
        return key;
    }
}

namespace {

bool targeting_in_fire_mode(int mode) { return (mode & TARGETING_LINE_OF_FIRE) != 0; }

// A pointer event's grid on the map, false outside the level.
bool pointer_grid(int* y, int* x) {
    int row = key_event_record.row, column = key_event_record.column;
    // In the separate map window a pointer cell is already a map cell. On the main screen the
    // map's offset is taken off first, and a negative result means the pointer was above or left
    // of the map.
    if (!map_drawn_in_map_window()) {
        row -= MAP_SCREEN_ROW;
        column -= MAP_SCREEN_COLUMN;
    }
    if (row < 0 || column < 0) return false;
    *y = player->map_panel_top + row;
    *x = player->map_panel_left + column;
    // With the panel at (20, 40), map cell (3, 7) is grid (23, 47). The outputs are written even
    // when the answer is false, so callers pass scratch variables and copy them on success.
    return grid_in_level(*y, *x);
}

void update_screen() {
    process_pending_updates();
}

// The direction of a key in target mode, 0 for none.
int targeting_direction(char key, bool* shifted) {
    *shifted = false;
    // map_direction_key may rewrite the key it is given, so it works on a copy and the caller's
    // key stays as typed.
    char k = key;
    map_direction_key(&k, 0, shifted);
    return key_to_direction(k);
}

}  // namespace

bool interactive_targeting(int mode) {
    choose_monster_target(0);
    bool cursor_was_visible = false;
    terminal_get_cursor_visible(&cursor_was_visible);
    command_scratch_flags[map_drawn_in_map_window() ? 1 : 0] = 1;
    terminal_set_cursor_visible(true);

    bool interesting = true;
    // With the submode bit set, mode 0x18 starts in the list and 0x8 starts free. Without the bit,
    // the list is the start.
    if (mode & TARGETING_SUBMODE_FROM_BIT) interesting = (mode & TARGETING_LINE_OF_FIRE) != 0;
    int y = player->pos_y, x = player->pos_x;
    if (mode & TARGETING_AT_POINTER) {
        int py = 0, px = 0;
        // A pointer start overrides the submode. If the pointer is off the level, free mode begins
        // at the player's grid.
        interesting = false;
        if (pointer_grid(&py, &px)) {
            y = py;
            x = px;
        }
    }
    collect_targets(mode);
    int position = 0;
    // While this is set the cursor sits on list entry position. It is cleared when 'p' or the
    // pointer puts the cursor elsewhere; position is kept, so '+' and '-' then carry on from the
    // old entry.
    bool following_list = true;
    bool done = false;
    const bool in_view_test = !targeting_in_fire_mode(mode);

    while (!done) {
        // An empty list falls through to free movement even while interesting is set, so the loop
        // has a grid to describe and position never indexes an empty list.
        if (interesting && target_list_count > 0) {
            // Collecting the list again can leave it shorter than position, so the index is
            // brought back into range before use.
            if (position >= target_list_count) position = 0;
            if (following_list) {
                y = target_list_rows[position];
                x = target_list_cols[position];
            }
            const int monster = cave_monster_index[y][x];
            const bool targetable = monster > 0 && monster_is_targetable(monster, in_view_test);
            const char* help = targetable ? "t,p,o,+,-,?,<dir>" : "p,o,+,-,?,<dir>";
            const char key = describe_looked_grid(y, x, mode, help);
            switch (key) {
                case KEY_ESCAPE: done = true; break;
                case ' ': case '*': case '+': case '=':
                    // Both directions wrap round: in a list of five, '+' goes from entry 4 to 0
                    // and '-' from 0 to 4.
                    position = position + 1 < target_list_count ? position + 1 : 0;
                    following_list = true;
                    break;
                case '-':
                    position = position > 0 ? position - 1 : target_list_count - 1;
                    following_list = true;
                    break;
                case '.': case '0': case '5': case 't':
                    if (targetable) {
                        track_monster_health(monster);
                        choose_monster_target(monster);
                        done = true;
                    } else {
                        bell_with_message("Illegal target!");
                    }
                    break;
                case '?':
                    player->help_context = TARGET_MODE_HELP_TOPIC;
                    if (show_context_help_hook) show_context_help_hook(); else show_context_help();
                    break;
                // The cursor stays where it is; free movement simply goes on from this grid. 'm'
                // comes back to the list at its first entry.
                case 'o': interesting = false; break;
                case 'm': break;
                case 'p':
                    keep_player_in_view(0, false);
                    update_screen();
                    y = player->pos_y;
                    x = player->pos_x;
                    following_list = false;
                    break;
                case -1: {
                    int py = 0, px = 0;
                    if (!pointer_grid(&py, &px)) break;
                    y = py;
                    x = px;
                    following_list = false;
                    // An event of kind 4 also chooses, taking a targetable monster on the grid and
                    // otherwise the grid itself. Other kinds just move the cursor there.
                    if (key_event_record.kind == 4) {
                        const int at = cave_monster_index[y][x];
                        if (at > 0 && monster_is_targetable(at, in_view_test)) choose_monster_target(at);
                        else choose_grid_target(y, x);
                        done = true;
                    }
                    break;
                }
                default: {
                    bool shifted = false;
                    const int d = targeting_direction(key, &shifted);
                    if (d == 0) {
                        bell_with_message("Illegal command for target mode!");
                        break;
                    }
                    const int dy = keypad_offsets[d].y, dx = keypad_offsets[d].x;
                    int next = next_target_in_direction(y, x, dy, dx);
                    if (next < 0) {
                        // With no target that way on this panel, the map is shifted one step and
                        // the list collected for the new view. The old corner is kept so that a
                        // fruitless shift can be undone.
                        const int top = player->map_panel_top, left = player->map_panel_left;
                        if (shift_map_panel(d)) {
                            collect_targets(mode);
                            next = next_target_in_direction(y, x, dy, dx);
                        }
                        if (next < 0) {
                            // Putting the panel back also needs a fresh list, because the current
                            // one was collected for the shifted view.
                            if (move_map_panel(top, left)) collect_targets(mode);
                            update_screen();
                        }
                    }
                    if (next >= 0) {
                        position = next;
                        following_list = true;
                    }
                    break;
                }
            }
        } else {
            const char key = describe_looked_grid(y, x, mode, "t,p,m,+,-,?,<dir>");
            switch (key) {
                case KEY_ESCAPE: done = true; break;
                case '0': case '5': case 't':
                    choose_grid_target(y, x);
                    done = true;
                    break;
                case '?':
                    player->help_context = TARGET_MODE_HELP_TOPIC;
                    if (show_context_help_hook) show_context_help_hook(); else show_context_help();
                    break;
                case 'm':
                    interesting = true;
                    following_list = true;
                    position = 0;
                    break;
                case 'p':
                    keep_player_in_view(0, false);
                    update_screen();
                    y = player->pos_y;
                    x = player->pos_x;
                    break;
                case ' ': case '*': case '+': case '-': case '=': case 'o': break;
                case -1: {
                    int py = 0, px = 0;
                    if (!pointer_grid(&py, &px)) break;
                    y = py;
                    x = px;
                    if (key_event_record.kind == 4) {
                        choose_grid_target(y, x);
                        done = true;
                    }
                    break;
                }
                default: {
                    bool shifted = false;
                    const int d = targeting_direction(key, &shifted);
                    if (d == 0) {
                        bell_with_message("Illegal command for target mode!");
                        break;
                    }
                    // A shifted direction moves 11 grids. The result is clamped to the level, so a
                    // shifted step left from column 5 gives -6 and lands on column 0.
                    const int step = shifted ? FREE_MODE_SHIFTED_STEP : FREE_MODE_STEP;
                    int ny = y + keypad_offsets[d].y * step, nx = x + keypad_offsets[d].x * step;
                    if (ny < 0) ny = 0;
                    if (nx < 0) nx = 0;
                    if (ny >= level_rows()) ny = level_rows() - 1;
                    if (nx >= level_columns()) nx = level_columns() - 1;
                    y = ny;
                    x = nx;
                    if (scroll_panel_to_grid(y, x)) {
                        update_screen();
                        // Collected while still in free mode, so that 'm' finds a list that
                        // matches the panel now shown.
                        collect_targets(mode);
                    }
                    break;
                }
            }
        }
    }

    target_list_count = 0;
    clear_row(0);
    // Undoes the scrolling of the session by bringing the view back to the player. The redraw and
    // update bits are set before process_pending_updates, so they are dealt with on the way out.
    keep_player_in_view(0, false);
    terminal_set_cursor_visible(cursor_was_visible);
    map_refresh_status_item(STATUS_ITEM_ACTIVE_TARGET);
    player->pending_update |= pending_update.monsters;
    player->pending_redraw |= pending_redraw.map;
    player->pending_window |= pending_window.overhead_map;
    process_pending_updates();
    terminal_refresh();
    // Escape and a choice both end the loop through done, so the answer is read from the player
    // record, which the choosing functions have set.
    return player->target_kind != 0;
}
