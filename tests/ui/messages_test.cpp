// The message log (repeats, shared text, the text ring), the type names and
// colours, and the message line on the headless screen with its "(+)" waits.

#include "ui/messages.h"

#include <gtest/gtest.h>

#include "display_support.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ui/input.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "player/pending_updates.h"
#include "state/player_record.h"

// ---------------------------------------------------------------------------
// The log

class MessageLogTest : public ::testing::Test {
protected:
    void SetUp() override { set_up_message_log(); }
    void TearDown() override {
        free_message_log();
        // The two quit hooks are globals that outlast the fixture, so they are set back to null
        // once the log is freed. A later test then starts without a drawer or waiter left over
        // from this one.
        quit_message_drawer = nullptr;
        quit_key_waiter = nullptr;
    }
};

TEST_F(MessageLogTest, RepeatsOfTheNewestAreCounted) {
    log_message("You hit the kobold.", msg_hit);
    log_message("You hit the kobold.", msg_hit);
    log_message("You hit the kobold.", msg_miss);  // the type is not compared
    EXPECT_EQ(logged_message_count(), 1);
    EXPECT_STREQ(logged_message_text(0), "You hit the kobold. <3x>");
    EXPECT_EQ(message_type_of(0), msg_hit);
    // Three logged messages take the room of one: 19 characters and a terminator, so the end
    // stands at 20. The " <3x>" is put on when the text is read and takes no space in the text
    // buffer.
    EXPECT_EQ(message_text_end, std::strlen("You hit the kobold.") + 1);

    log_message("The kobold dies.", msg_kill);
    EXPECT_STREQ(logged_message_text(0), "The kobold dies.");
    EXPECT_STREQ(logged_message_text(1), "You hit the kobold. <3x>");
    // An age outside the log, past the oldest or negative, reads as an empty string and as type 0.
    // Callers can therefore ask for any age without checking the count first.
    EXPECT_STREQ(logged_message_text(2), "");
    EXPECT_STREQ(logged_message_text(-1), "");
    EXPECT_EQ(message_type_of(2), 0);
}

TEST_F(MessageLogTest, RecentEqualTextIsShared) {
    // The look-back covers a quarter of the log: 8 messages reach back 2.
    for (const char* filler : {"one", "two", "three", "four", "five", "six"}) log_message(filler, 0);
    // When the door text is logged again, its first copy is the second newest of 8 messages, just
    // within the look-back of 8 / 4 = 2. Afterwards that copy has age 2, because the new message
    // has taken age 0.
    log_message("A door opens.", msg_opendoor);
    log_message("B", 0);
    uint16_t end_before = message_text_end;
    log_message("A door opens.", msg_notice);
    EXPECT_EQ(logged_message_count(), 9);
    EXPECT_EQ(message_text_end, end_before);  // no text written
    // Both slots point at the same start in the text buffer, yet the new message has its own type
    // and a repeat count of 1. Sharing saves text space and does not merge the messages, unlike a
    // repeat of the newest.
    EXPECT_EQ(message_text_starts[message_age_index(0)], message_text_starts[message_age_index(2)]);
    EXPECT_STREQ(logged_message_text(0), "A door opens.");
    EXPECT_EQ(message_type_of(0), msg_notice);
    EXPECT_EQ(message_type_of(2), msg_opendoor);
    EXPECT_EQ(message_repeats[message_age_index(0)], 1);
}

TEST_F(MessageLogTest, TextIsNotSharedWhenTooFewMessagesOrTooFarBack) {
    // Two messages give no look-back at all.
    log_message("A", 0);
    log_message("B", 0);
    log_message("A", 0);
    EXPECT_NE(message_text_starts[message_age_index(0)], message_text_starts[message_age_index(2)]);

    // More than 8191 bytes written since the text: it is written again.
    set_up_message_log();
    for (int i = 0; i < 4; i++) log_message(("filler " + std::to_string(i)).c_str(), 0);
    log_message("far away", 0);
    // With their numbers and terminators the long texts take 10 * 302 + 18 * 303 = 8474 bytes,
    // which puts the first "far away" more than 8191 bytes behind the end.
    for (int i = 0; i < 28; i++) log_message((std::to_string(i) + std::string(300, 'x')).c_str(), 0);
    uint16_t end_before = message_text_end;
    log_message("far away", 0);
    EXPECT_EQ(message_text_end, end_before + std::strlen("far away") + 1);
    EXPECT_STREQ(logged_message_text(0), "far away");
}

