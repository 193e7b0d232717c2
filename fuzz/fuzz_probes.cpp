// Fuzz target: the product-kind probe and the LSYSTEM.DAT probe on
// arbitrary bytes. The bytes are served as the one file of an in-memory
// drive; every probe must give one of its named results, close what it
// opened, and neither crash nor hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "datafile/tagged_format.h"
#include "installer/services/install_globals.h"
#include "installer/services/probes.h"
#include "platform/api/dos_api.h"
#include "platform/api/platform.h"

namespace {

// A drive holding "P.PAR" and "\LSYSTEM.DAT", both with the fuzzer's bytes.
class OneFileDos : public dos::DosApi {
  public:
    void load(const uint8_t* data, size_t size) {
        data_ = data;
        size_ = size;
        position_ = 0;
        open_ = false;
        opens_ = 0;
    }
    bool is_open() const { return open_; }
    int opens() const { return opens_; }

    int open(const char* path, int mode) override {
        if (mode != dos::OPEN_READ || open_) return dos::ERR_ACCESS_DENIED;
        if (std::strcmp(path, "P.PAR") != 0 && std::strcmp(path, "\\LSYSTEM.DAT") != 0)
            return dos::ERR_FILE_NOT_FOUND;
        open_ = true;
        ++opens_;
        position_ = 0;
        return HANDLE;
    }
    long read(int handle, void* buffer, unsigned long count) override {
        if (handle != HANDLE || !open_) return dos::ERR_INVALID_HANDLE;
        if (position_ >= size_) return 0;
        size_t left = size_ - position_;
        size_t taken = count < left ? count : left;
        std::memcpy(buffer, data_ + position_, taken);
        position_ += taken;
        return static_cast<long>(taken);
    }
    long seek(int handle, long offset, int origin) override {
        if (handle != HANDLE || !open_) return dos::ERR_INVALID_HANDLE;
        long base = origin == dos::SEEK_FROM_START     ? 0
                    : origin == dos::SEEK_FROM_CURRENT ? static_cast<long>(position_)
                                                       : static_cast<long>(size_);
        long target = base + offset;
        if (target < 0) return dos::ERR_INVALID_FUNCTION;
        position_ = static_cast<size_t>(target);
        return target;
    }
    int close(int handle) override {
        if (handle != HANDLE || !open_) return dos::ERR_INVALID_HANDLE;
        open_ = false;
        return 0;
    }

    // Nothing else is offered: a probe that asks for more gets an error.
    int create(const char*) override { std::abort(); }
    long write(int, const void*, unsigned long) override { std::abort(); }
    int commit(int) override { std::abort(); }
    int get_file_time(int, dos::FileTime*) override { return dos::ERR_INVALID_FUNCTION; }
    int set_file_time(int, const dos::FileTime&) override { std::abort(); }
    int remove(const char*) override { std::abort(); }
    int rename(const char*, const char*) override { std::abort(); }
    int make_dir(const char*) override { std::abort(); }
    int change_dir(const char*) override { std::abort(); }
    int get_current_drive() override { return 2; }
    void set_current_drive(int) override {}
    bool drive_exists(int drive) override { return drive == 2; }
    int get_current_dir(int, char* buffer, int size) override {
        if (size < 4) return dos::ERR_INVALID_FUNCTION;
        std::strcpy(buffer, "C:\\");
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

  private:
    static constexpr int HANDLE = 5;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t position_ = 0;
    bool open_ = false;
    int opens_ = 0;
};

OneFileDos one_file_dos;
Platform fuzz_platform;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_platform.dos = &one_file_dos;
    g_platform = &fuzz_platform;

    one_file_dos.load(data, size);
    uint16_t kind = read_product_kind("P.PAR");
    if (one_file_dos.is_open() || one_file_dos.opens() != 1) std::abort();
    // The file opened, so 255 can only be a stored kind word: a tag, a
    // record header and 42 bytes of the first element at the least.
    constexpr size_t SMALLEST_KIND_FILE = 2 + RECORD_HEADER_SIZE + KIND_CHECK_OFFSET + 2;
    if (kind == KIND_OPEN_FAILED && size < SMALLEST_KIND_FILE) std::abort();

    one_file_dos.load(data, size);
    int16_t lsystem = probe_lsystem("");
    if (one_file_dos.is_open() || one_file_dos.opens() != 1) std::abort();
    if (lsystem != static_cast<int16_t>(KIND_FRAME) && lsystem != static_cast<int16_t>(KIND_EURO) &&
        lsystem != LSYSTEM_BAD_TAG && lsystem != LSYSTEM_NO_VALUE && lsystem != LSYSTEM_BAD_TYPE)
        std::abort();
    return 0;
}
