// Temporary: definitions other branches are still publishing. Weak, so the
// real ones win at link time; this file goes once they are merged.
#include <cstdint>

__attribute__((weak)) int16_t level_rating = 0;
