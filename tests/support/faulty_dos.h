// A drive layer for tests that fails chosen calls: it passes every call to
// the layer it wraps, except the Nth call of a kind (or every call from the
// Nth on), which gives a chosen result instead.
#pragma once

#include "platform/api/dos_api.h"

namespace dos {

class FaultyDos : public DosApi {
  public:
    enum Call { OPEN, CREATE, READ, WRITE, CLOSE, RENAME, COMMIT, SET_FILE_TIME, CALL_KINDS };

    explicit FaultyDos(DosApi* inner) : inner_(inner) {}

    // The nth call (from 1) of the kind gives result (a negative DOS error,
    // or for READ and WRITE a byte count, such as a short write) instead of
    // doing its work; with repeat, every later call of the kind does too. A
    // failed close still closes the file underneath, so nothing leaks.
    void fail(Call call, int nth, long result, bool repeat = false);
    void clear();
    int calls(Call call) const { return kinds_[call].calls; }

    int open(const char* path, int mode) override;
    int create(const char* path) override;
    long read(int handle, void* buffer, unsigned long count) override;
    long write(int handle, const void* buffer, unsigned long count) override;
    long seek(int handle, long offset, int origin) override {
        return inner_->seek(handle, offset, origin);
    }
    int commit(int handle) override;
    int close(int handle) override;
    int get_file_time(int handle, FileTime* time) override {
        return inner_->get_file_time(handle, time);
    }
    int set_file_time(int handle, const FileTime& time) override;
    int remove(const char* path) override { return inner_->remove(path); }
    int rename(const char* from, const char* to) override;

    int make_dir(const char* path) override { return inner_->make_dir(path); }
    int change_dir(const char* path) override { return inner_->change_dir(path); }
    int get_current_drive() override { return inner_->get_current_drive(); }
    void set_current_drive(int drive) override { inner_->set_current_drive(drive); }
    bool drive_exists(int drive) override { return inner_->drive_exists(drive); }
    int get_current_dir(int drive, char* buffer, int size) override {
        return inner_->get_current_dir(drive, buffer, size);
    }
    int find_first(const char* spec, unsigned attributes, FindBlock* block) override {
        return inner_->find_first(spec, attributes, block);
    }
    int find_next(FindBlock* block) override { return inner_->find_next(block); }
    int get_free_space(int drive, FreeSpace* space) override {
        return inner_->get_free_space(drive, space);
    }
    void set_verify(bool on) override { inner_->set_verify(on); }
    bool verify() override { return inner_->verify(); }
    int dos_to_host(const char* dos_path, char* host_path, int size) override {
        return inner_->dos_to_host(dos_path, host_path, size);
    }
    int host_to_dos(const char* host_path, char* dos_path, int size) override {
        return inner_->host_to_dos(host_path, dos_path, size);
    }
    void drop_caches() override { inner_->drop_caches(); }

  private:
    struct Kind {
        int calls = 0;
        int nth = 0;  // 0: no failure planned
        long result = 0;
        bool repeat = false;
    };
    // Counts the call; true when this one is to fail.
    bool failing(Call call);

    DosApi* inner_;
    Kind kinds_[CALL_KINDS];
};

}  // namespace dos
