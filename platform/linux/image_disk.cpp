#include "platform/linux/image_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "platform/core/dos_names.h"
#include "platform/linux/image_mount.h"

namespace dos {

namespace {

// The DOS error of a reader result.
int error_of_fat(int result) {
    if (result == fat::NOT_FOUND || result == fat::PATH_NOT_FOUND) return DISK_GONE;
    if (result == fat::NOT_A_FILE) return ERR_ACCESS_DENIED;
    return ERR_READ_FAULT;
}

void fill_status(const fat::Entry& entry, EntryStatus* out) {
    out->directory = (entry.attributes & fat::ATTR_DIRECTORY) != 0;
    out->read_only = (entry.attributes & fat::ATTR_READ_ONLY) != 0;
    out->hidden = (entry.attributes & fat::ATTR_HIDDEN) != 0;
    out->system = (entry.attributes & fat::ATTR_SYSTEM) != 0;
    out->size = out->directory ? 0 : entry.size;
    out->write_seconds = entry.first_cluster == fat::ROOT && out->directory
                             ? dos_local_seconds(0x21, 0)  // the root has no time: 1980-01-01
                             : dos_local_seconds(entry.date, entry.time);
}

// The path inside the image of a disk path below root; false when it is
// not below root.
bool inside(const std::string& root, const std::string& path, std::string* out) {
    if (path.compare(0, root.size(), root) != 0) return false;
    if (path.size() > root.size() && path[root.size()] != '/') return false;
    *out = path.substr(root.size());
    return true;
}

class ImageFile : public DiskFile {
  public:
    ImageFile(std::shared_ptr<ImageMount> mount, const fat::Entry& entry)
        : mount_(std::move(mount)), entry_(entry) {}

    long read_some(void* buffer, unsigned long count) override {
        // The disk written over or swapped since the open: DOS's invalid
        // disk change, a read error; never the new disk's bytes.
        if (!mount_unchanged(*mount_)) return ERR_READ_FAULT;
        if (position_ >= entry_.size) return 0;
        long got = fat::read_file(mount_->volume, entry_, position_, buffer, count);
        if (got < 0) return ERR_READ_FAULT;
        position_ += static_cast<uint32_t>(got);
        return got;
    }
    long write_some(const void*, unsigned long) override { return ERR_WRITE_PROTECTED; }
    long seek(long offset, int origin) override;
    int sync() override { return 0; }
    int get_time(FileTime* time) override {
        time->seconds = dos_local_seconds(entry_.date, entry_.time);
        time->nanoseconds = 0;
        return 0;
    }
    int set_time(const FileTime&) override { return ERR_WRITE_PROTECTED; }
    int close() override {
        mount_.reset();
        return 0;
    }

  private:
    std::shared_ptr<ImageMount> mount_;
    fat::Entry entry_;
    uint32_t position_ = 0;
};

long ImageFile::seek(long offset, int origin) {
    int64_t base = origin == SEEK_FROM_START     ? 0
                   : origin == SEEK_FROM_CURRENT ? int64_t{position_}
                   : origin == SEEK_FROM_END     ? int64_t{entry_.size}
                                                 : -1;
    if (base < 0) return ERR_INVALID_FUNCTION;
    int64_t target = base + offset;
    if (target < 0 || target > 0xFFFFFFFFll) return ERR_INVALID_FUNCTION;
    position_ = static_cast<uint32_t>(target);
    return static_cast<long>(target);
}

// A directory of the image as it was read: its entries' status without
// walking the image again.
class ImageOpenDirectory : public OpenDirectory {
  public:
    ImageOpenDirectory(const fat::Entry& self, std::vector<fat::Entry> entries)
        : self_(self), entries_(std::move(entries)) {}
    int status(EntryStatus* out) override {
        fill_status(self_, out);
        return 0;
    }
    int entry_status(const char* name, EntryStatus* out) override {
        // A search asks in the directory's order: the entry after the last
        // one asked for first, else by name.
        const fat::Entry* entry = nullptr;
        if (next_ < entries_.size() && std::strcmp(entries_[next_].name, name) == 0) {
            entry = &entries_[next_];
        } else {
            if (by_name_.empty())
                for (size_t k = entries_.size(); k > 0; --k) by_name_[entries_[k - 1].name] = k - 1;
            auto found = by_name_.find(name);
            if (found != by_name_.end()) entry = &entries_[found->second];
        }
        if (entry == nullptr) return ERR_FILE_NOT_FOUND;
        next_ = static_cast<size_t>(entry - entries_.data()) + 1;
        fill_status(*entry, out);
        return 0;
    }

