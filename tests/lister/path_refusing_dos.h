// A drive layer for tests that refuses to create or open the paths it is
// told to (as a read-only directory or an unreadable file would); every
// other call goes through to the layer it wraps.
#pragma once

#include <set>
#include <string>

#include "common/text.h"
#include "tests/support/dos_doubles.h"

class PathRefusingDos : public dos::ForwardingDos {
  public:
    explicit PathRefusingDos(dos::DosApi* inner) : dos::ForwardingDos(inner) {}

    // Paths are compared as given to the call, in upper case.
    void refuse_create(const std::string& path) { refused_create_.insert(upper(path)); }
    void refuse_open(const std::string& path) { refused_open_.insert(upper(path)); }

    int open(const char* path, int mode) override {
        if (refused_open_.count(upper(path))) return dos::ERR_ACCESS_DENIED;
        return dos::ForwardingDos::open(path, mode);
    }
    int create(const char* path) override {
        if (refused_create_.count(upper(path))) return dos::ERR_ACCESS_DENIED;
        return dos::ForwardingDos::create(path);
    }

  private:
    static std::string upper(std::string path) {
        for (char& c : path) c = static_cast<char>(text::ascii_upper(c));
        return path;
    }
    std::set<std::string> refused_create_;
    std::set<std::string> refused_open_;
};
