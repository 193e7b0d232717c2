// A look at a host folder from outside the drives, for the diagnostics: its
// sub-folders and which of them hold an entry of a given name.
#pragma once

#include <string>

namespace dos {

// The sub-folders of host_folder (hidden ones left out) as host paths joined
// by ':': those that hold an entry named `name` (in any case) first, each
// group in natural name order ("disk2" before "disk10"). Returns how many
// hold it; 0 with an empty list when the folder cannot be read.
int sub_folders_holding(const std::string& host_folder, const std::string& name, std::string* list);

// Natural order of names: runs of digits compare by their value.
bool natural_less(const std::string& a, const std::string& b);

}  // namespace dos
