// A file read whole through the DOS calls of the platform in force, for the
// tests of the drive layer.
#pragma once

#include <string>

// The file's bytes, or "<error N>" with the DOS result of the open or the
// read that failed.
std::string read_dos_file(const std::string& dos_path);
