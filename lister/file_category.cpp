/*
 * Gives the catalog categories their shared behaviour: the base class starts with empty buffers,
 * the derived constructors fill in the pattern, and both kinds read names through
 * read_name_record.
 */
#include "lister/file_category.h"

#include <cstring>

#include "datafile/name_reader.h"
#include "lister/lister_strings.h"

FileCategory::FileCategory(DosFile* report_stream) : report(report_stream) {
    std::memset(pattern, 0, sizeof pattern);
    std::memset(directory, 0, sizeof directory);
}

// An empty directory stands for the current one; ApplianceCategory overrides this to build a path.
void FileCategory::set_directory() { std::memset(directory, 0, sizeof directory); }

DataFileCategory::DataFileCategory(DosFile* report_stream, const char* file_pattern)
    : FileCategory(report_stream) {
    copy_bounded(pattern, file_pattern, PATTERN_SIZE);
}

int DataFileCategory::read_names(DosFile* file, NameRecord* record) {
    return read_name_record(file, record);
}

GroupFileCategory::GroupFileCategory(DosFile* report_stream, const char* file_pattern)
    : FileCategory(report_stream) {
    copy_bounded(pattern, file_pattern, PATTERN_SIZE);
}

int GroupFileCategory::read_names(DosFile* file, NameRecord* record) {
    return read_name_record(file, record);
}
