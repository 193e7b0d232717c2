// The drive layer's side that faces the host: where a DOS path lies on the
// host and back, and the cached listings to forget after a child process
// changed the disks. Kept apart from dos::DosApi, which is only what a DOS
// program can ask of its drives.
#pragma once

namespace dos {

class HostPathsApi {
  public:
    virtual ~HostPathsApi() = default;

    // dos_to_host: the host path of a DOS path (the entry need not exist;
    // an existing entry is given in its host spelling).
    virtual int dos_to_host(const char* dos_path, char* host_path, int size) = 0;
    // host_to_dos: the DOS form of a host path inside a mapped drive.
    virtual int host_to_dos(const char* host_path, char* dos_path, int size) = 0;
    // Forget every cached directory listing (after a child process ran).
    virtual void drop_caches() = 0;

    // What the programs' diagnostics ask of the layer. A layer without a
    // host behind it answers nothing.
    // The last failed call: its result, and in *host_reason the host's
    // words for it (nullptr when no host call failed in it); 0 when none failed.
    virtual long last_failure(const char** host_reason) {
        *host_reason = nullptr;
        return 0;
    }
    // The host directories of the drive's disks joined by ':', in their
    // order; negative when the drive is unmapped.
    virtual int drive_disks(int /*drive*/, char* /*text*/, int /*size*/) { return -1; }
    // The warning that refused the drive's setting ("" and 0 when none).
    virtual int drive_refusal(int /*drive*/, char* text, int size) {
        if (size > 0) text[0] = '\0';
        return 0;
    }
    // The sub-folders of a host folder, those holding an entry of the name
    // (in any case) first, joined by ':'; returns how many hold it.
    virtual int sub_folders_holding(const char* /*host_folder*/, const char* /*name*/, char* text,
                                    int size) {
        if (size > 0) text[0] = '\0';
        return 0;
    }
    // The host entries the disk in the drive has left out of its
    // directories read so far (names that are no DOS names, names that
    // differ from another only in letter case) and that were not told
    // before: how many, with up to a few of them in text (each a path below
    // the disk's root, ended by a NUL, the list by an empty one) and the
    // disk's host directory in root. They count as told afterwards.
    virtual int left_out_entries(int /*drive*/, char* text, int size, char* root, int root_size) {
        if (size > 1) text[0] = text[1] = '\0';
        if (root_size > 0) root[0] = '\0';
        return 0;
    }
};

}  // namespace dos
