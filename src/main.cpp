/*
 * Installs run_game as the play hook, then hands control to startup.
 */
#include "game/play_loop.h"
#include "game/startup.h"

int main(int argc, char** argv) {
    play_game_hook = run_game;
    start_program(argc, argv);
}
