#include "platform/linux/drive_map.h"

#include <errno.h>
#include <sys/stat.h>

#include <cstring>

#include "common/text.h"
#include "platform/core/dos_names.h"
#include "platform/core/dos_paths.h"
#include "platform/linux/disk_list.h"
#include "platform/linux/host_directory_disk.h"
#include "platform/linux/image_disk.h"

namespace dos {

namespace {

using Roots = std::vector<std::vector<std::string>>;

// The roots in drive order, each with its drive and disk.
struct RootList {
    std::vector<std::string> roots;
    std::vector<int> drives;
    std::vector<int> disks;
    void add(const std::string& root, int drive, int disk) {
        roots.push_back(root);
        drives.push_back(drive);
        disks.push_back(disk);
    }
};

// Every name a DOS name; else the first that is not in *bad.
bool dos_names(const std::vector<std::string>& names, std::string* bad) {
    for (const std::string& name : names) {
        if (name_valid(name.c_str(), name.size())) continue;
        if (bad != nullptr) *bad = name;
        return false;
    }
    return true;
}

}  // namespace

std::vector<DriveSetting> read_drive_settings(
    const std::function<const char*(const char*)>& get_env, const std::string& host_cwd) {
    std::vector<DriveSetting> settings(DRIVE_COUNT);
    for (int d = 0; d < DRIVE_COUNT; ++d) {
        char name[] = "DOS_DRIVE_X";
        name[10] = static_cast<char>('A' + d);
        const char* value = get_env(name);
        if (value == nullptr || value[0] == '\0') {
            name[10] = static_cast<char>('a' + d);
            const char* lower = get_env(name);
            if (lower != nullptr || value == nullptr) value = lower;
            if (lower == nullptr) name[10] = static_cast<char>('A' + d);
        }
        if (value == nullptr) continue;
        DriveSetting& setting = settings[static_cast<size_t>(d)];
        setting.variable = name;
        setting.value = value;
        for (const ListEntry& entry : list_entries(value, host_cwd)) {
            if (entry.refusal.empty())
                setting.roots.push_back(entry.path);
            else
                setting.refused.push_back({entry.path, entry.refusal});
        }
    }
    return settings;
}

void DriveMap::read_environment(const std::function<const char*(const char*)>& get_env,
                                Roots* roots) {
    roots->assign(DRIVE_COUNT, {});
    std::vector<DriveSetting> settings = read_drive_settings(get_env, host_cwd_);
    for (int d = 0; d < DRIVE_COUNT; ++d) {
        DriveSetting& setting = settings[static_cast<size_t>(d)];
        std::string letter = std::string(1, static_cast<char>('A' + d)) + ":";
        for (const RefusedDisk& refused : setting.refused) {
            std::string outcome = setting.roots.empty() ? letter + " is not mapped"
                                                        : "left out of the disks of " + letter;
            warnings_.push_back(setting.variable + ": " + refused.path + ": " + refused.reason +
                                "; " + outcome);
            if (refusals_[d].empty()) refusals_[d] = warnings_.back();
        }
        (*roots)[static_cast<size_t>(d)] = std::move(setting.roots);
    }
}

bool DriveMap::choose_start(Roots* roots, std::string* problem) {
    RootList all;
    for (int d = 0; d < DRIVE_COUNT; ++d)
        for (size_t k = 0; k < (*roots)[static_cast<size_t>(d)].size(); ++k)
            all.add((*roots)[static_cast<size_t>(d)][k], d, static_cast<int>(k));
    std::string rest;
    int best = deepest_root(all.roots, host_cwd_, &rest);
    if (best < 0) {
        if (!(*roots)[2].empty()) {
            *problem = "current directory: " + host_cwd_ +
                       ": on no mapped drive, and DOS_DRIVE_C maps C: elsewhere";
            return false;
        }
        // A DOS_DRIVE_C whose folders were all refused leaves C: absent: the
        // current directory is no stand-in for a mistyped folder, or the
        // programs would take it for the hard disk and write there.
        if (!refusals_[2].empty()) {
            *problem = "current directory: " + host_cwd_ +
                       ": not taken for C:, since DOS_DRIVE_C is set but refused";
            return false;
        }
        (*roots)[2].push_back(host_cwd_);
        current_drive_ = 2;
        return true;
    }
    std::vector<std::string> names = split_host(rest);
    std::string bad;
    if (!dos_names(names, &bad)) {
        *problem = "current directory: " + host_cwd_ + ": has a name that is no DOS name: " + bad;
        return false;
    }
    if (!path_fits(names)) {
        *problem = "current directory: " + host_cwd_ + ": too deep for a DOS path";
        return false;
    }
    current_drive_ = all.drives[static_cast<size_t>(best)];
    drives_[current_drive_].disk = all.disks[static_cast<size_t>(best)];
    drives_[current_drive_].current = names;
    return true;
}

void DriveMap::make_disks(const Roots& roots) {
    std::shared_ptr<const HostDiskContext> context = make_host_disk_context(roots);
    for (int d = 0; d < DRIVE_COUNT; ++d)
        for (const std::string& root : roots[static_cast<size_t>(d)])
            drives_[d].disks.push_back(disk_kind(root) == DiskKind::IMAGE
                                           ? make_image_disk(root)
                                           : make_host_directory_disk(root, d, context));
}

bool DriveMap::start(const std::function<const char*(const char*)>& get_env, const char* host_cwd,
                     DriveTestHooks* test, std::string* problem) {
    std::string ignored;
    if (problem == nullptr) problem = &ignored;
    test_ = test;
    if (host_cwd == nullptr || host_cwd[0] != '/') {
        *problem = "current directory: cannot be read";
        return false;
    }
    host_cwd_ = real_path(host_cwd, "/");
    Roots roots;
    read_environment(get_env, &roots);
    if (!choose_start(&roots, problem)) return false;
    make_disks(roots);
    for (int d = 0; d < DRIVE_COUNT; ++d) report(d);
    return true;
}

void DriveMap::insert(int drive, int k) {
    drives_[drive].disk = k;
    drives_[drive].current.clear();
    report(drive);
}

void DriveMap::report(int drive) {
    if (test_ == nullptr) return;
    bool on = drives_[drive].mapped();
    test_->current_disk[drive] = on ? drives_[drive].disk : -1;
    test_->drive_root[drive] = on ? drives_[drive].inserted().root() : "";
}

int DriveMap::parse_drive(const char** path) const {
    const char* p = *path;
    if (p[0] != '\0' && p[1] == ':') {
        char letter = text::ascii_upper(p[0]);
        if (letter < 'A' || letter > 'Z') return ERR_INVALID_DRIVE;
        int drive = letter - 'A';
        if (!drives_[drive].mapped()) return ERR_INVALID_DRIVE;
        *path = p + 2;
        return drive;
    }
    return current_drive_;
}

std::string DriveMap::host_of(int drive, const std::vector<std::string>& names) const {
    std::string host = drives_[drive].inserted().root();
    for (const std::string& name : names) host = join(host, name);
    return host;
}

int DriveMap::host_to_dos(const char* host_path, std::string* text) const {
    RootList inserted;
    for (int d = 0; d < DRIVE_COUNT; ++d)
        if (drives_[d].mapped()) inserted.add(drives_[d].inserted().root(), d, drives_[d].disk);
    std::string candidates[2];
    candidates[0] = absolute(host_path, host_cwd_);
    candidates[1] = real_path(host_path, host_cwd_);
    for (const std::string& path : candidates) {
        std::string rest;
        int best = deepest_root(inserted.roots, path, &rest);
        if (best < 0) continue;
        std::vector<std::string> names = split_host(rest);
        if (!dos_names(names, nullptr)) continue;
        *text = dos_path_text(inserted.drives[static_cast<size_t>(best)], names);
        return 0;
    }
    return ERR_PATH_NOT_FOUND;
}

}  // namespace dos
