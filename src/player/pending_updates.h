#pragma once
// Pending updates, redraws and sub-windows.

#include <cstdint>

// Set while a sub-window shows the messages, so that the message line does
// not wait at "(+)"; recomputed by the sub-window refresh.
extern uint8_t messages_in_subwindow;
