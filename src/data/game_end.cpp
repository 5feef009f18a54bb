/*
 * Gives two process-wide variables their storage, with both starting at zero.
 */
#include "data/game_end.h"

uint8_t character_saved = 0;
volatile std::sig_atomic_t interrupt_count = 0;
