#include "platform/linux/host_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "platform/linux/host_errors.h"

namespace dos {

namespace {

// Reads of at least this many bytes are taken as a pass through the file.
constexpr unsigned long SEQUENTIAL_READ = 16 * 1024;

class HostFile : public DiskFile {
  public:
    explicit HostFile(int fd) : fd_(fd) {}
    ~HostFile() override {
        if (fd_ >= 0) ::close(fd_);
    }
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    long read_some(void* buffer, unsigned long count) override {
        // Reads this large go through the file from start to end (a copy, a
        // scan of a text): the kernel may read further ahead than it would.
        if (count >= SEQUENTIAL_READ && !advised_) {
            ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);  // advice only: no result to act on
            advised_ = true;
        }
        // The read after one that ended at the size the file's time was
        // taken with: that one met the end (a short read that an error cut
        // shorter ends before it, and the next read reports the error).
        if (end_met_) {
            end_met_ = false;
            if (count > 0) return 0;
        }
        for (;;) {
            ssize_t got = ::read(fd_, buffer, count);
            if (got >= 0) {
                moved(got);
                end_met_ = static_cast<unsigned long>(got) < count && size_known_ &&
                           position_known_ && position_ == size_;
                return static_cast<long>(got);
            }
            if (errno != EINTR) return error_of(errno, ERR_READ_FAULT);
        }
    }

    bool short_read_is_end() const override { return true; }  // always a regular file

    long write_some(const void* buffer, unsigned long count) override {
        for (;;) {
            ssize_t put = ::write(fd_, buffer, count);
            if (put >= 0) {
                forget_end();
                size_known_ = false;
                moved(put);
                return static_cast<long>(put);
            }
            if (errno != EINTR) return error_of(errno, ERR_WRITE_FAULT);
        }
    }

    long seek(long offset, int origin) override;

    int sync() override {
        if (::fsync(fd_) != 0) return error_of(errno, ERR_WRITE_FAULT);
        return 0;
    }

    int get_time(FileTime* time) override {
        struct stat st;
        if (::fstat(fd_, &st) != 0) return error_of(errno, ERR_ACCESS_DENIED);
        forget_end();
        size_ = static_cast<int64_t>(st.st_size);
        size_known_ = true;
        time->seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
        time->nanoseconds = static_cast<int32_t>(st.st_mtim.tv_nsec);
        return 0;
    }

    int set_time(const FileTime& time) override {
        timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(time.seconds);
        times[1].tv_nsec = time.nanoseconds;
        if (::futimens(fd_, times) != 0) return error_of(errno, ERR_ACCESS_DENIED);
        return 0;
    }

    int close() override {
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) return error_of(errno, ERR_WRITE_FAULT);
        return 0;
    }

  private:
    void moved(ssize_t bytes) {
        if (position_known_) position_ += static_cast<int64_t>(bytes);
    }
    void forget_end() { end_met_ = false; }

    int fd_;
    bool advised_ = false;
    // Where the file stands (from its open at the start, while every move
    // went through this file) and its size when its time was last taken:
    // a read that ends there has met the end.
    int64_t position_ = 0;
    bool position_known_ = true;
    int64_t size_ = 0;
    bool size_known_ = false;
    bool end_met_ = false;
};

long HostFile::seek(long offset, int origin) {
    int whence;
    switch (origin) {
        case SEEK_FROM_START:
            whence = SEEK_SET;
            break;
        case SEEK_FROM_CURRENT:
            whence = SEEK_CUR;
            break;
        case SEEK_FROM_END:
            whence = SEEK_END;
            break;
        default:
            return ERR_INVALID_FUNCTION;
    }
    forget_end();
    off_t position = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (position < 0) {
        position_known_ = false;
        return ERR_INVALID_FUNCTION;
    }
    position_ = static_cast<int64_t>(position);
    position_known_ = true;
    return static_cast<long>(position);
}

}  // namespace

std::unique_ptr<DiskFile> make_host_file(int fd) { return std::make_unique<HostFile>(fd); }

}  // namespace dos
