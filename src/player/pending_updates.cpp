#include "player/pending_updates.h"

uint8_t messages_in_subwindow = 0;
