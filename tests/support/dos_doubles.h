// The two bases of the tests' drive layers. A double derives from the one
// that fits and overrides only the calls it changes:
//
//   RefusingDos   offers nothing: every call fails as DOS answers a
//                 function it does not have. Its int and long calls give
//                 ERR_INVALID_FUNCTION (get_current_drive too: there is no
//                 current drive), drive_exists() and verify() say no, and
//                 set_current_drive() and set_verify() change nothing.
//                 Every call that reaches it is counted, so a test can see
//                 that the code asked for nothing the double serves not.
//   ForwardingDos passes every call to the layer it wraps.
#pragma once

#include "platform/api/dos_api.h"

namespace dos {

class RefusingDos : public DosApi {
  public:
    // How many calls were refused since the double was made.
    int refused_calls() const { return refused_; }

    int open(const char* path, int mode) override;
    int create(const char* path) override;
    long read(int handle, void* buffer, unsigned long count) override;
    long write(int handle, const void* buffer, unsigned long count) override;
    long seek(int handle, long offset, int origin) override;
    int commit(int handle) override;
    int close(int handle) override;
    int get_file_time(int handle, FileTime* time) override;
    int set_file_time(int handle, const FileTime& time) override;
    int remove(const char* path) override;
    int rename(const char* from, const char* to) override;

    int make_dir(const char* path) override;
    int commit_dir(const char* path) override;
    int change_dir(const char* path) override;
    int get_current_drive() override;
    void set_current_drive(int drive) override;
    bool drive_exists(int drive) override;
    int get_current_dir(int drive, char* buffer, int size) override;
    int find_first(const char* spec, unsigned attributes, FindBlock* block) override;
    int find_next(FindBlock* block) override;
    int get_free_space(int drive, FreeSpace* space) override;

    void set_verify(bool on) override;
    bool verify() override;

  protected:
    // Counts the call; ERR_INVALID_FUNCTION.
    int refuse();

  private:
    int refused_ = 0;
};

class ForwardingDos : public DosApi {
  public:
    explicit ForwardingDos(DosApi* inner) : inner_(inner) {}

    DosApi* inner() const { return inner_; }

    int open(const char* path, int mode) override;
    int create(const char* path) override;
    long read(int handle, void* buffer, unsigned long count) override;
    long write(int handle, const void* buffer, unsigned long count) override;
    long seek(int handle, long offset, int origin) override;
    int commit(int handle) override;
    int close(int handle) override;
    int get_file_time(int handle, FileTime* time) override;
    int set_file_time(int handle, const FileTime& time) override;
    int remove(const char* path) override;
    int rename(const char* from, const char* to) override;

    int make_dir(const char* path) override;
    int commit_dir(const char* path) override;
    int change_dir(const char* path) override;
    int get_current_drive() override;
    void set_current_drive(int drive) override;
    bool drive_exists(int drive) override;
    int get_current_dir(int drive, char* buffer, int size) override;
    int find_first(const char* spec, unsigned attributes, FindBlock* block) override;
    int find_next(FindBlock* block) override;
    int find_close(FindBlock* block) override;
    int same_file(const char* a, const char* b) override;
    int get_free_space(int drive, FreeSpace* space) override;

    void set_verify(bool on) override;
    bool verify() override;

  private:
    DosApi* inner_;
};

}  // namespace dos
