// Host path texts and DOS path texts, without touching the host: joining
// and normalizing host paths, which drive root holds a host path, and the
// full DOS text of a directory ("C:\QV\LIBRARY").
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace dos {

std::string join(const std::string& directory, const std::string& name);

// An absolute host path without "." and ".." components or doubled slashes.
std::string normalize(const std::string& path);
// path made absolute against base, then normalized.
std::string absolute(const std::string& path, const std::string& base);

// Whether root holds path; *rest gets the part below the root.
bool holds(const std::string& root, const std::string& path, std::string* rest);
// The names of a relative host path ("QV/LIBRARY").
std::vector<std::string> split_host(const std::string& rest);

// Of the roots that hold path, the index of the longest (the first of equal
// ones), with the part below it in *rest; -1 when none holds it.
int deepest_root(const std::vector<std::string>& roots, const std::string& path, std::string* rest);

// A name as given, with a trailing dot ("NAME.") taken away as DOS does.
std::string strip_trailing_dot(const std::string& name);

// "C:\" and the names below the root in upper case, separated by
// backslashes; drive 0 is A.
std::string dos_path_text(int drive, const std::vector<std::string>& names);
// Whether a directory this deep has a full DOS text that fits PATH_TEXT_SIZE.
bool path_fits(const std::vector<std::string>& names);

}  // namespace dos
