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
};

}  // namespace dos
