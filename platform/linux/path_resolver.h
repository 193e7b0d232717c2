// DOS paths taken apart: the drive, the disk in it, the directory on the
// disk and the last name. Names are looked up without regard to case in
// the cached listings; ".." at a drive's root stays at the root.
#pragma once

#include <string>
#include <vector>

#include "platform/core/dos_names.h"
#include "platform/linux/drive_map.h"
#include "platform/linux/listing_cache.h"

namespace dos {

struct Resolved {
    Place place;                           // the directory the path names, or holds the leaf
    std::vector<std::string> directories;  // its names below the root
    std::string leaf;                      // the last name as given; empty for a directory path
    bool leaf_valid = false;               // a DOS name; then leaf_upper is its upper case
    char leaf_upper[NAME_SIZE] = {};
};

class PathResolver {
  public:
    PathResolver(DriveMap& drives, ListingCache& cache) : drives_(drives), cache_(cache) {}

    // with_leaf: the last name is the leaf, not a directory to go into.
    int resolve(const char* path, bool with_leaf, Resolved* out);
    // The directory of the names below the root of the disk in the drive.
    Place place(int drive, const std::vector<std::string>& names) const;
    // The entry of the leaf, if there is one; else *error (if given) says
    // why (see ListingCache::lookup).
    bool find_leaf(const Resolved& where, Entry* out, int* error = nullptr) {
        return cache_.lookup(where.place, where.leaf_upper, out, error);
    }

  private:
    int enter(const std::string& token, Place* at, std::vector<std::string>* names);

    DriveMap& drives_;
    ListingCache& cache_;
};

}  // namespace dos
