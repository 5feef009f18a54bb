/*
 * Runs the game without a terminal: a key script is parsed into a list of items, and a
 * machine_backend feeds those items to the BIOS key buffer as the game reads or polls. All state
 * sits in one static record, including a virtual clock that moves by calls here and not by real
 * time. Key requests go through headless_fill_keys to take_script_key, which also writes dumps,
 * raises signals and plays the hangup on the way. headless_reset has to come before loading keys
 * or setting a screen file, since it replaces the whole record; headless_start_from_environment
 * keeps that order.
 */
#include "platform/headless.h"
#include <csignal>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <ctime>
#include <map>
#include <memory>
#include <string_view>

#include "core/strings.h"
#include "core/clock.h"
#include "platform/codepage.h"
#include "platform/machine.h"
#include "platform/machine_backend.h"


// wait and dump are passed over while looking for the next key; the other four kinds stop that
// search and are acted on in take_script_key. A new kind that should stop it has to be added to
// the loop condition there.
enum class script_kind : uint8_t { key, wait, dump, hangup, signal, random };

// A random item draws its keys one at a time as they are taken, so a long
// run costs no memory: wait_microseconds holds the keys still to draw.
struct script_item {
    script_kind kind;
    keystroke key;
    // The meaning depends on kind: microseconds for wait, the signal number for signal, keys left
    // for random, and 0 for the rest.
    uint64_t wait_microseconds;
    uint64_t random_state = 0;
    bool random_all = false;
};

constexpr uint64_t LARGEST_RANDOM_KEYS = 1000000000;

// Reads that wait past the end of the script get Escape this many times; the next one ends the
// program. Without a limit, a game that keeps asking for a key would never end.
constexpr int EXHAUSTED_READ_LIMIT = 1000;
// Virtual time a poll that finds no key takes while a key behind {wait:N} is
// still to come (with no such key, polls take no time).
constexpr uint64_t POLL_MICROSECONDS = 1000;
constexpr uint64_t LONGEST_SCRIPT_WAIT_MS = 86400000;  // a day
constexpr long LARGEST_SCRIPT_BYTES = 16L << 20;
constexpr int SCRIPT_ERROR_STATUS = 4;
constexpr int SCRIPT_EXHAUSTED_STATUS = 3;

struct headless_record {
    std::vector<script_item> script;
    size_t next = 0;
    uint64_t mark_us = 0;  // when the last key was taken; waits count from it
    uint64_t clock_us = 0;
    int64_t start_seconds = 0;
    int exhausted_reads = 0;
    std::string screen_path;
    bool screen_colors = false;
    bool final_dump_done = false;
    bool wait_fails = false;
    bool input_lost = false;  // after {hangup}: every read gets Escape
    // Overrides by name: {true, value} gives a value, and {false, ""} makes the variable count as
    // unset. A name that is not here has no override.
    std::map<std::string, std::pair<bool, std::string>> env;
};
static headless_record headless;

static constexpr char color_letters[17] = "dwsorgbuDWvyRGBU";
// Sixteen letters and the closing NUL: a colour masked with 15 then lands on a letter and not on
// the terminator.
static_assert(sizeof color_letters == 17);

// Dump.

static size_t trimmed_length(int row) {
    // Counts down from the right edge past spaces and NUL cells, so a blank row gives 0. n stays
    // one above the column looked at, which keeps the unsigned value from going below zero.
    size_t n = VIDEO_COLUMNS;
    while (n > 0) {
        const uint8_t c = machine_cell_char(row, static_cast<int>(n) - 1);
        if (c != ' ' && c != 0) break;
        n--;
    }
    return n;
}

std::string machine_row_text(int row) {
    std::string out;
    const size_t n = trimmed_length(row);
    for (size_t c = 0; c < n; c++) {
        const uint8_t ch = machine_cell_char(row, static_cast<int>(c));
        append_utf8(out, ch == 0 ? U' ' : cp437_to_unicode(ch));
    }
    return out;
}

