// Reading a data file's names: the walk over its records to the name data
// or the field-block record.
#pragma once

#include "datafile/tagged_format.h"

struct DosFile;

// Walks the records of a file opened "rb" at its start. Result 1 when the
// walk reached the name data, or a field-block record read up to its
// BLOCK_END; -1 otherwise. The record is zero-filled first; after a failure
// it keeps what was copied into it before. The file is read 4 KiB at a
// time (a catalog file's head in one read) and walked in memory; the
// stream's position after it is not that of the walk's end.
int read_name_record(DosFile* file, NameRecord* record);

// Reads the blocks of a field-block record, the file positioned right after
// its tag. Copies field 415 into short_name and field 481 into long_name.
// Result 1 at BLOCK_END, -1 for a malformed or cut-off record. The stream
// is left right after the last byte the walk used.
int read_field_blocks(DosFile* file, NameRecord* record);
