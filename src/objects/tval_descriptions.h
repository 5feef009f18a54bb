#pragma once
// The category text of each object type, for the Item Information screen.

// The sentence of a type, or null for a type without one.
const char* tval_description(int tval);
