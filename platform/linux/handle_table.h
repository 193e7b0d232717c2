// The open files of the layer by DOS handle.
#pragma once

#include <memory>

#include "platform/linux/disk.h"

namespace dos {

class HandleTable {
  public:
    // The file's handle, or ERR_TOO_MANY_OPEN_FILES (the file is closed).
    int add(std::unique_ptr<DiskFile> file);

    long read(int handle, void* buffer, unsigned long count);
    long write(int handle, const void* buffer, unsigned long count);
    long seek(int handle, long offset, int origin);
    int commit(int handle);
    int close(int handle);
    int get_time(int handle, FileTime* time);
    int set_time(int handle, const FileTime& time);

  private:
    struct Open {
        std::unique_ptr<DiskFile> file;
        bool time_pending = false;
        bool written_after_time = false;  // the time set is to be put on again at close
        FileTime time{};
    };
    static constexpr int HANDLE_BASE = 5;
    static constexpr int MAX_HANDLES = 64;

    Open* find(int handle);

    Open open_[MAX_HANDLES];
};

}  // namespace dos
