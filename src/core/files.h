#pragma once
// Paths, buffered text files and raw descriptor files. Every routine reports
// failure through its result; none prints or quits.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "core/format.h"

// Bytes moved per read or write call by the chunked transfers.
constexpr size_t file_chunk_bytes = 16384;

// Copies path into buf unchanged. 0, or -1 with an empty buf when it does not fit.
int copy_path(char* buf, size_t size, const char* path);

// dir + "/" + file; a file beginning with '/' or '~' is taken as it is, an empty
// dir gives the file alone. For names the program or the player supplies.
// 0, or -1 with an empty buf when the result does not fit.
int join_path(char* buf, size_t size, const char* dir, const char* file);

// join_path for names read from files: refuses (-1, empty buf) an empty name,
// an embedded NUL or control character, an absolute name, a leading '~' and any
// ".." component, so the result always stays below dir.
int join_path_checked(char* buf, size_t size, const char* dir, std::string_view name);
int join_path_checked(char* buf, size_t size, const char* dir, const char* name);

FILE* file_open_stream(const char* path, const char* mode);
// -1 for a null stream, 1 when the close failed, else 0.
int file_close_stream(FILE* stream);
// Creates a fresh temporary file (mkstemp), puts its name in buf and opens it for
// writing. Null when buf is too small or no file could be made. The caller
// deletes the file.
FILE* file_open_temporary(char* buf, size_t size);

// One line of printable ASCII, tabs expanded to stops of 8, character-name
// escapes decoded. 0 with a line, non-zero at the end of the file. Lines longer
// than 1023 characters (or size - 1) come back in pieces.
int file_read_line(FILE* stream, char* buf, size_t size);

// Writes text and a newline. 0, or -1 when the write failed.
int file_write_text(FILE* stream, const char* text);

// Formats into 1024 bytes, decodes the escapes with mode (0 keep, 1 display
// form, 2 plain ASCII) and writes the result with each "%%" written as one '%'.
// 0, or -1 when the write failed.
int file_printf_va(FILE* stream, int mode, const char* fmt, format_arg_list args);
template <typename... A>
int file_printf(FILE* stream, int mode, const char* fmt, const A&... a) {
    const format_arg list[] = {make_format_arg(a)..., format_arg{}};
    return file_printf_va(stream, mode, fmt, format_arg_list{list, sizeof...(A)});
}

// Descriptor files. -1 on failure.
int file_open_binary(const char* path, int flags);
// Creates path for writing with the given permission bits; -1 when it
// already exists (nothing is ever truncated) or cannot be made.
int file_create(const char* path, int permission);
int file_close(int fd);
// 0 when positioned exactly at offset from the start, 1 otherwise, -1 for a bad fd.
int file_seek(int fd, int64_t offset);
// Transfer n bytes in pieces of file_chunk_bytes: 0 when all moved, 1 when a
// piece came up short, -1 for a bad fd or buffer.
int file_read_chunked(int fd, void* buf, size_t n);
int file_write_chunked(int fd, const void* buf, size_t n);
// No locking is done: -1 for a bad fd, else 0.
int file_lock_stub(int fd);

// Waits until the file's data is on the disk: 0, or -1.
int file_sync(int fd);
// The same for a directory's entries (after a rename): 0, or -1.
int file_sync_directory(const char* path);

int file_delete(const char* path);
// Writes the bytes to "<path>.new" and renames it over path: 0, or -1 with
// path untouched and no ".new" left.
int file_replace_contents(const char* path, const void* bytes, size_t n, int permission);
int file_rename(const char* from, const char* to);

// -1 when the text file lib_dir_edit/name was modified after the open file fd
// (or fd cannot be examined); 0 otherwise, also when the text file is missing.
int source_newer_than(int fd, const char* name);

// Called around the creation and opening of the save, score and data files.
void file_access_begin();
void file_access_end();
