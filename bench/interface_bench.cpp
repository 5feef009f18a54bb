// The interface screens a player waits on: the message history over a full
// log, and a pref dump into a large file.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ui/messages.h"
#include "ui/pref_files.h"
#include "game/message_recall.h"
#include "state/options.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "state/player_record.h"

#include "bench_display.h"

namespace {

bool open_display(benchmark::State& state) {
    if (open_bench_display()) return true;
    state.SkipWithError("no headless display");
    return false;
}

}  // namespace

// A full log of 2047 messages: the first page drawn, then a find that goes to
// the oldest message and draws its page with the found text highlighted.
static void BM_message_recall_full_log(benchmark::State& state) {
    if (!open_display(state)) return;
    *player = player_record{};
    set_up_message_log();
    log_message("the oldest note", 0);
    for (int k = 1; k < MESSAGE_SLOTS - 1; k++) log_message(("m" + std::to_string(k)).c_str(), 0);
    if (logged_message_count() != MESSAGE_SLOTS - 1) {
        state.SkipWithError("the log is not full");
        return;
    }
    std::string error;
    for (auto _ : state) {
        if (!headless_load_keys("/oldest\\r\\e", &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        message_recall_screen();
    }
    free_message_log();
    close_dos_display();
}
BENCHMARK(BM_message_recall_full_log)->Unit(benchmark::kMillisecond);

// One options-sized dump into a pref file of 10,000 lines that holds an older
// section of its kind: read, strip, write and rename.
static void BM_pref_dump_10000_lines(benchmark::State& state) {
    namespace fs = std::filesystem;
    std::string dir = (fs::temp_directory_path() / "quelmire-dump-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no directory");
        return;
    }
    const std::string path = dir + "/user.prf";
    pref_dump dump;
    for (int i = 0; i < 110; i++)
        add_pref_dump_entry(dump, {"# Option 'number " + std::to_string(i) + "'", "Y:option_" + std::to_string(i)});
    // Other lines, then the section, then more lines: 10,000 in all.
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 5000; i++) out << "# A line of the player's own, number " << i << "\n";
    }
    if (!replace_pref_section(path.c_str(), pref_dump_section_names[PREF_DUMP_OPTIONS], dump)) {
        state.SkipWithError("the first dump failed");
        return;
    }
    int lines = 0;
    {
        std::ifstream in(path, std::ios::binary);
        for (std::string line; std::getline(in, line);) lines++;
    }
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        for (int i = 0; lines < 10000; i++, lines++) out << "K:" << i << ":w:42\n";
    }
    for (auto _ : state) {
        if (!replace_pref_section(path.c_str(), pref_dump_section_names[PREF_DUMP_OPTIONS], dump)) {
            state.SkipWithError("a dump failed");
            break;
        }
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}
BENCHMARK(BM_pref_dump_10000_lines)->Unit(benchmark::kMillisecond);
