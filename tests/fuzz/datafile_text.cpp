// The nine data-file texts through the line driver and the file's record
// checks, as the loader parses them: the first byte picks the file (its
// value divided by nine, when odd, picks small limits, so full buffers and
// index bounds are reached too).
#include <cstdio>
#include <cstring>
#include <string>

#include "core/strings.h"
#include "data/datafile.h"
#include "fuzz_support.h"

namespace {

void* zeroed(size_t n) {
    void* p = memory_alloc(n ? n : 1);
    std::memset(p, 0, n ? n : 1);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzz_game_start();
    fuzz_input_start();
    if ((data[0] / FUZZ_DATA_FILES) & 1) {
        fuzz_small_limits();
    } else {
        fuzz_shipped_limits();
    }
    const fuzz_data_file& file = fuzz_data_files[data[0] % FUZZ_DATA_FILES];
    data_file_header header{};
    file.init(&header);
    header.records = zeroed(static_cast<size_t>(header.record_count) * header.record_stride);
    if (header.name_capacity) header.names = static_cast<char*>(zeroed(header.name_capacity));
    if (header.text_capacity) header.texts = static_cast<char*>(zeroed(header.text_capacity));
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    FILE* stream = fmemopen(text.data(), text.size(), "r");
    if (!stream) fuzz_fail("fmemopen");
    char line[DATA_FILE_LINE_SIZE];
    int code = edit_file_parse_lines(stream, line, sizeof line, &header, header.line_parser);
    std::fclose(stream);
    if (code < 0 || code >= DATA_FILE_ERROR_COUNT) fuzz_fail("an error code outside the table");
    if (code == 0) {
        if (header.name_bytes > header.name_capacity || header.text_bytes > header.text_capacity)
            fuzz_fail("a buffer count beyond its capacity");
        for (int i = 0; i < header.record_count && code == 0 && header.check_record; i++)
            code = header.check_record(header, i);
    }
    data_file_free(&header);
    fuzz_shipped_limits();
    return 0;
}
