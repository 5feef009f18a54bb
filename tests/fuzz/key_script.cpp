// The key-script parser: any text either loads or is refused with a line
// number, and a loaded script's length is bounded by the text's.
#include <string>

#include "fuzz_support.h"
#include "platform/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_common_setup();
    headless_reset();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (headless_load_keys(text, &error)) {
        // Every item comes from at least one byte of text.
        if (headless_script_left() > size) fuzz_fail("more script items than bytes");
    } else if (error.rfind("line ", 0) != 0) {
        fuzz_fail("a refused script names no line");
    }
    return 0;
}