std::string headless_dump_text(bool with_colors) {
    std::string out;
    const int rows = machine_screen_rows();
    for (int r = 0; r < rows; r++) {
        out += machine_row_text(r);
        out += '\n';
    }
    if (with_colors) {
        for (int r = 0; r < rows; r++) {
            const size_t n = trimmed_length(r);
            // The low four bits are the foreground colour: attribute 1Fh gives 15, the letter U.
            // The row is cut at the same length as its text, so each letter lines up with the
            // character it colours.
            for (size_t c = 0; c < n; c++) out += color_letters[machine_cell_attr(r, static_cast<int>(c)) & 15];
            out += '\n';
        }
    }
    out += "cursor: row " + std::to_string(machine_cursor_row()) + ", column " +
           std::to_string(machine_cursor_col()) + (machine_cursor_visible() ? ", visible\n" : ", hidden\n");
    out += std::string(VIDEO_COLUMNS, '-');
    out += '\n';
    return out;
}

struct file_closer {
    void operator()(FILE* f) const { std::fclose(f); }
};
using file_handle = std::unique_ptr<FILE, file_closer>;

static void write_dump() {
    if (headless.screen_path.empty()) return;
    // Opened to append and closed again for each dump: earlier dumps stay, and the text has left
    // the stdio buffer before the game goes on, even if a later signal ends the program.
    file_handle f(std::fopen(headless.screen_path.c_str(), "a"));
    if (!f) return;
    const std::string text = headless_dump_text(headless.screen_colors);
    std::fwrite(text.data(), 1, text.size(), f.get());
}

// Script parsing.

static bool control_key(char c, keystroke* out) {
    // Control characters are typed as the US key that makes them, so ^@ is Ctrl+2, ^^ is Ctrl+6
    // and ^? is Ctrl+Backspace. The scan code is that of this key: ^M gives 320Dh, while \r in a
    // script gives Enter, 1C0Dh. Anything else, such as ^1, returns false.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c == '?') return pc_key_stroke(find_pc_key("Backspace"), KEY_MOD_CTRL, out);
    const char* name = nullptr;
    char letter[2] = {c, 0};
    switch (c) {
    case '@': name = "2"; break;
    case '^': name = "6"; break;
    case '_': name = "Minus"; break;
    case '[': name = "LBracket"; break;
    case '\\': name = "Backslash"; break;
    case ']': name = "RBracket"; break;
    default:
        if (c >= 'A' && c <= 'Z') name = letter;
        break;
    }
    return name && pc_key_stroke(find_pc_key(name), KEY_MOD_CTRL, out);
}

static int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static keystroke byte_keystroke(uint8_t b) {
    keystroke k;
    if (char_keystroke(b, &k)) return k;
    return code_page_keystroke(b);
}