TEST_F(MessageLogTest, FullRingDropsTheOldest) {
    // The log holds at most MESSAGE_SLOTS - 1 messages, so this loop fills it exactly, with "m0"
    // as the oldest. The texts all differ, so none is counted as a repeat, and i % 200 keeps the
    // types inside the table.
    for (int i = 0; i < MESSAGE_SLOTS - 1; i++) log_message(("m" + std::to_string(i)).c_str(), i % 200);
    EXPECT_EQ(logged_message_count(), MESSAGE_SLOTS - 1);
    EXPECT_STREQ(logged_message_text(MESSAGE_SLOTS - 2), "m0");
    log_message("m2047", 7);
    EXPECT_EQ(logged_message_count(), MESSAGE_SLOTS - 1);
    EXPECT_STREQ(logged_message_text(0), "m2047");
    EXPECT_EQ(message_type_of(0), 7);
    // The count has not moved, but the oldest live age now reads "m1": the new message pushed "m0"
    // out. One age further is already outside the log.
    EXPECT_STREQ(logged_message_text(MESSAGE_SLOTS - 2), "m1");
    EXPECT_STREQ(logged_message_text(MESSAGE_SLOTS - 1), "");
}

TEST_F(MessageLogTest, LengthLimits) {
    std::string longest(MESSAGE_LONGEST_LOGGED, 'a');
    std::string too_long(MESSAGE_LONGEST_LOGGED + 1, 'b');
    // A null pointer and a text one character over the limit are dropped whole; nothing is cut to
    // fit. A text of exactly MESSAGE_LONGEST_LOGGED characters is kept in full.
    log_message(nullptr, 0);
    log_message(too_long.c_str(), 0);
    EXPECT_EQ(logged_message_count(), 0);
    log_message(longest.c_str(), 0);
    ASSERT_EQ(logged_message_count(), 1);
    EXPECT_EQ(std::strlen(logged_message_text(0)), longest.size());
    // An empty text counts as a message. Since an age outside the log also reads as "", a caller
    // has to use the count to tell the two apart.
    log_message("", 0);
    EXPECT_EQ(logged_message_count(), 2);
    EXPECT_STREQ(logged_message_text(0), "");
}