  private:
    fat::Entry self_;
    std::vector<fat::Entry> entries_;
    size_t next_ = 0;
    std::unordered_map<std::string, size_t> by_name_;  // the first of equal names
};

// At most this many entries are kept in a mount's directory indexes.
constexpr size_t MAX_INDEXED_ENTRIES = 262144;

using DirectoryIndex = std::unordered_map<std::string, fat::Entry>;

// Keeps the entries of a directory read whole.
void keep_index(ImageMount& mount, uint32_t directory, const std::vector<fat::Entry>& entries) {
    if (mount.directories.count(directory) != 0) return;
    if (mount.directory_entries + entries.size() > MAX_INDEXED_ENTRIES) {
        mount.directories.clear();
        mount.directory_entries = 0;
    }
    DirectoryIndex& index = mount.directories[directory];
    index.reserve(entries.size());
    char upper[NAME_SIZE];
    for (const fat::Entry& entry : entries)
        if (upper_name(entry.name, std::strlen(entry.name), upper, sizeof upper))
            index.emplace(upper, entry);
    mount.directory_entries += entries.size();
}

// The index of a directory: kept, or read now; null when the directory
// cannot be read whole (damage: the reader's own lookup then answers).
const DirectoryIndex* index_of(ImageMount& mount, uint32_t directory) {
    auto found = mount.directories.find(directory);
    if (found != mount.directories.end()) return &found->second;
    std::vector<fat::Entry> entries;
    uint32_t slot = 0;
    fat::Entry entry;
    int result;
    while ((result = fat::read_dir(mount.volume, directory, slot, entry)) == 1)
        entries.push_back(entry);
    if (result != 0) return nullptr;
    keep_index(mount, directory, entries);
    found = mount.directories.find(directory);
    return found != mount.directories.end() ? &found->second : nullptr;
}

// fat::find_entry through the directory indexes: the same answers (the
// same checks of entries that lead back up the path), without a walk of
// each directory. A directory that cannot be read whole is left to the
// reader's lookup.
int find_indexed(ImageMount& mount, const std::string& path, fat::Entry* out) {
    fat::Entry current;
    current.attributes = fat::ATTR_DIRECTORY;
    current.first_cluster = fat::ROOT;
    uint32_t passed[fat::MAX_PATH_DEPTH];
    int depth = 0;
    size_t at = 0;
    auto separator = [](char c) { return c == '/' || c == '\\'; };
    while (at < path.size() && separator(path[at])) ++at;
    while (at < path.size()) {
        size_t end = at;
        while (end < path.size() && !separator(path[end])) ++end;
        char upper[NAME_SIZE];
        bool fits = upper_name(path.data() + at, end - at, upper, sizeof upper);
        while (end < path.size() && separator(path[end])) ++end;
        bool last = end == path.size();
        if ((current.attributes & fat::ATTR_DIRECTORY) == 0) return fat::PATH_NOT_FOUND;
        const DirectoryIndex* index = index_of(mount, current.first_cluster);
        if (index == nullptr) return fat::find_entry(mount.volume, path.c_str(), *out);
        auto found = fits ? index->find(upper) : index->end();
        if (found == index->end()) return last ? fat::NOT_FOUND : fat::PATH_NOT_FOUND;
        current = found->second;
        if ((current.attributes & fat::ATTR_DIRECTORY) != 0) {
            if (current.first_cluster < 2 || depth >= fat::MAX_PATH_DEPTH) return fat::BAD_CHAIN;
            for (int k = 0; k < depth; ++k)
                if (passed[k] == current.first_cluster) return fat::BAD_CHAIN;
            passed[depth++] = current.first_cluster;
        }
        at = end;
    }
    *out = current;
    return fat::OK;
}

class ImageDisk : public Disk {
  public:
    explicit ImageDisk(const std::string& path) : root_(path) {}

