// A DOS file service over files held in memory: open (for reading), read,
// seek and close of the files it was given, under the paths exactly as
// given; every other call is refused (see dos::RefusingDos). For reading
// data files in tests and fuzz targets without touching the disk.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "tests/support/dos_doubles.h"

namespace dos {

class MemoryFileDos : public RefusingDos {
  public:
    // Adds the file, or gives an existing one new contents (it must not be
    // open then).
    void add_file(const std::string& path, const std::string& bytes) { files_[path] = bytes; }

    // Whether every file opened was closed again.
    bool all_closed() const;
    // How many opens succeeded since the double was made.
    int opens() const { return opens_; }

    int open(const char* path, int mode) override;
    long read(int handle, void* buffer, unsigned long count) override;
    long seek(int handle, long offset, int origin) override;
    int close(int handle) override;

  private:
    static constexpr int MAX_HANDLES = 8;
    static constexpr int FIRST_HANDLE = 5;
    struct Handle {
        const std::string* data = nullptr;
        size_t position = 0;
    };
    Handle* lookup(int handle);

    std::map<std::string, std::string> files_;
    Handle handles_[MAX_HANDLES];
    int opens_ = 0;
};

}  // namespace dos
