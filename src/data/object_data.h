#pragma once
// The object, artifact, ego and flavor files: parsers and loaders.

#include "data/datafile.h"
#include "state/object_data.h"

// Line parsers; header->records are records of the file's own type.
int parse_object_line(char* line, data_file_header* header);
int parse_artifact_line(char* line, data_file_header* header);
int parse_ego_item_line(char* line, data_file_header* header);
int parse_flavor_line(char* line, data_file_header* header);
// Prepare a header for each file with the record count size_limits gives.
void object_header_init(data_file_header* header);
void artifact_header_init(data_file_header* header);
void ego_item_header_init(data_file_header* header);
void flavor_header_init(data_file_header* header);
// Load each file and publish its list and buffers (and, for kinds and
// flavors, the look hooks of the pref files); quit on failure.
void load_object_file();
void load_artifact_file();
void load_ego_item_file();
void load_flavor_file();
void free_object_file();
void free_artifact_file();
// Puts names (from memory_alloc, holding bytes bytes) in place of the
// artifact name buffer and frees the old one; the records' offsets are the
// caller's.
void replace_artifact_names(char* names, uint32_t bytes);
// The bytes in use in the artifact name and text buffers (0 when there is none).
uint32_t artifact_name_size();
uint32_t artifact_text_size();
void free_ego_item_file();
void free_flavor_file();
