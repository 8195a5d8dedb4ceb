// Which file a path names: through its symbolic links to the file a write
// replaces (a dangling link names where the file goes), and whether two
// paths name one file, so that no output overwrites another or an input.
#pragma once

#include <filesystem>

namespace ph {

// The path's final target through its symbolic links, which need not exist
// yet. Sets `err` to the system's error number (ELOOP for a loop) when the
// chain cannot be followed, else to 0.
std::filesystem::path followLinks(const std::filesystem::path& path, int& err);

// True when `a` and `b` name one file: the same device and inode where both
// exist, else the same place once their links are followed and the folders
// made absolute. A path whose links cannot be followed names no other file.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace ph