    const std::string& root() const override { return root_; }
    int read_directory(const std::string& directory, DirectoryRead* out,
                       std::unique_ptr<OpenDirectory>* keep) override;
    int directory_stamp(const std::string& directory, FileTime* stamp) override;
    int status(const std::string& path, EntryStatus* out) override;
    int identity(const std::string& path, FileIdentity* out) override;
    int open_file(const std::string& path, int mode, std::unique_ptr<DiskFile>* out) override;
    int free_space(FreeSpace* space) override;
    int create_file(const std::string&, std::unique_ptr<DiskFile>*) override {
        return ERR_WRITE_PROTECTED;
    }
    int remove_file(const std::string&) override { return ERR_WRITE_PROTECTED; }
    int rename(const std::string&, const std::string&) override { return ERR_WRITE_PROTECTED; }
    int make_dir(const std::string&) override { return ERR_WRITE_PROTECTED; }
    int remove_dir(const std::string&) override { return ERR_WRITE_PROTECTED; }
    int sync_directory(const std::string&) override { return 0; }  // nothing is ever written

  private:
    // The mount of the disk at the path now, as closely checked as asked,
    // or an error.
    int mounted(MountCheck check, std::shared_ptr<ImageMount>* out);
    // The entry of a disk path.
    int entry_of(const std::string& path, MountCheck check, std::shared_ptr<ImageMount>* mount,
                 fat::Entry* out);
    int list(ImageMount& mount, const fat::Entry& directory, DirectoryRead* out,
             std::vector<fat::Entry>* entries);

