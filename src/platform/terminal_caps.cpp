// The terminal description, read apart from the console back end: its header
// defines a macro for every capability name, which would clash with ours.
#include "platform/machine_backend.h"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

// The screen is drawn by moving the cursor; a terminal without cursor
// addressing (TERM=dumb, a printing terminal) would get every cell on a new
// line.
bool terminal_can_position_cursor(const char* term, int fd) {
    int error = 0;
    if (setupterm(term, fd, &error) != OK) return true;
    const char* cup = tigetstr("cup");
    const bool ok = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
    del_curterm(cur_term);
    return ok;
}