// Many messages of mixed lengths with repeats and recurring texts, wrapping
// the text buffer several times: the live messages must always be the newest
// of everything logged, each reading back its own text.
TEST_F(MessageLogTest, TextRingWrapsAndEveryLiveMessageKeepsItsText) {
    // The model keeps everything logged and never drops an entry, so the real log must always
    // equal its tail. A repeat raises the count of the last entry and leaves the type of the first
    // one standing, as log_message does.
    struct model_entry {
        std::string text;
        int repeats;
        int type;
    };
    std::vector<model_entry> model;
    // The seed is fixed, and the standard defines the sequence of mt19937, so a failure at message
    // n comes back at the same n in the next run.
    std::mt19937 rng(12345);
    int wraps = 0;
    int shared = 0;
    for (int n = 0; n < 6000; n++) {
        std::string text;
        int type = static_cast<int>(rng() % MESSAGE_TYPE_COUNT);
        unsigned pick = rng() % 100;
        if (pick < 10 && !model.empty()) {
            text = model.back().text;
        } else if (pick < 25 && model.size() > 10) {
            // This picks one of the eight entries just before the newest. The newest itself is
            // left out, because logging it again would be a repeat and not a shared text. With
            // more than 10 entries the index cannot fall below 0: 11 - 2 - 7 = 2.
            text = model[model.size() - 2 - rng() % 8].text;
        } else {
            // A few texts are thousands of characters long, so that the buffer wraps often and one
            // message can push out many short ones. The number in front makes fresh texts differ
            // from each other, so equal texts come from the two branches above.
            size_t length = (pick < 28) ? 2000 + rng() % 6000 : 1 + rng() % 300;
            text = std::to_string(n) + ":";
            while (text.size() < length) text += static_cast<char>('a' + rng() % 26);
        }
        uint16_t end_before = message_text_end;
        log_message(text.c_str(), type);
        // The end only moves forward until the writing starts again at the front of the buffer, so
        // a smaller value than before means one wrap.
        if (message_text_end < end_before) wraps++;
        if (!model.empty() && model.back().text == text) {
            model.back().repeats++;
        } else {
            // A new entry that leaves the end where it was must have reused an older copy of its
            // text.
            if (message_text_end == end_before && !text.empty()) shared++;
            model.push_back({text, 1, type});
        }

        int count = logged_message_count();
        ASSERT_GE(count, 1);
        ASSERT_LE(static_cast<size_t>(count), model.size());
        // The newest 8 KB of text is always still there.
        size_t kept = 0;
        int must_keep = 0;
        for (size_t i = model.size(); i-- > 0 && must_keep < MESSAGE_SLOTS - 1;) {
            // Texts are added up with their terminators, from the newest back. A shared text is
            // counted in full each time although it is stored once, so must_keep can come out too
            // low but not too high, and the log may well hold more.
            kept += model[i].text.size() + 1;
            if (kept > static_cast<size_t>(MESSAGE_KEEP_STEP)) break;
            must_keep++;
        }
        ASSERT_GE(count, must_keep) << "after message " << n;
        // Reading back the whole log after each of 6000 messages would be slow, so it is done for
        // every 37th and for the last ten. The bounds on the count above are checked each time.
        if (n % 37 != 0 && n < 5990) continue;
        for (int age = 0; age < count; age++) {
            const model_entry& e = model[model.size() - 1 - age];
            std::string expected = e.text;
            // A text with a repeat suffix is cut to 1023 characters, suffix included, while one
            // without repeats reads back whole. A text of 3000 characters logged twice therefore
            // reads as its first 1023 characters, without the "<2x>".
            if (e.repeats > 1) expected = (e.text + " <" + std::to_string(e.repeats) + "x>").substr(0, 1023);
            ASSERT_EQ(logged_message_text(age), expected) << "age " << age << " after message " << n;
            ASSERT_EQ(message_type_of(age), e.type) << "age " << age << " after message " << n;
        }
    }
    // These two guard the test itself: if the random texts stopped wrapping the buffer or sharing
    // text, the checks above would pass without having tried either.
    EXPECT_GE(wraps, 3);
    EXPECT_GT(shared, 0);
}

TEST_F(MessageLogTest, TypeColours) {
    // A colour stored as 0 reads as 8, while a type outside the table, such as 216 or -1, reads as
    // 1. The table also starts out with 1, so an undefined type and one out of range look the
    // same.
    message_type_colors[msg_kill] = 0;
    struct {
        int type;
        uint8_t colour;
    } const reads[] = {{0, 1}, {msg_kill, 8}, {215, 1}, {216, 1}, {300, 1}, {-1, 1}};
    for (const auto& r : reads) EXPECT_EQ(message_type_color(r.type), r.colour) << r.type;

    std::array<uint8_t, MESSAGE_TYPE_COUNT> before = message_type_colors;
    // A type outside the table is refused with 1 and leaves the table as it was; 215, the last
    // valid type, is accepted with 0.
    EXPECT_EQ(define_message_colour(216, 3), 1);
    EXPECT_EQ(define_message_colour(-5, 3), 1);
    EXPECT_EQ(message_type_colors, before);
    EXPECT_EQ(define_message_colour(215, 3), 0);
    EXPECT_EQ(message_type_color(215), 3);
    EXPECT_EQ(define_message_colour(msg_hit, 4), 0);

    log_message("Ouch.", msg_hit);
    log_message("Miss.", msg_miss);
    EXPECT_EQ(message_colour_of(1), 4);
    EXPECT_EQ(message_colour_of(0), 1);
    EXPECT_EQ(message_colour_of(5), 1);  // outside the log: type 0

    // Setting up the log again also resets the colours: 215 loses the 3 given above, and msg_kill
    // goes from a stored 0 back to 1.
    set_up_message_log();
    EXPECT_EQ(message_type_color(215), 1);
    EXPECT_EQ(message_type_color(msg_kill), 1);
}

