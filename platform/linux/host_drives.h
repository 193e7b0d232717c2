// The DOS drive layer over disks: drive X: is the directory named by
// DOS_DRIVE_X (several directories separated by ':' are the disks of a
// drive with an automatic changer). Names are looked up without regard to
// case over a cached listing of each directory. This class gives the DOS
// services over the units that do the work: the drive map, the listings,
// the path resolution, the entry services, the open files and the searches.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/api/dos_api.h"
#include "platform/linux/drive_entries.h"
#include "platform/linux/drive_map.h"
#include "platform/linux/handle_table.h"
#include "platform/linux/host_drives_options.h"
#include "platform/linux/listing_cache.h"
#include "platform/linux/path_resolver.h"
#include "platform/linux/search_table.h"

namespace dos {

class HostDrives : public DosApi, public HostPathsApi {
  public:
    // Maps the drives from the environment; the current drive and its
    // directory follow from host_cwd. nullptr, with the problem's one line
    // in *problem, when the current host directory cannot be a DOS one.
    static std::unique_ptr<HostDrives> create(
        const std::function<const char*(const char*)>& get_env, const char* host_cwd,
        std::string* problem, const HostDrivesOptions& options = {});

    ~HostDrives() override = default;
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
    int same_file(const char* a, const char* b) override;

    int make_dir(const char* path) override;
    int commit_dir(const char* path) override;
    int change_dir(const char* path) override;
    int get_current_drive() override { return drives_.current_drive(); }
    void set_current_drive(int drive) override;
    bool drive_exists(int drive) override;
    int get_current_dir(int drive, char* buffer, int size) override;
    int find_first(const char* spec, unsigned attributes, FindBlock* block) override;
    int find_next(FindBlock* block) override;
    int find_close(FindBlock* block) override;
    int get_free_space(int drive, FreeSpace* space) override;

    void set_verify(bool on) override { verify_ = on; }
    bool verify() override { return verify_; }

    int dos_to_host(const char* dos_path, char* host_path, int size) override;
    int host_to_dos(const char* host_path, char* dos_path, int size) override;
    void drop_caches() override;
    int remove_dir(const char* path) override;
    int set_attributes(const char* path, unsigned attributes) override;
    int current_disk(int drive) const override;
    long last_failure(const char** host_reason) override;
    int drive_disks(int drive, char* text, int size) override;
    int drive_refusal(int drive, char* text, int size) override;
    int sub_folders_holding(const char* host_folder, const char* name, char* text,
                            int size) override;
    int left_out_entries(int drive, char* text, int size, char* root, int root_size) override;

  private:
    explicit HostDrives(const HostDrivesOptions& options);

    // The search a find-first path ("C:\QV\*.DAT") asks for, its listing read
    // afresh; DEVICE_FOUND when it names a device.
    int search_of(const char* path, unsigned attributes, Search* search);
    // The listing (and the open directory) a search of the directory walks.
    int search_listing(const Place& place, unsigned attributes, Search* search);
    // The search a block holds, built again from its directory's listing.
    int rebuilt_search(const FindBlock& block, Search* search);
    // The block of a device found by its name.
    void found_device(const char* spec, FindBlock* block);
    static constexpr int DEVICE_FOUND = 1;
    // The directory ("X:" for none) and the pattern of a find-first path.
    int split_search_path(const char* path, std::string* directory, std::string* pattern) const;

    HostDrivesOptions options_;
    DriveMap drives_;
    ListingCache listings_;
    PathResolver paths_;
    HandleTable handles_;
    SearchTable searches_;
    bool verify_ = false;
    DriveEntries entries_;
    // The last failed call: its result and the host's words for it.
    long failure_ = 0;
    std::string failure_reason_;

    // Keeps a failed call's result with the host error noted in it.
    template <typename Result>
    Result ended(Result result);
    // A call that meets a shortage of descriptors is made once more after
    // the searches under way let go of their open directories.
    template <typename Call>
    int retrying(Call call);
};

}  // namespace dos
