// Drives the machine layer directly: shows each key read as its BIOS code and
// shift state, 't' shows the machine clock, 'q' quits. Used by the machine's
// subprocess tests (headless) and to try the console back end by hand.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/clock.h"
#include "platform/machine.h"

static void put_text(int row, const char* text, uint8_t attr) {
    uint8_t cells[VIDEO_COLUMNS * 2];
    for (int c = 0; c < VIDEO_COLUMNS; c++) {
        cells[c * 2] = ' ';
        cells[c * 2 + 1] = attr;
    }
    const size_t n = std::strlen(text);
    for (size_t c = 0; c < n && c < VIDEO_COLUMNS; c++) cells[c * 2] = static_cast<uint8_t>(text[c]);
    video_copy_row(row, cells);
}

int main() {
    machine_start();
    bios_set_video_mode(3);
    bios_load_font(8);
    put_text(0, "\xC9\xCD\xCD machine probe: keys show their BIOS codes, q quits \xCD\xCD\xBB", 0x0E);
    int count = 0;
    for (;;) {
        const uint16_t key = bios_read_key();
        const uint8_t shift = bios_shift_state();
        char line[96];
        std::snprintf(line, sizeof line, "key %d: scan %02X char %02X shift %02X", ++count, key >> 8, key & 0xFF, shift);
        put_text(2, line, 0x0F);
        bios_set_cursor_position(2, static_cast<uint8_t>(std::strlen(line)));
        if ((key & 0xFF) == 't') {
            const time_t now = static_cast<time_t>(machine_time_seconds());
            tm local;
            localtime_r(&now, &local);
            char when[64];
            std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %Z", &local);
            std::snprintf(line, sizeof line, "clock %lld %s", static_cast<long long>(now), when);
            put_text(3, line, 0x07);
        }
        if ((key & 0xFF) == 'q') break;
    }
    put_text(4, "bye", 0x07);
    return 0;
}
