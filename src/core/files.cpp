/*
 * Wraps the system's file calls for the rest of the game: building paths, reading and writing text
 * streams, and moving binary data through descriptors. Paths pass through bounded buffers, and one
 * that does not fit is refused, not cut short, so no operation lands on a different file. Text
 * input is cleaned while it is read, and binary transfers are split into chunks that must complete
 * in full. Replacing a file combines several of these functions: write a fresh copy, close it,
 * then rename it over the old one. Return codes differ between functions, so check each one before
 * testing for a particular value.
 */
#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/format.h"
#include "core/lib_paths.h"

#ifndef O_BINARY
// Systems without a text mode lack this flag; zero lets the open calls below include it
// everywhere.
#define O_BINARY 0
#endif

// Room for one path handed to the system.
static constexpr size_t path_bytes = 1024;

// The most a text line or a formatted file text may hold, with its terminator.
static constexpr size_t line_bytes = 1024;

// All or nothing: text that does not fit leaves an empty string and returns -1. The terminator
// needs a byte, so a size of 4 takes "abc" but refuses "abcd".
static int store_path(char* buf, size_t size, const std::string& text) {
    if (text.size() >= size) {
        buf[0] = '\0';
        return -1;
    }
    std::memcpy(buf, text.data(), text.size());
    buf[text.size()] = '\0';
    return 0;
}

static bool is_separator(char c) { return c == '/' || c == '\\'; }

// A component ".." anywhere, with either separator (files may come from DOS).
static bool has_parent_component(std::string_view name) {
    size_t start = 0;
    // Start may equal the length, after a trailing separator or for an empty name; the last
    // component is then empty. Whole components are compared, so "a/../b" is caught while "..a"
    // passes.
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !is_separator(name[end])) end++;
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// Keeps a descriptor until it is handed on; closes it otherwise.
struct files_owned_fd {
    int fd = -1;
    ~files_owned_fd() {
        if (fd >= 0) close(fd);
    }
    int release() {
        // Clearing the member first makes the destructor leave the descriptor alone, as it now
        // belongs to the caller.
        int f = fd;
        fd = -1;
        return f;
    }
};

