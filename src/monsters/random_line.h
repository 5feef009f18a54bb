#pragma once
// A random line of a random-line file of the "file" directory: the first
// line holds the number of choices, the second is unused, then one choice
// per line.

constexpr int RANDOM_LINE_SIZE = 80;  // 79 characters and the terminator

// 0 with a line copied into out (RANDOM_LINE_SIZE bytes), 1 when the file
// is too short or its count is bad, -1 when it cannot be opened. out is
// empty after any failure.
int get_random_line(const char* file, char* out);
