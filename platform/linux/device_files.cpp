#include "platform/linux/device_files.h"

#include <cstring>
#include <string>

#include "platform/clib/con_io.h"

namespace dos {

namespace {

constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_ENTER = 13;
constexpr int KEY_CTRL_Z = 26;

// A device with nothing behind it.
class NulDevice : public DiskFile {
  public:
    long read_some(void*, unsigned long) override { return 0; }
    long write_some(const void*, unsigned long count) override { return static_cast<long>(count); }
    long seek(long, int) override { return 0; }
    int sync() override { return 0; }
    int get_time(FileTime*) override { return ERR_INVALID_FUNCTION; }
    int set_time(const FileTime&) override { return 0; }  // a device keeps no time
    int close() override { return 0; }
};

// The console: output to the screen, input a line at a time from the
// keyboard, shown as it is typed.
class ConDevice : public NulDevice {
  public:
    long read_some(void* buffer, unsigned long count) override {
        if (line_.empty() && !ended_) read_line();
        size_t given = line_.size() < count ? line_.size() : count;
        std::memcpy(buffer, line_.data(), given);
        line_.erase(0, given);
        return static_cast<long>(given);
    }
    long write_some(const void* buffer, unsigned long count) override {
        const char* bytes = static_cast<const char*>(buffer);
        for (unsigned long i = 0; i < count; ++i) con_putc(static_cast<unsigned char>(bytes[i]));
        return static_cast<long>(count);
    }
    int sync() override {
        con_flush();
        return 0;
    }

  private:
    // One line as DOS's buffered input reads it: Backspace takes back a
    // character, Enter ends the line (CR LF), Ctrl+Z or the end of input
    // end the input.
    void read_line() {
        for (;;) {
            int key = con_getch_or_end();
            if (key < 0 || key == KEY_CTRL_Z) {
                if (key == KEY_CTRL_Z) con_puts("^Z\r\n");
                ended_ = true;
                return;
            }
            if (key == 0) {  // an extended key: its scan code follows
                con_getch_or_end();
                continue;
            }
            if (key == KEY_ENTER) {
                con_puts("\r\n");
                line_ += "\r\n";
                return;
            }
            if (key == KEY_BACKSPACE) {
                if (!line_.empty()) {
                    line_.pop_back();
                    con_puts("\b \b");
                }
                continue;
            }
            line_ += static_cast<char>(key);
            con_putc(key);
        }
    }

    std::string line_;
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<DiskFile> make_device_file(const char* upper) {
    bool console = std::strncmp(upper, "CON", 3) == 0 && (upper[3] == '\0' || upper[3] == '.');
    if (console) return std::make_unique<ConDevice>();
    return std::make_unique<NulDevice>();
}

}  // namespace dos
