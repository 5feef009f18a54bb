/*
 * Defines the global path pointers, which hold null from program start until a built string is
 * assigned to them.
 */
#include "core/lib_paths.h"

char* lib_dir_root = nullptr;
char* lib_dir_edit = nullptr;
char* lib_dir_file = nullptr;
char* lib_dir_help = nullptr;
char* lib_dir_info = nullptr;
char* lib_dir_pref = nullptr;
char* lib_dir_user = nullptr;
char* lib_dir_apex = nullptr;
char* lib_dir_bone = nullptr;
char* lib_dir_data = nullptr;
char* lib_dir_save = nullptr;
char* lib_dir_xtra = nullptr;
