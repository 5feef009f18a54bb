#pragma once
// Code page 437, the character set of the PC's text screen and keyboard, and
// its Unicode forms for terminals and screen dumps.

#include <cstdint>
#include <string>

// The Unicode character shown for screen code c; 0 stays 0 (a blank cell).
char32_t cp437_to_unicode(uint8_t c);
// The screen code showing u, or -1 when code page 437 has no such character.
// Codes 01h-1Fh and 7Fh come back for their glyphs, never for control codes.
int unicode_to_cp437(char32_t u);
// Appends u as UTF-8.
void append_utf8(std::string& out, char32_t u);
// Decodes one UTF-8 character at s[*pos] (n bytes in all) and advances *pos;
// an invalid or cut-off sequence gives -1 and advances by one byte.
int32_t decode_utf8(const char* s, size_t n, size_t* pos);
