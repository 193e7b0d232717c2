// The DOS drive layer over host directories: drive X: is the directory named
// by DOS_DRIVE_X (several directories separated by ':' are the disks of a
// drive with an automatic changer). Names are looked up without regard to
// case over a cached listing of each directory; host entries that are no
// DOS name, that are neither files nor directories, that lose to a case
// duplicate or that are the root of another drive are invisible.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/api/dos_api.h"
#include "platform/core/dos_names.h"

namespace dos {

constexpr int DRIVE_COUNT = 26;

class HostDrives : public DosApi, public HostPathsApi {
  public:
    // Maps the drives from the environment; the current drive and its
    // directory follow from host_cwd. nullptr, with the problem's one line
    // in *problem, when the current host directory cannot be a DOS one.
    static std::unique_ptr<HostDrives> create(
        const std::function<const char*(const char*)>& get_env, const char* host_cwd,
        std::string* problem);

    ~HostDrives() override;
    HostDrives(const HostDrives&) = delete;
    HostDrives& operator=(const HostDrives&) = delete;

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
    int get_current_drive() override { return current_drive_; }
    void set_current_drive(int drive) override;
    bool drive_exists(int drive) override;
    int get_current_dir(int drive, char* buffer, int size) override;
    int find_first(const char* spec, unsigned attributes, FindBlock* block) override;
    int find_next(FindBlock* block) override;
    int get_free_space(int drive, FreeSpace* space) override;

    void set_verify(bool on) override { verify_ = on; }
    bool verify() override { return verify_; }

    int dos_to_host(const char* dos_path, char* host_path, int size) override;
    int host_to_dos(const char* host_path, char* dos_path, int size) override;
    void drop_caches() override;

    // Tests: the four values of the free-space query of a drive, instead of
    // the host file system's.
    void set_free_space_override(int drive, const FreeSpace& space);
    void clear_free_space_override(int drive);
    // Which disk of a changer drive is in it (0 = the first of the list).
    int current_disk(int drive) const;
    // Host path of the root of the disk in the drive ("" when unmapped).
    std::string drive_root(int drive) const;
    // How many times a directory listing was read from the host.
    long listing_reads() const { return listing_reads_; }

    // Host entries of one directory as the layer sees them, sorted by DOS
    // name. A visible host name is a DOS name in some letter case, so it
    // fits the same 13 bytes.
    struct Entry {
        char dos_name[NAME_SIZE];
        char host_name[NAME_SIZE];
        bool directory;
    };
    struct Listing {
        std::vector<Entry> entries;
        timespec stamp{};      // the directory's modification time when read
        bool settled = false;  // a later change shows as a new modification time
        timespec read_at{};    // the coarse clock when it was read
    };

  private:
    HostDrives() = default;

    struct Drive {
        bool mapped = false;
        std::vector<std::string> disks;  // host roots
        int disk = 0;
        std::vector<std::string> current;  // host names below the root
        bool space_overridden = false;
        FreeSpace space{};
    };
    // A DOS path taken apart.
    struct Resolved {
        int drive = 0;
        std::vector<std::string> directories;  // host names below the root
        std::string host_directory;
        std::string leaf;         // the last name as given; empty for a directory path
        bool leaf_valid = false;  // a DOS name; then leaf_upper is its upper case
        char leaf_upper[NAME_SIZE] = {};
    };
    struct Handle {
        int fd = -1;
        bool time_pending = false;
        FileTime time{};
    };
    struct Search {
        std::shared_ptr<const Listing> listing;
        std::string host_directory;
        std::string parent_directory;
        std::string pattern;
        unsigned attributes = 0;
        bool dots = false;
        uint32_t generation = 0;
        uint64_t last_used = 0;
        int dir_fd = -1;  // the searched directory, for the entries' status
    };

    static constexpr int HANDLE_BASE = 5;
    static constexpr int MAX_HANDLES = 64;
    static constexpr int MAX_SEARCHES = 32;

    int parse_drive(const char** path) const;
    int resolve(const char* path, bool with_leaf, Resolved* out);
    std::string host_of(int drive, const std::vector<std::string>& names) const;
    // Listings are kept per drive: what a drive hides depends on the drive.
    static std::string cache_key(int drive, const std::string& host_directory);
    // keep_fd: if given, gets a descriptor of the directory (the caller's to close).
    std::shared_ptr<Listing> read_listing(int drive, const std::string& host_directory,
                                          int* keep_fd = nullptr);
    std::shared_ptr<const Listing> listing(int drive, const std::string& host_directory);
    bool lookup(int drive, const std::string& host_directory, const char* upper, Entry* out);
    // Whether the cached listing is known to be true (asked before a change
    // through the layer); after the change it is updated, or else forgotten.
    bool cache_current(int drive, const std::string& host_directory);
    void forget(int drive, const std::string& host_directory);
    void cache_insert(int drive, const std::string& host_directory, const Entry& entry,
                      bool current);
    void cache_erase(int drive, const std::string& host_directory, const char* upper, bool current);
    std::shared_ptr<Listing> writable_listing(int drive, const std::string& host_directory);
    bool other_root(int drive, const struct stat& st) const;
    bool not_writable(const struct stat& st) const;
    bool invisible_root(int drive, int dir_fd, const std::string& child_path, const char* name,
                        ino_t inode) const;
    Handle* handle_of(int handle);
    int new_handle(int fd);
    static void end_search(Search& search);
    bool fill_found(Search& search, uint32_t index, FindBlock* block);
    int next_match(FindBlock* block, int none_error);
    bool try_other_disk(int drive, const char* upper);

    Drive drives_[DRIVE_COUNT];
    int current_drive_ = 2;
    bool verify_ = false;
    std::string host_cwd_;
    uid_t euid_ = 0;
    gid_t egid_ = 0;
    std::vector<gid_t> groups_;
    struct RootId {
        dev_t device;
        ino_t inode;
        int drive;
    };
    std::unordered_map<std::string, int> root_paths_;  // root -> its drive
    std::vector<RootId> root_ids_;
    std::unordered_set<ino_t> root_inodes_;
    std::unordered_map<std::string, std::shared_ptr<Listing>> cache_;
    size_t cached_entries_ = 0;
    Handle handles_[MAX_HANDLES];
    Search searches_[MAX_SEARCHES];
    uint32_t next_generation_ = 1;
    uint64_t search_clock_ = 0;
    long listing_reads_ = 0;
};

std::unique_ptr<DosApi> make_host_drives(const std::function<const char*(const char*)>& get_env,
                                         const char* host_cwd, std::string* problem);

}  // namespace dos