// Parses a {...} body; false with a message.
static bool parse_braces(std::string_view body, std::vector<script_item>& out, std::string* why) {
    if (body == "dump") {
        out.push_back({script_kind::dump, {}, 0});
        return true;
    }
    if (body == "hangup") {
        out.push_back({script_kind::hangup, {}, 0});
        return true;
    }
    if (body.substr(0, 7) == "signal:") {
        static constexpr std::pair<std::string_view, int> names[] = {
            {"INT", SIGINT}, {"QUIT", SIGQUIT}, {"TERM", SIGTERM}, {"PIPE", SIGPIPE}, {"HUP", SIGHUP},
            {"SEGV", SIGSEGV}, {"BUS", SIGBUS}, {"FPE", SIGFPE}, {"ILL", SIGILL}, {"TRAP", SIGTRAP},
            {"ABRT", SIGABRT}};
        for (const auto& [name, number] : names) {
            if (body.substr(7) == name) {
                out.push_back({script_kind::signal, {}, static_cast<uint64_t>(number)});
                return true;
            }
        }
        *why = "unknown signal {" + std::string(body) + "}";
        return false;
    }
    if (body.substr(0, 7) == "random:") {
        // random:N:SEED or random:N:SEED:all, N and SEED decimal.
        std::string_view rest = body.substr(7);
        uint64_t numbers[2] = {0, 0};
        for (uint64_t& v : numbers) {
            size_t digits = 0;
            while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') digits++;
            if (digits == 0 || digits > 10) {
                *why = "bad random {" + std::string(body) + "}";
                return false;
            }
            for (size_t d = 0; d < digits; d++) v = v * 10 + static_cast<uint64_t>(rest[d] - '0');
            rest.remove_prefix(digits);
            if (&v == &numbers[0]) {
                if (rest.empty() || rest[0] != ':') {
                    *why = "bad random {" + std::string(body) + "}";
                    return false;
                }
                rest.remove_prefix(1);
            }
        }
        const bool all = rest == ":all";
        if ((!rest.empty() && !all) || numbers[0] > LARGEST_RANDOM_KEYS) {
            *why = "bad random {" + std::string(body) + "}";
            return false;
        }
        // N = 0 is accepted and adds no item. An item with 0 keys would wrap its count to the
        // largest uint64_t at the first draw, since the count is lowered before it is tested.
        if (numbers[0] > 0) out.push_back({script_kind::random, {}, numbers[0], numbers[1], all});
        return true;
    }
    if (body.substr(0, 5) == "wait:") {
        const std::string_view digits = body.substr(5);
        // Nine digits are one more than a day in milliseconds (86400000) needs, so the sum cannot
        // overflow and the range test below does the rest.
        if (digits.empty() || digits.size() > 9) {
            *why = "bad wait {" + std::string(body) + "}";
            return false;
        }
        uint64_t ms = 0;
        for (char d : digits) {
            if (d < '0' || d > '9') {
                *why = "bad wait {" + std::string(body) + "}";
                return false;
            }
            ms = ms * 10 + static_cast<uint64_t>(d - '0');
        }
        if (ms > LONGEST_SCRIPT_WAIT_MS) {
            *why = "wait longer than a day {" + std::string(body) + "}";
            return false;
        }
        // {wait:0} is kept as an item: it adds no time, but it lets a poll see the key behind it.
        out.push_back({script_kind::wait, {}, ms * 1000});
        return true;
    }
    uint8_t mods = 0;
    std::string_view name = body;
    // Prefixes can be stacked in any order: "C-S-Tab" loses "C-", then "S-", and leaves "Tab". The
    // size test keeps a lone "S-" whole, and "KP-" is not cut because its second character is P.
    while (name.size() > 2 && name[1] == '-') {
        const char m = name[0];
        if (m == 'S' || m == 's') {
            mods |= KEY_MOD_SHIFT;
        } else if (m == 'C' || m == 'c') {
            mods |= KEY_MOD_CTRL;
        } else if (m == 'A' || m == 'a') {
            mods |= KEY_MOD_ALT;
        } else {
            break;
        }
        name.remove_prefix(2);
    }
    const int key = find_pc_key(name);
    if (key < 0) {
        *why = "unknown key {" + std::string(body) + "}";
        return false;
    }
    keystroke k;
    if (!pc_key_stroke(key, mods, &k)) {
        *why = "a PC keyboard has no {" + std::string(body) + "}";
        return false;
    }
    out.push_back({script_kind::key, k, 0});
    return true;
}

