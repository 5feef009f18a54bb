#include "objects/object_stand_ins.h"

#include <cstring>

#include "core/strings.h"
#include "data/object_data.h"
#include "player/player_record.h"

void object_describe_text(char* buffer, size_t size, const object_entry* o)
{
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    if (!o) return;
    const char* text = nullptr;
    if (const artifact_record* a = object_artifact_of(*o); a && artifact_text) {
        text = artifact_text + a->text;
    } else if (const object_kind* k = object_kind_of(*o); k && object_kind_text) {
        text = object_kind_text + k->text;
    }
    if (!text) return;
    std::strncpy(buffer, text, size - 1);
    buffer[size - 1] = '\0';
}

void object_list_properties(const object_entry*, bool, bool) {}

