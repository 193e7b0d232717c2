// The catalog categories: which files a category covers, where they lie
// and how their names are read.
#pragma once

#include "common/sizes.h"
#include "datafile/tagged_format.h"

struct DosFile;

constexpr int PATTERN_SIZE = 13;

class FileCategory {
  public:
    explicit FileCategory(DosFile* report_stream);
    virtual ~FileCategory() = default;
    FileCategory(const FileCategory&) = delete;
    FileCategory& operator=(const FileCategory&) = delete;

    // Reads the names of an open file; 1 or -1.
    virtual int read_names(DosFile* file, NameRecord* record) = 0;
    // Sets directory before a search: here the current directory itself.
    virtual void set_directory();

    DosFile* report;
    char pattern[PATTERN_SIZE];
    char directory[DOS_PATH_SIZE];
};

// A category of data files whose names the name reader finds.
class DataFileCategory : public FileCategory {
  public:
    DataFileCategory(DosFile* report_stream, const char* file_pattern);
    int read_names(DosFile* file, NameRecord* record) override;
};

// A category of group files (moldings, floor panels, windows, entry doors).
class GroupFileCategory : public FileCategory {
  public:
    GroupFileCategory(DosFile* report_stream, const char* file_pattern);
    int read_names(DosFile* file, NameRecord* record) override;
};

class DoorStyleCategory : public DataFileCategory {
  public:
    explicit DoorStyleCategory(DosFile* r) : DataFileCategory(r, "PD*.DAT") {}
};
class CabinetParmCategory : public DataFileCategory {
  public:
    explicit CabinetParmCategory(DosFile* r) : DataFileCategory(r, "PC*.DAT") {}
};
class StandardParmCategory : public DataFileCategory {
  public:
    explicit StandardParmCategory(DosFile* r) : DataFileCategory(r, "PS*.DAT") {}
};
class LayoutParmCategory : public DataFileCategory {
  public:
    explicit LayoutParmCategory(DosFile* r) : DataFileCategory(r, "PL*.DAT") {}
};
class InteriorWoodCategory : public DataFileCategory {
  public:
    explicit InteriorWoodCategory(DosFile* r) : DataFileCategory(r, "PI*.DAT") {}
};
class ExteriorWoodCategory : public DataFileCategory {
  public:
    explicit ExteriorWoodCategory(DosFile* r) : DataFileCategory(r, "PE*.DAT") {}
};
class MoldingCategory : public GroupFileCategory {
  public:
    explicit MoldingCategory(DosFile* r) : GroupFileCategory(r, "*.MGR") {}
};
class FloorPanelCategory : public GroupFileCategory {
  public:
    explicit FloorPanelCategory(DosFile* r) : GroupFileCategory(r, "*.FGR") {}
};
class WindowCategory : public GroupFileCategory {
  public:
    explicit WindowCategory(DosFile* r) : GroupFileCategory(r, "*.WGR") {}
};
class EntryDoorCategory : public GroupFileCategory {
  public:
    explicit EntryDoorCategory(DosFile* r) : GroupFileCategory(r, "*.DGR") {}
};