static bool parse_script(const std::string& text, std::vector<script_item>& out, std::string* error) {
    out.clear();
    int line = 1;
    std::string why;
    const size_t n = text.size();
    size_t i = 0;
    auto fail = [&](const std::string& message) {
        if (error) *error = "line " + std::to_string(line) + ": " + message;
        out.clear();
        return false;
    };
    auto key = [&](keystroke k) { out.push_back({script_kind::key, k, 0}); };
    while (i < n) {
        const char c = text[i];
        if (c == '\n') {
            line++;
            i++;
        } else if (c == '\r') {
            i++;  // Line ends of any style are layout, not keys.
        } else if (c == '\\') {
            if (i + 1 >= n) return fail("'\\' at the end of the script");
            const char e = text[i + 1];
            i += 2;
            switch (e) {
            case 'e': key(byte_keystroke(0x1B)); break;
            case 'r': key(byte_keystroke('\r')); break;
            case 'n': key(byte_keystroke('\n')); break;
            case 't': key(byte_keystroke('\t')); break;
            case '\\': key(byte_keystroke('\\')); break;
            case '^': key(byte_keystroke('^')); break;
            case '{': key(byte_keystroke('{')); break;
            case '}': key(byte_keystroke('}')); break;
            case 'x': {
                // i is already past the x here. A digit beyond the end of the text counts as bad,
                // the same as a wrong character: \x4 at the end fails, while \x41 gives 4 * 16 + 1
                // = 65, the key for 'A'.
                const int hi = i < n ? hex_value(text[i]) : -1;
                const int lo = i + 1 < n ? hex_value(text[i + 1]) : -1;
                if (hi < 0 || lo < 0) return fail("\\x needs two hexadecimal digits");
                key(byte_keystroke(static_cast<uint8_t>(hi * 16 + lo)));
                i += 2;
                break;
            }
            default:
                return fail(std::string("unknown escape \\") + (e == '\n' ? std::string("<newline>") : std::string(1, e)));
            }
        } else if (c == '^') {
            keystroke k;
            if (i + 1 >= n || !control_key(text[i + 1], &k)) return fail("'^' needs a control key after it (^A..^Z, ^@, ^[, ^\\, ^], ^^, ^_, ^?)");
            key(k);
            i += 2;
        } else if (c == '{') {
            // A '}' on a later line does not count. A forgotten one is then reported at its own
            // line instead of swallowing the keys up to some later brace.
            const size_t close = text.find('}', i + 1);
            const size_t newline = text.find('\n', i + 1);
            if (close == std::string::npos || (newline != std::string::npos && newline < close)) {
                return fail("'{' without '}' on the same line");
            }
            if (!parse_braces(std::string_view(text).substr(i + 1, close - i - 1), out, &why)) return fail(why);
            i = close + 1;
        } else if (static_cast<uint8_t>(c) >= 0x80) {
            const int32_t u = decode_utf8(text.data(), n, &i);
            if (u < 0) return fail("text is not UTF-8");
            const int code = unicode_to_cp437(static_cast<char32_t>(u));
            if (code < 0) return fail("a character code page 437 does not have");
            key(code_page_keystroke(static_cast<uint8_t>(code)));
        } else {
            key(byte_keystroke(static_cast<uint8_t>(c)));
            i++;
        }
    }
    return true;
}

// The back end.

