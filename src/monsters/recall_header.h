#pragma once
// The one-line header of a race's recall: its name and its two looks.

// Writes the header of the race on the row of the current window.
void write_recall_header(int race, int row);
