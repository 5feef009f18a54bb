#pragma once
// Pending updates, redraws and sub-windows.

#include <cstdint>


// The recalculation, then the redraws, then the sub-windows, each only when
// its word has bits set. Notices are left to handle_notice_flags.
void process_pending_updates();
// The pending_notice handler (pack merging and ordering).
void handle_notice_flags();
// The pending_redraw handler; only in a game with no overlay up.
void redraw_flagged_panels();
// The pending_window handler.
void refresh_subwindows();
// Recomputes messages_in_subwindow.
void note_message_window_open();
// Writes one entry of the command list at the cursor of the active window.
void print_help_entry(const char* text, int indent, int width);
// Installs process_pending_updates and refresh_subwindows behind the
// screen and message hooks, and refresh_status_item behind the map's.
void install_pending_update_hooks();
