// A DOS file service over files held in memory: open, read, seek and close
// of the files it was given, nothing else. For reading data files in the
// name reader's tests and fuzz target without touching the disk.
#pragma once

#include <cstring>
#include <map>
#include <string>

#include "platform/api/dos_api.h"

namespace testing_dos {

// Each open handle points straight at the string stored in files_, so one file can be open several
// times with independent positions. Requests that would change a file or the directory tree come
// back with an error code, and directory searches find nothing.
class MemoryFileDos : public dos::DosApi {
  public:
    // Adding a path again replaces the contents inside the same map entry, so a handle still open
    // on it keeps its position and reads the new bytes. open compares paths byte for byte, without
    // folding case.
    void add_file(const std::string& path, const std::string& bytes) { files_[path] = bytes; }

    int open(const char* path, int mode) override {
        if (mode != dos::OPEN_READ) return dos::ERR_ACCESS_DENIED;
        auto found = files_.find(path);
        if (found == files_.end()) return dos::ERR_FILE_NOT_FOUND;
        // The lowest free slot is taken and FIRST_HANDLE added: the first open returns 5, the
        // eighth at the same time 12, and a ninth runs out of slots.
        for (int h = 0; h < MAX_HANDLES; ++h) {
            if (!handles_[h].data) {
                handles_[h] = Handle{&found->second, 0};
                return h + FIRST_HANDLE;
            }
        }
        return dos::ERR_TOO_MANY_OPEN_FILES;
    }
    int create(const char*) override { return dos::ERR_ACCESS_DENIED; }
    long read(int handle, void* buffer, unsigned long count) override {
        Handle* h = lookup(handle);
        if (!h) return dos::ERR_INVALID_HANDLE;
        // seek allows positions past the end; stopping here also keeps the unsigned subtraction
        // below from wrapping.
        if (h->position >= h->data->size()) return 0;
        unsigned long left = static_cast<unsigned long>(h->data->size() - h->position);
        // With 10 bytes, position 8 and count 4, n is 2; the next read returns 0.
        unsigned long n = count < left ? count : left;
        std::memcpy(buffer, h->data->data() + h->position, n);
        h->position += n;
        return static_cast<long>(n);
    }
    long write(int, const void*, unsigned long) override { return dos::ERR_ACCESS_DENIED; }
    long seek(int handle, long offset, int origin) override {
        Handle* h = lookup(handle);
        if (!h) return dos::ERR_INVALID_HANDLE;
        // An origin that is neither start nor current counts from the end: offset -3 in a 10-byte
        // file gives 7.
        long long base = origin == dos::SEEK_FROM_START ? 0
                         : origin == dos::SEEK_FROM_CURRENT
                             ? static_cast<long long>(h->position)
                             : static_cast<long long>(h->data->size());
        long long target = base + offset;
        // Refused before the position is stored, so a failed seek leaves the handle where it was.
        if (target < 0) return dos::ERR_INVALID_FUNCTION;
        h->position = static_cast<size_t>(target);
        return static_cast<long>(target);
    }
    int commit(int) override { return 0; }
    int close(int handle) override {
        Handle* h = lookup(handle);
        if (!h) return dos::ERR_INVALID_HANDLE;
        *h = Handle{};
        return 0;
    }
    int get_file_time(int, dos::FileTime*) override { return dos::ERR_INVALID_FUNCTION; }
    int set_file_time(int, const dos::FileTime&) override { return dos::ERR_INVALID_FUNCTION; }
    int remove(const char*) override { return dos::ERR_ACCESS_DENIED; }
    int rename(const char*, const char*) override { return dos::ERR_ACCESS_DENIED; }
    int make_dir(const char*) override { return dos::ERR_ACCESS_DENIED; }
    int change_dir(const char*) override { return dos::ERR_PATH_NOT_FOUND; }
    int get_current_drive() override { return 2; }
    void set_current_drive(int) override {}
    bool drive_exists(int drive) override { return drive == 2; }
    int get_current_dir(int, char* buffer, int size) override {
        // The three characters of the root path and the terminating zero need 4 bytes.
        if (size < 4) return dos::ERR_INVALID_FUNCTION;
        std::memcpy(buffer, "C:\\", 4);
        return 0;
    }
    int find_first(const char*, unsigned, dos::FindBlock*) override {
        return dos::ERR_NO_MORE_FILES;
    }
    int find_next(dos::FindBlock*) override { return dos::ERR_NO_MORE_FILES; }
    int get_free_space(int, dos::FreeSpace*) override { return dos::ERR_INVALID_DRIVE; }
    void set_verify(bool) override {}
    bool verify() override { return false; }
    int dos_to_host(const char*, char*, int) override { return dos::ERR_INVALID_FUNCTION; }
    int host_to_dos(const char*, char*, int) override { return dos::ERR_INVALID_FUNCTION; }
    void drop_caches() override {}

    // Lets a test check that no handle was left open.
    bool all_closed() const {
        for (const Handle& h : handles_)
            if (h.data) return false;
        return true;
    }

  private:
    static constexpr int MAX_HANDLES = 8;
    static constexpr int FIRST_HANDLE = 5;
    // A null data pointer marks a free slot; the string belongs to files_.
    struct Handle {
        const std::string* data = nullptr;
        size_t position = 0;
    };
    Handle* lookup(int handle) {
        int index = handle - FIRST_HANDLE;
        if (index < 0 || index >= MAX_HANDLES || !handles_[index].data) return nullptr;
        return &handles_[index];
    }
    // A std::map does not move its elements on insertion, so adding files leaves the pointers in
    // open handles valid.
    std::map<std::string, std::string> files_;
    Handle handles_[MAX_HANDLES];
};

}  // namespace testing_dos
