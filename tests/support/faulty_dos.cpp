#include "tests/support/faulty_dos.h"

namespace dos {

void FaultyDos::fail(Call call, int nth, long result, bool repeat) {
    Kind& kind = kinds_[call];
    kind.nth = nth;
    kind.result = result;
    kind.repeat = repeat;
}

void FaultyDos::clear() {
    for (Kind& kind : kinds_) kind = Kind{};
}

bool FaultyDos::failing(Call call) {
    Kind& kind = kinds_[call];
    ++kind.calls;
    if (kind.nth <= 0) return false;
    return kind.repeat ? kind.calls >= kind.nth : kind.calls == kind.nth;
}

int FaultyDos::open(const char* path, int mode) {
    if (failing(OPEN)) return static_cast<int>(kinds_[OPEN].result);
    return inner()->open(path, mode);
}

int FaultyDos::create(const char* path) {
    if (failing(CREATE)) return static_cast<int>(kinds_[CREATE].result);
    return inner()->create(path);
}

long FaultyDos::read(int handle, void* buffer, unsigned long count) {
    if (failing(READ)) {
        long result = kinds_[READ].result;
        // A short read still delivers the bytes it counts.
        if (result > 0) {
            unsigned long part = static_cast<unsigned long>(result) < count
                                     ? static_cast<unsigned long>(result)
                                     : count;
            return inner()->read(handle, buffer, part);
        }
        return result;
    }
    return inner()->read(handle, buffer, count);
}

long FaultyDos::write(int handle, const void* buffer, unsigned long count) {
    if (failing(WRITE)) {
        long result = kinds_[WRITE].result;
        // A short write, as a full disk gives it: only that many bytes land.
        if (result > 0) {
            unsigned long part = static_cast<unsigned long>(result) < count
                                     ? static_cast<unsigned long>(result)
                                     : count;
            return inner()->write(handle, buffer, part);
        }
        return result;
    }
    return inner()->write(handle, buffer, count);
}

int FaultyDos::commit(int handle) {
    if (failing(COMMIT)) return static_cast<int>(kinds_[COMMIT].result);
    return inner()->commit(handle);
}

int FaultyDos::close(int handle) {
    if (failing(CLOSE)) {
        inner()->close(handle);
        return static_cast<int>(kinds_[CLOSE].result);
    }
    return inner()->close(handle);
}

int FaultyDos::set_file_time(int handle, const FileTime& time) {
    if (failing(SET_FILE_TIME)) return static_cast<int>(kinds_[SET_FILE_TIME].result);
    return inner()->set_file_time(handle, time);
}

int FaultyDos::rename(const char* from, const char* to) {
    if (failing(RENAME)) return static_cast<int>(kinds_[RENAME].result);
    return inner()->rename(from, to);
}

int FaultyDos::commit_dir(const char* path) {
    if (failing(COMMIT_DIR)) return static_cast<int>(kinds_[COMMIT_DIR].result);
    return inner()->commit_dir(path);
}

int FaultyDos::find_first(const char* spec, unsigned attributes, FindBlock* block) {
    if (failing(FIND_FIRST)) return static_cast<int>(kinds_[FIND_FIRST].result);
    return inner()->find_first(spec, attributes, block);
}

int FaultyDos::find_next(FindBlock* block) {
    if (failing(FIND_NEXT)) return static_cast<int>(kinds_[FIND_NEXT].result);
    return inner()->find_next(block);
}

}  // namespace dos
