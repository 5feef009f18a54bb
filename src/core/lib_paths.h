#pragma once
// The library's sub-directory paths, each the library path followed by the
// sub-directory name with no trailing separator. Heap strings, built at start-up.

extern char* lib_dir_root;
extern char* lib_dir_edit;
extern char* lib_dir_file;
extern char* lib_dir_help;
extern char* lib_dir_info;
extern char* lib_dir_pref;
extern char* lib_dir_user;
extern char* lib_dir_apex;
extern char* lib_dir_bone;
extern char* lib_dir_data;
extern char* lib_dir_save;
extern char* lib_dir_xtra;
