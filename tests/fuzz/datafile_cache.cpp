// The compiled caches (<name>.raw): the first byte picks the file, the rest
// is the cache. A cache the reader accepts must pass the record checks.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "data/datafile.h"
#include "data/limits.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz_game_start();
    fuzz_input_start();
    fuzz_small_limits();
    const fuzz_data_file& file = fuzz_data_files[data[0] % FUZZ_DATA_FILES];
    const std::string path = fuzz_temp_dir() + "cache.raw";
    fuzz_write_file(path, data + 1, size - 1);
    data_file_header header{};
    file.init(&header);
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) fuzz_fail("cannot open the scratch cache");
    const int r = raw_file_read(fd, &header);
    close(fd);
    if (r == 0) {
        if (!header.records) fuzz_fail("an accepted cache without records");
        for (int i = 0; i < header.record_count && header.check_record; i++) {
            if (header.check_record(header, i) != 0) fuzz_fail("an accepted cache fails its record checks");
        }
    } else if (header.records || header.names || header.texts) {
        fuzz_fail("a refused cache left buffers behind");
    }
    data_file_free(&header);
    fuzz_shipped_limits();
    return 0;
}
