// The directories a host directory disk holds open between its calls: the
// ones read last, whose listings' files are opened relative to them, and
// the parent last opened for the reads of the directories in it (no file is
// opened relative to that one: no listing was read through it). Each is
// known by its host path; the descriptors are closed when let go of.
#pragma once

#include <cstdint>
#include <string>

namespace dos {

class KeptDirectories {
  public:
    KeptDirectories() = default;
    ~KeptDirectories() { let_go(); }
    KeptDirectories(const KeptDirectories&) = delete;
    KeptDirectories& operator=(const KeptDirectories&) = delete;

    // Holds fd (a directory just read) open as the one of its path, in the
    // place of the one used longest ago.
    void keep(const std::string& directory, int fd);
    // The kept descriptor of a directory (now the one used last), or -1.
    int kept(const std::string& directory);
    // Lets go of the kept directories at path and below it.
    void forget_below(const std::string& path);

    // The parent held for the reads, when it is the one of this path, or -1.
    int parent(const std::string& path) const;
    // Holds fd as the parent of the reads, in the place of the one before.
    void hold_parent(const std::string& path, int fd);
    void let_go_of_parent();

    // Lets go of every directory held.
    void let_go();

  private:
    struct Kept {
        std::string path;
        int fd = -1;
        uint64_t used = 0;
    };
    static constexpr int KEPT_DIRECTORIES = 4;

    Kept kept_[KEPT_DIRECTORIES];
    uint64_t clock_ = 0;
    Kept parent_;
};

}  // namespace dos
