// A drive layer for tests that fails chosen calls: it passes every call to
// the layer it wraps, except the Nth call of a kind (or every call from the
// Nth on), which gives a chosen result instead.
#pragma once

#include "tests/support/dos_doubles.h"

namespace dos {

class FaultyDos : public ForwardingDos {
  public:
    enum Call {
        OPEN,
        CREATE,
        READ,
        WRITE,
        CLOSE,
        RENAME,
        COMMIT,
        SET_FILE_TIME,
        COMMIT_DIR,
        FIND_FIRST,  // a failed search of a directory, as one that cannot be read
        FIND_NEXT,   // a search failing part way through its directory
        CALL_KINDS
    };

    explicit FaultyDos(DosApi* inner) : ForwardingDos(inner) {}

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
    int commit(int handle) override;
    int close(int handle) override;
    int set_file_time(int handle, const FileTime& time) override;
    int rename(const char* from, const char* to) override;
    int commit_dir(const char* path) override;
    int find_first(const char* spec, unsigned attributes, FindBlock* block) override;
    int find_next(FindBlock* block) override;

  private:
    struct Kind {
        int calls = 0;
        int nth = 0;  // 0: no failure planned
        long result = 0;
        bool repeat = false;
    };
    // Counts the call; true when this one is to fail.
    bool failing(Call call);

    Kind kinds_[CALL_KINDS];
};

}  // namespace dos
