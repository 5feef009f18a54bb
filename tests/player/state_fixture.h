#pragma once
// A character on a headless screen for the timed states, experience, damage
// and shape tests: the message log is read back, and the sounds, delays and
// music sent to the display, the pending-update passes and the status items
// refreshed are recorded.

#include <gtest/gtest.h>

#include "display_support.h"

#include <string>
#include <vector>

#include "ui/messages.h"
#include "core/random.h"
#include "ui/screen.h"
#include "core/sound_delay.h"
#include "core/terminal.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "player/birth.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "world/map_services.h"

struct display_request {
    term_request code;
    int value;
    bool operator==(const display_request&) const = default;
};

class StateTest : public ::testing::Test {
protected:
    static inline std::vector<display_request> requests;
    static inline std::vector<int> status_items;
    static inline int update_passes = 0;
    static inline term_request_hook display_hook = nullptr;

    void SetUp() override {
        ASSERT_TRUE(open_headless_display());
        terminal_clear();
        set_up_message_log();
        message_line_busy = 0;
        message_column = 0;
        messages_in_subwindow = 1;  // no "(+)" waits
        game_in_progress = 1;       // so that messages are logged
        *player = player_record{};
        player->luck = 100;
        set_option_defaults();
        set_option(option_id::disturb_state, true);
        player_settings.hitpoint_warn = 3;
        player_settings.delay_factor = 5;
        rng_seed_table(4242);
        rng_quick_mode = 0;

        requests.clear();
        status_items.clear();
        update_passes = 0;
        sound_mode = 3;
        display_hook = terminal_windows[0]->on_request;
        terminal_windows[0]->on_request = [](term_request code, int value) {
            if (code == term_request::play_sound || code == term_request::delay || code == term_request::play_music)
                requests.push_back({code, value});
            return display_hook(code, value);
        };
        process_pending_updates_hook = [] { update_passes++; };
        refresh_status_item_hook = [](int kind) { status_items.push_back(kind); };
    }
    void TearDown() override {
        process_pending_updates_hook = nullptr;
        refresh_status_item_hook = nullptr;
        sound_mode = 0;
        messages_in_subwindow = 0;
        game_in_progress = 0;
        close_dos_display();
        free_message_log();
    }

    // Messages logged since the last call, oldest first, a repeated one as
    // often as it was shown; the log is emptied.
    static std::vector<std::string> new_messages() {
        std::vector<std::string> out;
        for (int age = logged_message_count() - 1; age >= 0; age--) {
            std::string text = logged_message_text(age);
            int times = 1;
            const size_t mark = text.rfind(" <");
            if (mark != std::string::npos && text.size() > mark + 3 && text.compare(text.size() - 2, 2, "x>") == 0) {
                times = std::stoi(text.substr(mark + 2));
                text.erase(mark);
            }
            for (int i = 0; i < times; i++) out.push_back(text);
        }
        last_type = logged_message_count() > 0 ? message_type_of(0) : -1;
        free_message_log();
        return out;
    }
    // The type of the newest message, also after new_messages emptied the log.
    static int last_message_type() { return logged_message_count() > 0 ? message_type_of(0) : last_type; }

    static std::vector<int> sounds() { return of_kind(term_request::play_sound); }
    static std::vector<int> delays() { return of_kind(term_request::delay); }
    static std::vector<int> music() { return of_kind(term_request::play_music); }
    static void forget_requests() {
        requests.clear();
        status_items.clear();
        update_passes = 0;
    }
    static void clear_pending() {
        player->pending_update = player->pending_redraw = player->pending_window = player->pending_notice = 0;
    }

private:
    static std::vector<int> of_kind(term_request code) {
        std::vector<int> out;
        for (const display_request& r : requests)
            if (r.code == code) out.push_back(r.value);
        return out;
    }
    static inline int last_type = -1;
};
