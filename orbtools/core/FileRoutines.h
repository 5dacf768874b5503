// Files and the running program: sizes of regular files, the family's file
// attribute values, a single-instance name held with a file lock for the
// life of the process, and the program's version texts from the INI file
// "<program>.version" beside it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orb {

// Nothing for a missing path and for anything but a regular file (never
// opened, so a FIFO or device cannot block or change).
std::optional<int64_t> RegularFileSize(const char* path);

bool IsFileAttribute(int32_t attr);
bool IsFolderAttribute(int32_t attr);

// Takes the name for this process unless another holder has it: true when
// it was taken already, false when it is now held here; nothing when the
// lock file cannot be made. The lock lives in $XDG_RUNTIME_DIR, or else in
// a private folder of the user's own under the temporary folder, in one
// file whose name escapes "/" (so no name leaves that folder); a process
// that ends, however it ends, frees its names.
std::optional<bool> InstanceNameTaken(std::string_view name);

// The user's run-time folder: $XDG_RUNTIME_DIR when it is the user's own,
// else a private 0700 folder under the temporary folder; nothing when
// neither can be had.
std::optional<std::string> RuntimeFolder();

// The version file of the running program.
std::string ProgramVersionFilePath();
// The entries of the section [StringFileInfo\041904E3] among names that the
// file has; nothing when the file is missing, not a regular file, too large
// or not UTF-8.
std::optional<std::map<std::string, std::string>> ReadVersionFile(const std::string& path,
                                                                  const std::vector<std::string>& names);

}  // namespace orb