// Reads until the piece is full, the file ends or a real error occurs.
static size_t read_piece(int fd, unsigned char* p, size_t want) {
    // A count below want means the end of the file or an error; the two are not told apart.
    size_t got = 0;
    while (got < want) {
        ssize_t r = read(fd, p + got, want - got);
        if (r < 0) {
            // A signal interrupted the call before any data moved, so it is simply repeated.
            if (errno == EINTR) continue;
            break;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
}

static size_t write_piece(int fd, const unsigned char* p, size_t want) {
    size_t put = 0;
    while (put < want) {
        ssize_t r = write(fd, p + put, want - put);
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // A write that makes no progress ends the loop, which would otherwise spin forever.
        if (r == 0) break;
        put += static_cast<size_t>(r);
    }
    return put;
}

// A full chunk while at least one remains, then whatever is left over.
static size_t piece_size(size_t remaining) { return remaining > file_chunk_bytes - 1 ? file_chunk_bytes : remaining; }

int copy_path(char* buf, size_t size, const char* path) {
    if (!buf || size == 0) return -1;
    return store_path(buf, size, path ? path : "");
}

int join_path(char* buf, size_t size, const char* dir, const char* file) {
    if (!buf || size == 0) return -1;
    if (!dir) dir = "";
    if (!file) file = "";
    // Built apart from buf, which may be dir or file itself.
    std::string text;
    // An absolute or '~' name, or an empty directory, makes the file stand alone. Otherwise "lib"
    // and "a.txt" give "lib/a.txt".
    if (file[0] == '~' || file[0] == '/' || dir[0] == '\0') {
        text = file;
    } else {
        text = dir;
        text += '/';
        text += file;
    }
    return store_path(buf, size, text);
}

int join_path_checked(char* buf, size_t size, const char* dir, std::string_view name) {
    if (!buf || size == 0) return -1;
    // These leading characters include the ones that make join_path drop the directory, so a
    // checked name has to stay below dir.
    bool refused = name.empty() || name[0] == '/' || name[0] == '~' || name[0] == '\\';
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        // This also catches a zero byte inside the view, which would cut the name short once it
        // becomes a C string.
        if (u < 32 || u == 127) refused = true;
    }
    if (refused || has_parent_component(name)) {
        buf[0] = '\0';
        return -1;
    }
    // A view need not end in a terminator, so it is copied before being passed on as a C string.
    const std::string file(name);
    return join_path(buf, size, dir, file.c_str());
}

int join_path_checked(char* buf, size_t size, const char* dir, const char* name) {
    // Handled here because a string_view must not be built from a null pointer.
    if (!name) {
        if (buf && size > 0) buf[0] = '\0';
        return -1;
    }
    return join_path_checked(buf, size, dir, std::string_view(name));
}

FILE* file_open_stream(const char* path, const char* mode) {
    char buf[path_bytes];
    if (!mode || copy_path(buf, sizeof buf, path) != 0) return nullptr;
    return std::fopen(buf, mode);
}

int file_close_stream(FILE* stream) {
    if (!stream) return -1;
    return std::fclose(stream) != 0 ? 1 : 0;
}

FILE* file_open_temporary(char* buf, size_t size) {
    if (!buf || size == 0) return nullptr;
    buf[0] = '\0';
    const char* dir = std::getenv("TMPDIR");
    // A relative TMPDIR would depend on the current directory, so it is ignored. One too long for
    // the name buffer falls back to /tmp below.
    if (!dir || dir[0] != '/') dir = "/tmp";
    char name[path_bytes];
    if (join_path(name, sizeof name, dir, "quelmire.XXXXXX") != 0 &&
        join_path(name, sizeof name, "/tmp", "quelmire.XXXXXX") != 0)
        return nullptr;
    // Refuse before creating anything, so no file is left behind.
    if (std::strlen(name) >= size) return nullptr;
    files_owned_fd fd{mkstemp(name)};
    if (fd.fd < 0) return nullptr;
    FILE* stream = fdopen(fd.fd, "w");
    if (!stream) {
        // mkstemp has already created the file, so it is removed here; the owner closes the
        // descriptor on return.
        unlink(name);
        return nullptr;
    }
    // The stream closes the descriptor from now on; keeping it here too would close it twice.
    fd.release();
    copy_path(buf, size, name);
    return stream;
}

int file_read_line(FILE* stream, char* buf, size_t size) {
    if (!buf || size == 0) return 1;
    buf[0] = '\0';
    // Keeps a byte for the terminator and caps a line at 1023 characters, however large the
    // buffer. A one-byte buffer returns success without consuming input.
    const size_t limit = size > line_bytes ? line_bytes - 1 : size - 1;
    if (limit == 0) return 0;
    if (!stream) return 1;

    // Lines are read a byte at a time; one thread reads a stream, so the
    // stream's lock is not taken for each byte.
    size_t n = 0;
    bool read_any = false;
    bool has_bracket = false;
    bool full = false;
    for (;;) {
        int c = getc_unlocked(stream);
        if (c == EOF) {
            if (!read_any) {
                buf[0] = '\0';
                return 1;
            }
            break;
        }
        // Set before the newline test, so a blank line returns 0 with empty text while the true
        // end returns 1. A last line lacking its newline still counts as a line.
        read_any = true;
        if (c == '\n') break;
        // Tabs become spaces up to the next multiple of 8: at column 3 the stop is 8, and at
        // column 8 it is 16.
        if (c == '\t') {
            // A stop at or past the limit ends the line at the limit.
            size_t stop = (n / 8 + 1) * 8;
            if (stop > limit) stop = limit;
            while (n < stop) buf[n++] = ' ';
        } else if (c >= 32 && c <= 126) {
            // Other bytes are dropped silently, including the carriage return of DOS line endings.
            buf[n++] = static_cast<char>(c);
            if (c == '[') has_bracket = true;
        }
        if (n >= limit) {
            full = true;
            break;
        }
    }
    if (full) {
        // A newline right at the limit belongs to this line, not to an empty next one.
        int c = getc_unlocked(stream);
        while (c == '\r') c = getc_unlocked(stream);
        // Anything else is put back, so the remainder of an overlong line arrives with the next
        // call.
        if (c != '\n' && c != EOF) std::ungetc(c, stream);
    }
    buf[n] = '\0';
    // Decoding works in place and is skipped for lines without a bracket.
    if (has_bracket) decode_text_escapes(buf, 0);
    return 0;
}

int file_write_text(FILE* stream, const char* text) {
    if (!stream) return -1;
    if (!text) text = "";
    if (std::fputs(text, stream) == EOF || std::fputc('\n', stream) == EOF) return -1;
    return 0;
}

int file_printf_va(FILE* stream, int mode, const char* fmt, format_arg_list args) {
    if (!stream) return -1;
    char text[line_bytes];
    // The order matters: arguments are filled in first, then escapes are decoded, and last each
    // "%%" pair shrinks to one '%'. Output never grows in that last step, so out can be the same
    // size as text.
    format_into(text, sizeof text, fmt, args);
    decode_text_escapes(text, mode);
    char out[line_bytes];
    size_t n = 0;
    for (size_t i = 0; text[i] != '\0'; i++) {
        out[n++] = text[i];
        if (text[i] == '%' && text[i + 1] == '%') i++;
    }
    if (n > 0 && std::fwrite(out, 1, n, stream) != n) return -1;
    return 0;
}

int file_open_binary(const char* path, int flags) {
    char buf[path_bytes];
    if (copy_path(buf, sizeof buf, path) != 0) return -1;
    // The mode only matters when the caller's flags ask for creation.
    return open(buf, flags | O_BINARY | O_CLOEXEC, 0644);
}

int file_create(const char* path, int permission) {
    char buf[path_bytes];
    if (copy_path(buf, sizeof buf, path) != 0) return -1;
    // Never truncates: a caller that means to replace a file writes a fresh
    // one and renames it over the old, so existing data survives a failure.
    return open(buf, O_WRONLY | O_CREAT | O_EXCL | O_BINARY | O_CLOEXEC, static_cast<mode_t>(permission) & 07777);
}

int file_close(int fd) {
    if (fd < 0) return -1;
    return close(fd);
}

int file_seek(int fd, int64_t offset) {
    if (fd < 0) return -1;
    off_t at = lseek(fd, static_cast<off_t>(offset), SEEK_SET);
    // Comparing with the requested offset also catches a value that did not survive the conversion
    // to off_t.
    return at >= 0 && static_cast<int64_t>(at) == offset ? 0 : 1;
}

int file_read_chunked(int fd, void* buf, size_t n) {
    if (fd < 0) return -1;
    if (n == 0) return 0;
    if (!buf) return -1;
    auto* p = static_cast<unsigned char*>(buf);
    while (n > 0) {
        const size_t piece = piece_size(n);
        // A file that ends early returns 1, with the buffer possibly filled in part. Zero bytes
        // succeed even with a null buffer, but a negative descriptor is refused first.
        if (read_piece(fd, p, piece) < piece) return 1;
        p += piece;
        n -= piece;
    }
    return 0;
}

int file_write_chunked(int fd, const void* buf, size_t n) {
    if (fd < 0) return -1;
    if (n == 0) return 0;
    if (!buf) return -1;
    const auto* p = static_cast<const unsigned char*>(buf);
    while (n > 0) {
        const size_t piece = piece_size(n);
        // On failure the earlier chunks are already in the file, so the caller must treat its
        // contents as incomplete.
        if (write_piece(fd, p, piece) < piece) return 1;
        p += piece;
        n -= piece;
    }
    return 0;
}

int file_lock_stub(int fd) { return fd < 0 ? -1 : 0; }

int file_sync(int fd) {
    if (fd < 0) return -1;
    return fsync(fd) == 0 ? 0 : -1;
}

int file_sync_directory(const char* path) {
    char buf[path_bytes];
    if (copy_path(buf, sizeof buf, path) != 0) return -1;
    // A directory is opened read-only just to get a descriptor for fsync, which flushes its
    // entries, such as a recent rename.
    const int fd = open(buf, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int r = fsync(fd) == 0 ? 0 : -1;
    close(fd);
    return r;
}

int file_delete(const char* path) {
    char buf[path_bytes];
    if (copy_path(buf, sizeof buf, path) != 0) return -1;
    return std::remove(buf);
}

int file_replace_contents(const char* path, const void* bytes, size_t n, int permission) {
    char fresh[path_bytes];
    // The name is refused if ".new" does not fit, since a shortened one could match another file.
    if (!path || format_bounded(fresh, sizeof fresh, "%s.new", path) + 1 >= sizeof fresh) return -1;
    // Removes a leftover from an interrupted attempt; file_create refuses a name that exists.
    file_delete(fresh);
    const int fd = file_create(fresh, permission);
    if (fd < 0) return -1;
    bool ok = n == 0 || file_write_chunked(fd, bytes, n) == 0;
    // The close stands left of the && so that it runs even after a failed write, and its own
    // failure also stops the rename.
    ok = file_close(fd) == 0 && ok;
    ok = ok && file_rename(fresh, path) == 0;
    if (!ok) {
        // The old file is still untouched here; only the fresh copy is discarded.
        file_delete(fresh);
        return -1;
    }
    return 0;
}

int file_rename(const char* from, const char* to) {
    char a[path_bytes];
    char b[path_bytes];
    if (copy_path(a, sizeof a, from) != 0 || copy_path(b, sizeof b, to) != 0) return -1;
    return std::rename(a, b);
}

int source_newer_than(int fd, const char* name) {
    if (!name || !lib_dir_edit) return 0;
    char path[path_bytes];
    if (join_path(path, sizeof path, lib_dir_edit, name) != 0) return 0;
    struct stat text_info;
    // Without a source text there is nothing to compare, so the answer is 0 before the descriptor
    // is looked at.
    if (stat(path, &text_info) != 0) return 0;
    struct stat file_info;
    // A file that cannot be examined counts as outdated and gives -1, like an older one.
    if (fd < 0 || fstat(fd, &file_info) != 0) return -1;
    const timespec& t = text_info.st_mtim;
    const timespec& f = file_info.st_mtim;
    // Nanoseconds decide only when the seconds match, and equal times count as up to date.
    if (t.tv_sec != f.tv_sec) return t.tv_sec > f.tv_sec ? -1 : 0;
    return t.tv_nsec > f.tv_nsec ? -1 : 0;
}

void file_access_begin() {}

void file_access_end() {}
