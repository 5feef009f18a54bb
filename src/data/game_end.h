#pragma once
// Closing the game, ghost files, the death menu and signals.

#include <csignal>
#include <cstdint>

// Set by a successful save; the key reader clears it when it waits for a key.
// The signal handlers do nothing while it is set.
extern uint8_t character_saved;
// Interrupts since the last key; written by the interrupt handler.
extern volatile std::sig_atomic_t interrupt_count;
