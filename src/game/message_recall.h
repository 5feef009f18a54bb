#pragma once
// The message history screen.

// Shows the logged messages, newest lowest, until Escape: direction keys
// page and step through them, '/' searches, '&' highlights, '#' goes to an age.
void message_recall_screen();
