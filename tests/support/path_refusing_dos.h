// A drive layer for tests that refuses to create or open the paths it is
// told to (as a read-only directory or an unreadable file would), and to
// search the directories it is told to (as an unreadable directory would:
// the drive layer answers "access denied" when it cannot list one); every
// other call goes through to the layer it wraps.
#pragma once

#include <set>
#include <string>

#include "common/text.h"
#include "tests/support/dos_doubles.h"

class PathRefusingDos : public dos::ForwardingDos {
  public:
    explicit PathRefusingDos(dos::DosApi* inner) : dos::ForwardingDos(inner) {}

    // Paths and search patterns are compared as given to the call, in
    // upper case ("C:\LOCKED\*.*" and "\LOCKED\*.*" are different).
    void refuse_create(const std::string& path) { refused_create_.insert(upper(path)); }
    void refuse_open(const std::string& path) { refused_open_.insert(upper(path)); }
    void refuse_search(const std::string& spec) { refused_search_.insert(upper(spec)); }

    int open(const char* path, int mode) override {
        if (refused_open_.count(upper(path))) return dos::ERR_ACCESS_DENIED;
        return dos::ForwardingDos::open(path, mode);
    }
    int create(const char* path) override {
        if (refused_create_.count(upper(path))) return dos::ERR_ACCESS_DENIED;
        return dos::ForwardingDos::create(path);
    }
    int find_first(const char* spec, unsigned attributes, dos::FindBlock* block) override {
        if (refused_search_.count(upper(spec))) return dos::ERR_ACCESS_DENIED;
        return dos::ForwardingDos::find_first(spec, attributes, block);
    }

  private:
    static std::string upper(std::string name) {
        for (char& c : name) c = static_cast<char>(text::ascii_upper(c));
        return name;
    }
    std::set<std::string> refused_create_;
    std::set<std::string> refused_open_;
    std::set<std::string> refused_search_;
};