TEST(MessageTypeNames, TableAndLookup) {
    int named = 0;
    for (const char* name : message_type_name_table) {
        ASSERT_NE(name, nullptr);
        if (*name) named++;
    }
    // The total agrees with the rows below: the numbers 1 to 177 without the gaps at 12, 31 and
    // 154 make 174. A name added or removed must change this figure too.
    EXPECT_EQ(named, 174);
    struct {
        int type;
        const char* name;
    } const rows[] = {{0, ""},         {1, "hit"},        {11, "quaff"},          {12, ""},
                      {13, "walk"},    {25, "bell"},      {30, "act_artifact"},   {31, ""},
                      {32, "destroy"}, {52, "recover"},   {150, "mon_blow_soft"}, {153, "mon_blow_deadly"},
                      {154, ""},       {155, "use_staff"}, {177, "res_ethereal"}, {178, ""},
                      {215, ""}};
    for (const auto& r : rows) {
        EXPECT_STREQ(message_type_name_table[r.type], r.name) << r.type;
        if (*r.name) {
            EXPECT_EQ(find_message_type(r.name), r.type) << r.name;
        }
    }
    EXPECT_EQ(msg_bell, 25);
    EXPECT_EQ(msg_res_ethereal, 177);
    // Unused numbers have an empty name in the table, so a plain comparison would find "" at type
    // 0. The lookup has to turn the empty name away, and it tells upper from lower case.
    EXPECT_EQ(find_message_type(""), -1);
    EXPECT_EQ(find_message_type(nullptr), -1);
    EXPECT_EQ(find_message_type("Hit"), -1);
    EXPECT_EQ(find_message_type("nothing"), -1);
}

// ---------------------------------------------------------------------------
// The message line

// Row 0 of the main window each time key input looks for a key, so that a
// test sees what stood on the row while the game waited.
static std::vector<std::string> rows_at_key_reads;
// The colour of the "(+)" for those recorded rows that have one, in the same order as the rows.
static std::vector<uint8_t> more_colours;
// The display's own request hook, kept while snooping_request stands in its place. Requests are
// passed on to it, and TearDown puts it back.
static term_request_hook display_request = nullptr;

// Reads the cells of the main window's top row, taking a zero character as a blank. Trailing
// blanks are cut off, so expected texts need no padding to the window's width.
static std::string written_row0() {
    std::string s;
    int w = terminal_windows[0]->width;
    for (int x = 0; x < w; x++) {
        uint8_t colour = 0, ch = 0;
        terminal_read_cell(x, 0, &colour, &ch);
        s += static_cast<char>(ch ? ch : ' ');
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Key input sends drain_events while it looks for a key, which makes that request the moment to
// record the row. One wait can send it many times, so a row equal to the last one recorded is
// skipped; two waits in a row over the same text would show as one entry. The request is always
// passed on, or the display would never deliver the key.
static int snooping_request(term_request code, int value) {
    if (code == term_request::drain_events) {
        std::string row = written_row0();
        if (rows_at_key_reads.empty() || rows_at_key_reads.back() != row) {
            rows_at_key_reads.push_back(row);
            size_t at = row.rfind("(+)");
            if (at != std::string::npos) {
                uint8_t colour = 0, ch = 0;
                terminal_read_cell(static_cast<int>(at), 0, &colour, &ch);
                more_colours.push_back(colour);
            }
        }
    }
    return display_request(code, value);
}

class MessageLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(open_headless_display());
        // The hook can be saved only after the display is open, and it must be saved before it is
        // replaced; otherwise snooping_request would forward to itself without end.
        display_request = terminal_windows[0]->on_request;
        terminal_windows[0]->on_request = snooping_request;
        set_up_message_log();
        rows_at_key_reads.clear();
        more_colours.clear();
        message_line_busy = 0;
        message_column = 0;
        messages_in_subwindow = 0;
        // Messages reach the log only while a game is in progress and the player is alive, so both
        // are set for the tests that count logged messages.
        game_in_progress = 1;
        player->dead = 0;
        player->game_running = 1;
        player->hp_max = 100;
        player->hp_now = 100;
        player->pending_window = 0;
        // With 100 hit points at most, a setting of 3 puts the warning level at 30, the edge that
        // the quick message cases try from both sides.
        player_settings.hitpoint_warn = 3;
        set_option(option_id::quick_messages, false);
        set_option(option_id::ring_bell, false);
        set_option(option_id::fresh_after, false);
        input_flush_requested = 0;
    }
    void TearDown() override {
        // The display gets its own hook back before it is closed, so requests made while closing
        // do not pass through the recorder.
        terminal_windows[0]->on_request = display_request;
        quit_message_drawer = nullptr;
        quit_key_waiter = nullptr;
        close_dos_display();
        free_message_log();
        game_in_progress = 0;
        player->game_running = 0;
        message_line_busy = 0;
        message_column = 0;
        input_flush_requested = 0;
        reset_color_table();
    }
    // Loads the script that feeds the waits. A failed ASSERT here leaves only this helper and not
    // the test that called it.
    static void load_keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }
    // The keys nobody has read yet, wherever they wait: queued ones, then
    // the script's (which a poll does not see before the game waits).
    static std::string unread_keys() {
        // Reading takes the keys away, so a second call returns nothing. The second loop lets the
        // read wait, and asks headless_script_left first, since a wait with an empty script would
        // have no key to end it.
        std::string keys;
        uint8_t k = 0;
        while (terminal_next_key(&k, false, true) == 0) keys += static_cast<char>(k);
        while (headless_script_left() > 0 && terminal_next_key(&k, true, true) == 0) keys += static_cast<char>(k);
        return keys;
    }
};