// The random item's own generator (never the game's), so a seed gives the
// same keys whatever the game draws.
static uint64_t random_item_next(uint64_t* state) {
    uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// One key of a random item: mostly moving and commands, less often
// answers, letters and control keys, rarely any byte. Ctrl-X (save and
// quit) and 'Q' (end the character) only when the item allows all keys.
static keystroke random_item_key(script_item& item) {
    static constexpr std::string_view commands =
        "hjklyubn12346789.,;:<>_=+-~!@#$%&*()[]{}|?/'\"`aAbBcCdDeEfFgGiIjJkKlLmMoOpPqrRsStTuUvVwWxzZ ";
    static constexpr std::string_view pc_names[] = {"Up",  "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn",
                                                    "KP1", "KP2",  "KP3",  "KP4",   "KP5",  "KP6", "KP7",  "KP8",
                                                    "KP9", "KP0",  "Ins",  "Del",   "F1",   "Tab"};
    // Each turn draws one number: its value mod 100 picks the group (60, 30 and 10 in a hundred)
    // and the bits from 8 up pick the key. A draw that is turned down goes round again; it moves
    // the generator on but does not count as a key of the item.
    for (;;) {
        const uint64_t r = random_item_next(&item.random_state);
        const unsigned roll = static_cast<unsigned>(r % 100);
        const uint64_t v = r >> 8;
        keystroke k{};
        bool got = true;
        uint8_t byte = 0;
        if (roll < 60) {
            // Picks run through the command characters, then the named keys, then two last values
            // for Escape and Enter. byte stays 0 for a named key, so the test for 'Q' further down
            // does not touch it.
            const uint64_t pick = v % (commands.size() + std::size(pc_names) + 2);
            if (pick < commands.size()) {
                byte = static_cast<uint8_t>(commands[pick]);
                k = byte_keystroke(byte);
            } else if (pick < commands.size() + std::size(pc_names)) {
                got = pc_key_stroke(find_pc_key(pc_names[pick - commands.size()]), 0, &k);
            } else {
                byte = pick == commands.size() + std::size(pc_names) ? 0x1B : '\r';
                k = byte_keystroke(byte);
            }
        } else if (roll < 90) {
            static constexpr std::string_view answers = "0123456789yn";
            // There are 90 picks: 0 to 11 are the answers, 12 to 63 the letters (12 is 'a', 38 is
            // 'A') and 64 to 89 Ctrl-A to Ctrl-Z.
            const uint64_t pick = v % (answers.size() + 52 + 26);
            if (pick < answers.size()) {
                byte = static_cast<uint8_t>(answers[pick]);
                k = byte_keystroke(byte);
            } else if (pick < answers.size() + 52) {
                const uint64_t l = pick - answers.size();
                byte = static_cast<uint8_t>(l < 26 ? 'a' + l : 'A' + (l - 26));
                k = byte_keystroke(byte);
            } else {
                const char letter = static_cast<char>('A' + (pick - answers.size() - 52));
                // Tested here because control_key leaves byte at 0, which the check at the end
                // would let pass.
                if (letter == 'X' && !item.random_all) continue;
                got = control_key(letter, &k);
            }
        } else {
            byte = static_cast<uint8_t>(v & 0xFF);
            k = byte_keystroke(byte);
        }
        if (!got) continue;
        if (!item.random_all && (byte == 'Q' || byte == 0x18)) continue;
        return k;
    }
}

// Keys reach the game as a player types them. A plain key arrives when the
// game next waits for a key, so that a flush or a poll between two prompts
// never takes a key meant for the later one. A key behind {wait:N} is due
// N ms of virtual time after the key before it was taken: a poll sees it
// once it is due (each poll before then counts 1 ms), and a read that
// waits for it moves the clock there. A {dump} is written when the key
// after it is taken (for a plain key, at the read, after the refresh that
// precedes it); one behind the last key, at the next read.
static bool take_script_key(bool wait) {
    // Returns true when a key went into the BIOS buffer. On false, headless_fill_keys leaves a
    // poll empty-handed and gives a read that waits an Escape.
    const size_t size = headless.script.size();
    size_t key_at = headless.next;
    uint64_t wait_us = 0;
    bool timed = false;
    // Looks ahead without changing the record, since a poll may have to leave everything as it is.
    // Waits before one key add up: {wait:5}{dump}{wait:7} makes it due 12 ms after the last one.
    for (; key_at < size && headless.script[key_at].kind != script_kind::key &&
           headless.script[key_at].kind != script_kind::hangup && headless.script[key_at].kind != script_kind::signal &&
           headless.script[key_at].kind != script_kind::random;
         key_at++) {
        if (headless.script[key_at].kind == script_kind::wait) {
            timed = true;
            wait_us += headless.script[key_at].wait_microseconds;
        }
    }
    // A poll stops here unless a wait stands before the key. Dumps behind the last key are thus
    // left for a read that waits.
    if (!wait && (key_at == size || !timed)) return false;
    if (key_at < size && timed) {
        const uint64_t due = headless.mark_us + wait_us;
        // The program's work between two looks at the keyboard takes time;
        // without it a loop that only polls (resting, running) would never
        // reach the key.
        if (!wait && headless.clock_us < due) headless.clock_us = std::min(headless.clock_us + POLL_MICROSECONDS, due);
        // With {wait:3} and both times at 0, three polls move the clock to 1000, 2000 and 3000,
        // and the third finds the key due. A read that waits jumps to 3000 at once.
        if (headless.clock_us < due) {
            if (!wait) return false;
            headless.clock_us = due;
        }
    }
    for (size_t i = headless.next; i < key_at; i++) {
        if (headless.script[i].kind == script_kind::dump) write_dump();
    }
    // The dumps and waits before the item are now done. The second key of a random item therefore
    // has no wait in front of it and comes only to a read that waits.
    headless.next = key_at;
    if (key_at == size) return false;
    if (headless.script[key_at].kind == script_kind::signal) {
        // As on the console: the signal arrives while the game waits for a
        // key, and the wait then ends interrupted.
        headless.next++;
        // next was moved on before the raise, so a handler that reads keys or does not return here
        // does not meet this signal again.
        std::raise(static_cast<int>(headless.script[key_at].wait_microseconds));
        if (machine_wait_interrupted_hook) machine_wait_interrupted_hook();
        // The wait goes on, as the console's does after EINTR.
        return take_script_key(wait);
    }
    if (headless.script[key_at].kind == script_kind::hangup) {
        // The terminal went away: the same path as the console's lost input.
        headless.next++;
        headless.input_lost = true;
        if (machine_input_lost_hook) {
            machine_input_lost_hook("The terminal has gone away.");
        } else {
            quit_with("The terminal has gone away.");
        }
        return false;
    }
    if (headless.script[key_at].kind == script_kind::random) {
        script_item& item = headless.script[key_at];
        bios_buffer_push(random_item_key(item));
        if (--item.wait_microseconds == 0) headless.next++;
        headless.mark_us = headless.clock_us;
        return true;
    }
    bios_buffer_push(headless.script[key_at].key);
    headless.next++;
    headless.mark_us = headless.clock_us;
    return true;
}

static void headless_final_dump() {
    // Runs once per screen file: headless_fill_keys calls it before it exits, and the back end
    // offers it to the machine as well. headless_set_screen_file arms it again.
    if (headless.final_dump_done) return;
    headless.final_dump_done = true;
    write_dump();
}

static void headless_fill_keys(bool wait) {
    // A poll that finds nothing ends here with the buffer unchanged. A read that waits has to come
    // back with some key, so when the script has none or the input is lost it goes on to the
    // Escape below.
    if (!headless.input_lost && (take_script_key(wait) || !wait)) return;
    if (headless.input_lost && !wait) return;
    if (++headless.exhausted_reads > EXHAUSTED_READ_LIMIT) {
        headless_final_dump();
        report_error("the key script ran out (1000 key reads past its end)");
        std::exit(SCRIPT_EXHAUSTED_STATUS);
    }
    keystroke esc;
    char_keystroke(0x1B, &esc);
    bios_buffer_push(esc);
}

static void headless_present() {}

static bool headless_wait(uint32_t us) {
    if (headless.wait_fails) return false;
    headless.clock_us += us;
    return true;
}

static uint32_t headless_ticks() {
    // The second modulo is for start times before 1970: -1 % 86400 is -1 in C++, and adding a day
    // gives 86399, one second to midnight.
    const int64_t day = ((headless.start_seconds % 86400) + 86400) % 86400;
    return ticks_at_time_of_day(static_cast<uint64_t>(day) * 1000 + headless.clock_us / 1000);
}

static void headless_slice() { headless.clock_us += 1000; }
static void headless_bell() {}
static void headless_restore() {}

static const machine_backend headless_backend = {
    headless_present, headless_fill_keys, headless_wait, headless_ticks,
    headless_slice,   headless_bell,      headless_restore, headless_final_dump,
};

static int64_t headless_clock_seconds() {
    return headless.start_seconds + static_cast<int64_t>(headless.clock_us / 1000000);
}

void headless_reset(int64_t start_seconds) {
    headless = headless_record{};
    headless.start_seconds = start_seconds;
    machine_power_on();
    machine_reset_counters();
    machine_clock_hook = headless_clock_seconds;
    // Dates a headless run prints must not depend on where it runs.
    setenv("TZ", "UTC", 1);
    tzset();
    machine_use_backend(&headless_backend);
}

bool headless_load_keys(const std::string& script, std::string* error) {
    std::vector<script_item> items;
    // Parsed into a list of its own, so a bad script leaves the one in use as it was. Waits at the
    // start of the new script count from the moment of loading, not from the reset.
    if (!parse_script(script, items, error)) return false;
    headless.script = std::move(items);
    headless.next = 0;
    headless.mark_us = headless.clock_us;
    headless.exhausted_reads = 0;
    return true;
}

void headless_set_screen_file(const std::string& path, bool with_colors) {
    headless.screen_path = path;
    headless.screen_colors = with_colors;
    headless.final_dump_done = false;
}

size_t headless_script_left() { return headless.script.size() - headless.next; }
int headless_exhausted_reads() { return headless.exhausted_reads; }
uint64_t headless_clock_microseconds() { return headless.clock_us; }
void headless_advance_clock(uint64_t microseconds) { headless.clock_us += microseconds; }
void headless_set_wait_fails(bool fails) { headless.wait_fails = fails; }
void headless_set_env(const std::string& name, const std::string& value) { headless.env[name] = {true, value}; }
void headless_unset_env(const std::string& name) { headless.env[name] = {false, std::string()}; }

const char* headless_env_lookup(const char* name, bool* found) {
    // There are three answers: no override (*found false), a value, or *found true with a null
    // pointer for a variable marked as unset. The pointer belongs to the map and holds until that
    // name is set again or the machine is reset.
    auto it = headless.env.find(name);
    if (it == headless.env.end()) {
        *found = false;
        return nullptr;
    }
    *found = true;
    return it->second.first ? it->second.second.c_str() : nullptr;
}

[[noreturn]] static void script_failure(const std::string& message) {
    report_error(message.c_str());
    // Marks the final dump as done, so that one asked for during the exit writes nothing.
    headless.final_dump_done = true;
    std::exit(SCRIPT_ERROR_STATUS);
}

static bool read_whole_file(const char* path, std::string* out) {
    file_handle f(std::fopen(path, "rb"));
    if (!f) return false;
    out->clear();
    char buf[8192];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        // Tested before the append, so the text never grows past 16 MiB; exactly 16777216 bytes
        // still pass.
        if (out->size() + got > static_cast<size_t>(LARGEST_SCRIPT_BYTES)) return false;
        out->append(buf, got);
    }
    return !std::ferror(f.get());
}