    std::string root_;
    std::shared_ptr<ImageMount> mount_;
};

int ImageDisk::mounted(MountCheck check, std::shared_ptr<ImageMount>* out) {
    if (!mount_ || !mount_current(*mount_, root_, check)) {
        std::shared_ptr<ImageMount> fresh = mount_image(root_);
        // Another disk in the same file or device: the files still open on
        // the old one must not read on into the new one.
        if (mount_ && fresh->host_device == mount_->host_device && fresh->inode == mount_->inode)
            mount_->swapped = true;
        mount_ = std::move(fresh);
    }
    if (mount_->opened != fat::OK) return ERR_READ_FAULT;
    *out = mount_;
    return 0;
}

int ImageDisk::entry_of(const std::string& path, MountCheck check,
                        std::shared_ptr<ImageMount>* mount, fat::Entry* out) {
    std::string below;
    if (!inside(root_, path, &below)) return ERR_PATH_NOT_FOUND;
    int result = mounted(check, mount);
    if (result < 0) return result;
    result = find_indexed(**mount, below, out);
    return result == fat::OK ? 0 : error_of_fat(result);
}

int ImageDisk::list(ImageMount& mount, const fat::Entry& directory, DirectoryRead* out,
                    std::vector<fat::Entry>* entries) {
    uint32_t slot = 0;
    fat::Entry entry;
    int result;
    while ((result = fat::read_dir(mount.volume, directory.first_cluster, slot, entry)) == 1) {
        size_t length = std::strlen(entry.name);
        if (!name_valid(entry.name, length)) continue;
        DirectoryEntry item;
        std::memcpy(item.name, entry.name, length + 1);
        item.directory = (entry.attributes & fat::ATTR_DIRECTORY) != 0;
        item.hidden = (entry.attributes & fat::ATTR_HIDDEN) != 0;
        item.system = (entry.attributes & fat::ATTR_SYSTEM) != 0;
        out->entries.push_back(item);
        entries->push_back(entry);
    }
    // Damage part way: the entries before it stand, the listing ends with it.
    out->ending = result == 0 ? 0 : ERR_READ_FAULT;
    return 0;
}

int ImageDisk::read_directory(const std::string& directory, DirectoryRead* out,
                              std::unique_ptr<OpenDirectory>* keep) {
    std::shared_ptr<ImageMount> mount;
    fat::Entry self;
    // A directory is read at a miss (and for a search): the closest look.
    int result = entry_of(directory, MountCheck::MISS, &mount, &self);
    if (result < 0) return result;
    if ((self.attributes & fat::ATTR_DIRECTORY) == 0) return ERR_PATH_NOT_FOUND;
    out->entries.clear();
    out->disk_order = true;
    out->ending = 0;
    std::vector<fat::Entry> entries;
    result = list(*mount, self, out, &entries);
    if (result < 0) return result;
    directory_stamp(directory, &out->stamp);
    if (keep != nullptr) keep->reset(new ImageOpenDirectory(self, std::move(entries)));
    return 0;
}

int ImageDisk::identity(const std::string& path, FileIdentity* out) {
    std::shared_ptr<ImageMount> mount;
    fat::Entry entry;
    int result = entry_of(path, MountCheck::STAT, &mount, &entry);
    if (result < 0) return result;
    struct stat st;
    if (::stat(root_.c_str(), &st) != 0) return ERR_READ_FAULT;
    // The image, and the entry's place in it: its path, one spelling (the
    // image's names are upper case, and it holds no links).
    *out = FileIdentity{};
    out->device = static_cast<uint64_t>(st.st_dev);
    out->inode = static_cast<uint64_t>(st.st_ino);
    inside(root_, path, &out->place);
    for (char& c : out->place) c = text::ascii_upper(c);
    return 0;
}

int ImageDisk::directory_stamp(const std::string&, FileTime* stamp) {
    // The image's own change time (moved by every write and utime); a
    // device has none, its disk's digest stands in.
    std::shared_ptr<ImageMount> mount;
    int result = mounted(MountCheck::STAT, &mount);
    if (result < 0) return result;
    if (mount->device) {
        *stamp = {static_cast<int64_t>(mount->digest >> 1), 0};
    } else {
        *stamp = {mount->ctime_seconds, mount->ctime_nanoseconds};
    }
    return 0;
}

int ImageDisk::status(const std::string& path, EntryStatus* out) {
    std::shared_ptr<ImageMount> mount;
    fat::Entry entry;
    int result = entry_of(path, MountCheck::STAT, &mount, &entry);
    if (result < 0) return result;
    fill_status(entry, out);
    return 0;
}

int ImageDisk::open_file(const std::string& path, int mode, std::unique_ptr<DiskFile>* out) {
    if (mode != OPEN_READ) return ERR_WRITE_PROTECTED;
    std::shared_ptr<ImageMount> mount;
    fat::Entry entry;
    int result = entry_of(path, MountCheck::OPEN, &mount, &entry);
    if (result < 0) return result;
    if ((entry.attributes & fat::ATTR_DIRECTORY) != 0) return ERR_ACCESS_DENIED;
    *out = std::make_unique<ImageFile>(std::move(mount), entry);
    return 0;
}

int ImageDisk::free_space(FreeSpace* space) {
    std::shared_ptr<ImageMount> mount;
    int result = mounted(MountCheck::STAT, &mount);
    if (result < 0) return result;
    long free = fat::free_clusters(mount->volume);
    if (free < 0) return ERR_READ_FAULT;
    const fat::Geometry& g = mount->volume.geometry;
    space->sectors_per_cluster = static_cast<uint16_t>(g.sectors_per_cluster);
    space->bytes_per_sector = static_cast<uint16_t>(g.bytes_per_sector);
    space->available_clusters = static_cast<uint16_t>(free);
    space->total_clusters = static_cast<uint16_t>(g.cluster_count);
    return 0;
}

}  // namespace

int64_t dos_local_seconds(uint16_t date, uint16_t time) {
    std::tm local{};
    local.tm_year = 80 + (date >> 9);
    int month = (date >> 5) & 15;
    int day = date & 31;
    local.tm_mon = (month < 1 ? 1 : month > 12 ? 12 : month) - 1;
    local.tm_mday = day < 1 ? 1 : day;
    local.tm_hour = time >> 11;
    local.tm_min = (time >> 5) & 63;
    local.tm_sec = (time & 31) * 2;
    local.tm_isdst = -1;
    return static_cast<int64_t>(::mktime(&local));
}

DiskKind disk_kind(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return DiskKind::MISSING;
    if (S_ISDIR(st.st_mode)) return DiskKind::FOLDER;
    if (S_ISBLK(st.st_mode)) return DiskKind::IMAGE;
    if (!S_ISREG(st.st_mode)) return DiskKind::NONE;
    // The first sector alone tells; the volume is opened when it is used.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return DiskKind::NONE;
    uint8_t boot[512];
    long got = read_head(fd, boot, sizeof boot);
    ::close(fd);
    if (got != static_cast<long>(sizeof boot)) return DiskKind::NONE;
    fat::Geometry geometry;
    int parsed =
        fat::parse_boot_sector(boot, sizeof boot, static_cast<uint64_t>(st.st_size), geometry);
    return parsed == fat::NOT_FAT ? DiskKind::NONE : DiskKind::IMAGE;
}

std::unique_ptr<Disk> make_image_disk(const std::string& path) {
    return std::make_unique<ImageDisk>(path);
}

}  // namespace dos