TEST_F(MessageLineTest, AMessageTakesTheRestOfTheRowFromWhatAViewDrewThere) {
    // A view's title on the row: the message and its "(+)" stand alone.
    terminal_put_text(0, 0, -1, 1, "                    Quelmire Hall of Fame of Everyone Ever");
    // The message is 28 characters long and the title runs to column 57, so without clearing the
    // rest of the row the title's end would still stand behind the message.
    message_show("Saved in the user directory.");
    EXPECT_EQ(written_row0(), "Saved in the user directory.");
    message_show("A second message that no longer fits on the row beside the first.");
    EXPECT_EQ(written_row0(), "A second message that no longer fits on the row beside the first.");
}

TEST_F(MessageLineTest, TwoMessagesShareTheRowWithTwoBlanksBetween) {
    message_show("You feel better.");
    message_show("The orc flees.");
    EXPECT_EQ(written_row0(), "You feel better.  The orc flees.");
    EXPECT_EQ(message_line_busy, 1);
    // Each message moves the column on by its length plus two: 16 + 2 = 18, then 18 + 14 + 2 = 34.
    EXPECT_EQ(message_column, 34);
    EXPECT_EQ(machine_counters().key_reads, 0u);
    EXPECT_EQ(logged_message_count(), 2);
    EXPECT_TRUE(player->pending_window & pending_window.messages);

    // Once the command reader has let go of the row, it starts over at column 0.
    message_line_busy = 0;
    message_show("Next turn.");
    EXPECT_EQ(written_row0().substr(0, 10), "Next turn.");
    EXPECT_EQ(message_column, 12);
    EXPECT_EQ(machine_counters().key_reads, 0u);
}

TEST_F(MessageLineTest, MoreAppearsWhenTheNextMessagePassesTheRowEnd) {
    const std::string a(30, 'a'), b(30, 'b');
    load_keys("x \\r");
    message_show(a.c_str());
    message_show(b.c_str());
    ASSERT_EQ(message_column, 64);
    message_show("twelve chars");  // 12 + 64 = 76 still fits
    EXPECT_EQ(machine_counters().key_reads, 0u);
    EXPECT_EQ(message_column, 78);

    // The row is emptied by hand so that the same two messages can lead up to the longer third
    // one. The script is still complete, because nothing has waited so far.
    message_line_busy = 0;
    message_column = 0;
    terminal_erase(0, 0, -1);
    message_show(a.c_str());
    message_show(b.c_str());
    message_show("thirteen char");  // 13 + 64 passes w - 4
    // Waiting at "(+)": 'x' does not dismiss it, the space does.
    ASSERT_GE(rows_at_key_reads.size(), 1u);
    EXPECT_EQ(rows_at_key_reads[0], a + "  " + b + "  (+)");
    ASSERT_EQ(more_colours.size(), 1u);
    EXPECT_EQ(more_colours[0], 14);
    EXPECT_EQ(written_row0(), "thirteen char");
    EXPECT_EQ(message_column, 15);
    EXPECT_EQ(unread_keys(), "\r");
}

