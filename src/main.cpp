#include "platform/startup.h"
#include "player/birth.h"

// stand-in: until the play loop exists, the game makes a new character (again
// when the player asks to load another: there is no savefile menu yet) and ends.
static void make_new_character() {
    while (!run_birth_screens()) {
    }
}

int main(int argc, char** argv) {
    play_game_hook = make_new_character;
    start_program(argc, argv);
}
