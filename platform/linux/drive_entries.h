// The services on one entry of a directory: opening (a drive with a
// changer puts in the disk that has the file), creating, removing,
// renaming and making directories, each keeping the listings true.
#pragma once

#include <string>

#include "platform/linux/drive_map.h"
#include "platform/linux/handle_table.h"
#include "platform/linux/listing_cache.h"
#include "platform/linux/path_resolver.h"

namespace dos {

class DriveEntries {
  public:
    // A change of a directory does not go to stable storage by itself: its
    // program flushes the directory (commit_dir) when it needs that.
    DriveEntries(DriveMap& drives, ListingCache& listings, PathResolver& paths,
                 HandleTable& handles)
        : drives_(drives), listings_(listings), paths_(paths), handles_(handles) {}

    int open(const char* path, int mode);
    int create(const char* path);
    int remove(const char* path);
    int rename(const char* from, const char* to);
    int make_dir(const char* path);
    // An empty directory that is not the current directory of its drive.
    int remove_dir(const char* path);
    // Which file on the host an existing entry is (a device: its name).
    int identity(const char* path, FileIdentity* out);

  private:
    // Whether the leaf is a device's name (in any directory, with any extension).
    static bool device(const Resolved& where);
    // A path that names an entry; invalid_error when its last name is no DOS name.
    int leaf_of(const char* path, int invalid_error, Resolved* where);
    // The entry to open, from another disk of a changer drive if need be.
    int find_for_open(Resolved& where, int mode, Entry* entry);
    // 1: another disk that has the file is put in; 0: none has it; or the
    // read error of a disk.
    int try_other_disk(int drive, const char* upper);
    int move_entry(const Resolved& source, const Resolved& target, const Entry& moving,
                   const std::string& to_name);

    DriveMap& drives_;
    ListingCache& listings_;
    PathResolver& paths_;
    HandleTable& handles_;
};

}  // namespace dos