TEST_F(MessageLineTest, LongMessageIsShownInPieces) {
    std::string words;
    while (words.size() < 150) words += "word" + std::to_string(words.size()) + " ";
    words.resize(150);
    // The last character must not be a blank: written_row0 cuts trailing blanks, and the rebuilt
    // text would then come out short.
    words.back() = '.';
    load_keys("   ");
    message_show(words.c_str());

    // Every piece but the last waits at "(+)"; later pieces start with blanks.
    ASSERT_EQ(rows_at_key_reads.size(), 2u);
    std::string rebuilt;
    for (const std::string& row : rows_at_key_reads) {
        size_t more = row.rfind(" (+)");
        ASSERT_NE(more, std::string::npos) << row;
        // The " (+)" needs four columns, so on a row of 80 it starts at 76 at the latest. The
        // lower bound holds because a blank before column 40 is not taken as a place to split.
        ASSERT_LE(more, 76u) << row;
        ASSERT_GE(more, 40u) << row;
        rebuilt += row.substr(0, more);
    }
    std::string last = written_row0();
    rebuilt += last;
    // One of the two blanks is put in front of a continued piece; the other is the text's own
    // blank, at which it was split. That is why dropping one blank of each pair gives the original
    // back.
    EXPECT_EQ(rows_at_key_reads[1].substr(0, 2), "  ");
    EXPECT_EQ(last.substr(0, 2), "  ");
    // Splits at blanks: taking the added blanks out gives the text back.
    std::string squeezed;
    for (size_t i = 0; i < rebuilt.size(); i++)
        if (!(rebuilt[i] == ' ' && i + 1 < rebuilt.size() && rebuilt[i + 1] == ' ')) squeezed += rebuilt[i];
    EXPECT_EQ(squeezed, words);
    EXPECT_EQ(unread_keys(), " ");
    // Splitting concerns the screen alone: the log keeps the text as one message.
    EXPECT_STREQ(logged_message_text(0), words.c_str());
    EXPECT_EQ(message_line_busy, 1);
}

TEST_F(MessageLineTest, WordLongerThanTheRowIsCutAtTheEdge) {
    const std::string text(150, 'z');
    load_keys("  ");
    message_show(text.c_str());
    ASSERT_EQ(rows_at_key_reads.size(), 2u);
    // Without a blank to split at, the pieces hold 76, 73 and 1 characters, together 150. The
    // blank in front of the second and third is added and not part of the text.
    EXPECT_EQ(rows_at_key_reads[0], std::string(76, 'z') + " (+)");
    EXPECT_EQ(rows_at_key_reads[1], " " + std::string(73, 'z') + " (+)");
    EXPECT_EQ(written_row0(), " z");
}

TEST_F(MessageLineTest, MessageOfAlmostAFullRowStaysInsideItsText) {
    // 74 characters without a blank after column 40: the piece must not take
    // in what lies past the text.
    std::string text = "Short words here and there " + std::string(47, 'q');
    ASSERT_EQ(text.size(), 74u);
    load_keys(" ");
    message_show(text.c_str());
    ASSERT_EQ(rows_at_key_reads.size(), 1u);
    std::string first = rows_at_key_reads[0];
    std::string rest = written_row0();
    ASSERT_NE(first.find(" (+)"), std::string::npos);
    // Taking off the " (+)" and the one added blank leaves the two pieces, which joined must give
    // the text with nothing lost or added.
    std::string shown = first.substr(0, first.find(" (+)")) + rest.substr(1);
    EXPECT_EQ(shown, text);
}

TEST_F(MessageLineTest, ShortMessageBeforeASplitOneIsAcknowledgedFirst) {
    std::string text(73, 'k');
    load_keys("  ");
    message_show("Hm.");
    // After "Hm." the column is 5, and 5 + 73 = 78 passes 76. The wait therefore comes with "Hm."
    // alone on the row, before any of the long text is drawn.
    message_show(text.c_str());
    ASSERT_GE(rows_at_key_reads.size(), 1u);
    EXPECT_EQ(rows_at_key_reads[0], "Hm.  (+)");
}