void headless_start_from_environment() {
    // The screen file is emptied first, so that even a bad script leaves no
    // screen of an earlier run in it.
    const char* screen = std::getenv("QUELMIRE_SCREEN");
    if (screen && *screen && !file_handle(std::fopen(screen, "w"))) {
        script_failure(std::string("cannot write the screen file \"") + screen + "\"");
    }
    int64_t start = static_cast<int64_t>(std::time(nullptr));
    if (const char* clock = std::getenv("QUELMIRE_CLOCK"); clock && *clock) {
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(clock, &end, 10);
        // strtoll reports overflow through errno, a lack of digits by end == clock and trailing
        // text by *end, so "12x" is refused.
        if (errno != 0 || end == clock || *end != '\0' || v < 0) {
            script_failure(std::string("QUELMIRE_CLOCK is not a number of seconds: \"") + clock + "\"");
        }
        start = static_cast<int64_t>(v);
    }
    headless_reset(start);

    if (const char* keys = std::getenv("QUELMIRE_KEYS"); keys && *keys) {
        std::string text;
        if (!read_whole_file(keys, &text)) {
            script_failure(std::string("cannot read the key script \"") + keys + "\"");
        }
        std::string error;
        if (!headless_load_keys(text, &error)) {
            script_failure(std::string("key script \"") + keys + "\", " + error);
        }
    }
    if (screen && *screen) {
        const char* attrs = std::getenv("QUELMIRE_SCREEN_ATTRS");
        headless_set_screen_file(screen, attrs && std::string_view(attrs) == "1");
    }
}
