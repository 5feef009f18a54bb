/*
 * Picks one choice evenly by reading the file twice: the first pass counts the choices up to the
 * header's number, and the second goes back and reads forward to the drawn one.
 */
#include "monsters/random_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "core/random.h"
#include "core/lib_paths.h"

int get_random_line(const char* file, char* out) {
    out[0] = '\0';
    char path[1024];
    if (!lib_dir_file || join_path_checked(path, sizeof path, lib_dir_file, file) != 0) return -1;
    FILE* stream = file_open_stream(path, "r");
    if (!stream) return -1;
    char line[1024];
    int result = 1;
    if (file_read_line(stream, line, sizeof line) == 0) {
        char* end = nullptr;
        const long wanted = std::strtol(line, &end, 10);
        // When end has not moved, the first line held no number at all.
        if (end != line && wanted >= 1) {
            // Lines 3 .. N + 2 are the choices; count those present so that
            // a count larger than the file still picks a real line.
            long present = 0;
            // Remembered before the unused second line, so both passes have to skip that line
            // themselves.
            const long position = std::ftell(stream);
            if (file_read_line(stream, line, sizeof line) == 0) {
                while (present < wanted && file_read_line(stream, line, sizeof line) == 0) present++;
            }
            if (present > 0 && std::fseek(stream, position, SEEK_SET) == 0) {
                const long r = random_below(static_cast<int32_t>(present));
                bool ok = file_read_line(stream, line, sizeof line) == 0;
                // Reads r + 1 lines, so r = 0 stops on the first choice; a failed read ends the
                // loop and leaves the result at 1.
                for (long i = 0; ok && i <= r; i++) ok = file_read_line(stream, line, sizeof line) == 0;
                if (ok) {
                    // A longer line is cut to 79 characters, and strncpy then leaves no terminator
                    // of its own.
                    std::strncpy(out, line, RANDOM_LINE_SIZE - 1);
                    out[RANDOM_LINE_SIZE - 1] = '\0';
                    result = 0;
                }
            }
        }
    }
    file_close_stream(stream);
    return result;
}