TEST_F(MessageLineTest, QuickMessagesDismissal) {
    // In each script 'a' comes first and dismisses nothing by itself. If any key will do, 'a' ends
    // the wait and the rest stays unread; otherwise 'a' and 'b' are swallowed until a space,
    // Return, Escape or line feed arrives.
    struct {
        bool quick;
        int hp_now;
        bool running;
        const char* keys;
        const char* left;  // keys still unread after the wait
    } const cases[] = {
        {false, 100, true, "ab\\r", ""},  // only the dismissing keys
        {true, 30, true, "ab ", "b "},     // at the warning level: any key
        {true, 29, true, "ab\\e", ""},    // below it: only the dismissing keys
        {true, 29, true, "ab\\n ", " "},
        {false, 5, false, "ab ", "b "},    // the game has stopped running: any key
    };
    for (const auto& c : cases) {
        set_option(option_id::quick_messages, c.quick);
        player->hp_now = static_cast<int16_t>(c.hp_now);
        player->game_running = c.running ? 1 : 0;
        load_keys(c.keys);
        message_more_prompt(10);
        // Reading what is left also empties the queue, so the next case starts with its own keys
        // alone.
        EXPECT_EQ(unread_keys(), c.left) << c.keys << " quick " << c.quick << " hp " << c.hp_now;
        EXPECT_EQ(written_row0(), "");
    }
}

TEST_F(MessageLineTest, NoWaitWhileASubwindowShowsMessages) {
    messages_in_subwindow = 1;
    load_keys("x");
    message_show(std::string(40, 'a').c_str());
    // 42 + 40 passes 76 and would normally bring up a "(+)". With a subwindow showing the
    // messages, the second one simply replaces the first on the row.
    message_show(std::string(40, 'b').c_str());
    EXPECT_EQ(machine_counters().key_reads, 0u);
    EXPECT_EQ(written_row0(), std::string(40, 'b'));
    EXPECT_EQ(unread_keys(), "x");
}

TEST_F(MessageLineTest, SettleAndFlushFormsWait) {
    load_keys("  ");
    settle_message_line();  // nothing on the row: no wait
    EXPECT_TRUE(rows_at_key_reads.empty());
    // The "100%" arrives as an argument and must survive to the screen and the log, so the
    // finished text may not go through formatting a second time. The flush form then waits at once
    // and leaves the row free, with the column at 0.
    message_format_flush("You have %d gold and %s.", 12, "a 100% chance");
    EXPECT_EQ(rows_at_key_reads.at(0), "You have 12 gold and a 100% chance.  (+)");
    EXPECT_EQ(message_line_busy, 0);
    EXPECT_EQ(message_column, 0);
    EXPECT_STREQ(logged_message_text(0), "You have 12 gold and a 100% chance.");
    message_printf("%s", "100%s");  // data text as an argument stays as it is
    EXPECT_EQ(written_row0(), "100%s");
    EXPECT_EQ(unread_keys(), " ");
}

TEST_F(MessageLineTest, LoggingFollowsTheGameState) {
    game_in_progress = 0;
    message_show("Before the game.");
    EXPECT_EQ(logged_message_count(), 0);
    // The flag is set although nothing was logged, so the messages window is still marked for
    // redrawing. SetUp cleared it, so it can only come from this message.
    EXPECT_TRUE(player->pending_window & pending_window.messages);
    game_in_progress = 1;
    player->dead = 1;
    message_show("After death.");
    EXPECT_EQ(logged_message_count(), 0);
    player->dead = 0;

    // The limit for showing is lower than the one for logging: message_show drops this text
    // entirely, while log_message accepts the same one.
    std::string too_long(MESSAGE_LONGEST_SHOWN + 1, 'L');
    message_line_busy = 0;
    message_show(too_long.c_str());
    EXPECT_EQ(logged_message_count(), 0);
    log_message(too_long.c_str(), 0);
    EXPECT_EQ(logged_message_count(), 1);

    message_add_quiet("Quietly noted.");
    EXPECT_EQ(logged_message_count(), 2);
    EXPECT_STREQ(logged_message_text(0), "Quietly noted.");
    EXPECT_EQ(written_row0().find("Quietly"), std::string::npos);
}

static int subwindow_refreshes = 0;
static void count_subwindow_refresh() { subwindow_refreshes++; }

