#include "data/player_files.h"

#include <cstring>

#include "core/prompts.h"
#include "core/strings.h"
#include "core/text_output.h"
#include "game/options.h"

uint8_t character_loaded = 0;
uint8_t character_ready = 0;

void prompt_player_name()
{
    // stand-in: no savefile name is derived and no existing savefile is
    // checked for yet; both come with savefile loading.
    static constexpr const char* prompt = "Enter a name for your character: ";
    char name[PLAYER_NAME_SIZE];
    copy_bounded(name, player_settings.full_name, sizeof name);
    put_line(prompt, 0, 0);
    set_cursor_position(0, static_cast<int>(std::strlen(prompt)));
    if (edit_line(name, PLAYER_NAME_SIZE, false)) copy_bounded(player_settings.full_name, name, PLAYER_NAME_SIZE);
    clear_row(0);
}
