/*
 * Keeps the requested row and column in two globals and draws nothing.
 */
#include "monsters/visible_monster_list.h"

int visible_monster_list_row = -1;
int visible_monster_list_column = -1;

void show_visible_monsters(int row, int column, bool) {
    visible_monster_list_row = row;
    visible_monster_list_column = column;
}