TEST_F(MessageLineTest, BellWithMessage) {
    refresh_subwindows_hook = count_subwindow_refresh;
    subwindow_refreshes = 0;
    machine_reset_counters();
    // The message goes to the log and the subwindows are refreshed right away, leaving the message
    // line alone. The option decides about the sound only; the request to flush input is made
    // either way.
    bell_with_message("Invalid repeat count!");
    EXPECT_EQ(logged_message_count(), 1);
    EXPECT_EQ(message_type_of(0), msg_bell);
    EXPECT_EQ(subwindow_refreshes, 1);
    EXPECT_EQ(machine_counters().bells, 0u);  // ring_bell is off
    EXPECT_EQ(input_flush_requested, 1);
    EXPECT_EQ(written_row0(), "");  // not shown on the message line

    input_flush_requested = 0;
    set_option(option_id::ring_bell, true);
    // Outside a game the text is dropped and the subwindows are not refreshed, so both counts stay
    // at 1, but the bell still rings and input is still flushed.
    game_in_progress = 0;
    bell_with_message("Not logged outside a game.");
    EXPECT_EQ(logged_message_count(), 1);
    EXPECT_EQ(subwindow_refreshes, 1);
    EXPECT_EQ(machine_counters().bells, 1u);
    EXPECT_EQ(input_flush_requested, 1);
    // The fixture's TearDown does not touch this hook, so it is cleared here, or later tests would
    // go on counting refreshes.
    refresh_subwindows_hook = nullptr;
}

TEST_F(MessageLineTest, TypedMessagesUseTheirColourAndDelay) {
    // The colour has to be defined before the message is shown, since the cells are drawn with the
    // colour the type has at that time.
    define_message_colour(msg_hitpoint_warn, 4);
    uint64_t t0 = headless_clock_microseconds();
    message_format_typed(msg_hitpoint_warn, 250, "*** LOW HITPOINT WARNING! ***%s", "");
    // The delay is given in milliseconds and the headless clock counts microseconds, so 250 must
    // move the clock on by at least 250000.
    EXPECT_GE(headless_clock_microseconds() - t0, 250000u);
    uint8_t colour = 0, ch = 0;
    terminal_read_cell(0, 0, &colour, &ch);
    EXPECT_EQ(ch, '*');
    EXPECT_EQ(colour, 4);
    EXPECT_EQ(message_type_of(0), msg_hitpoint_warn);
}

TEST_F(MessageLineTest, QuitHookDrawsWithPutLineAndWaitsForAKey) {
    ASSERT_EQ(quit_message_drawer != nullptr, true);
    ASSERT_EQ(quit_key_waiter != nullptr, true);
    terminal_windows[0]->on_request = display_request;
    load_keys("q");
    // The old text is 29 characters long and the quit message 14, so the row reads correctly only
    // if the drawer clears what lies behind its own text.
    terminal_put_text(0, 0, -1, 1, "an old message that is longer");
    display_quit_hook("Out of Memory!");
    EXPECT_EQ(machine_row_text(0), "Out of Memory!");
    // The 'q' has been taken, although it would not dismiss an ordinary "(+)": the quit wait ends
    // on any key.
    EXPECT_EQ(unread_keys(), "");
    terminal_windows[0]->on_request = snooping_request;
}

// A message of several lines gets a row per line, shown before the wait, and
// a line longer than the row goes on at the start of the next.
TEST_F(MessageLineTest, QuitMessageOfSeveralLinesTakesARowEach) {
    terminal_windows[0]->on_request = display_request;
    const std::string path = "/" + std::string(70, 'p') + "/news.txt";
    // The path has 1 + 70 + 9 = 80 characters and the sentence around it 26, so this line of 106
    // fills one row and puts 26 characters on the next.
    const std::string first = "Cannot access the '" + path + "' file!";
    load_keys("q");
    // Old text on six rows shows which ones the message clears. It needs five, one of them for the
    // empty line, which must blank its row too; the sixth keeps its text.
    for (int r = 0; r < 6; r++) terminal_put_text(0, r, -1, 1, "old text on the row");
    display_quit_hook((first + "\n\nThe library is missing.\nSee the help.").c_str());
    const std::vector<std::string> want = {first.substr(0, 80), first.substr(80), "", "The library is missing.",
                                           "See the help.", "old text on the row"};
    for (int r = 0; r < 6; r++) EXPECT_EQ(machine_row_text(r), want[r]) << "row " << r;
    EXPECT_EQ(unread_keys(), "");
    terminal_windows[0]->on_request = snooping_request;
}
