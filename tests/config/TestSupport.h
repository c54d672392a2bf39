#pragma once
// Shared by the store tests: a private temporary folder and small file helpers (from tests/support).

#include "support/TestFiles.h"

#include <filesystem>
#include <string>
#include <vector>

namespace config_test {

namespace fs = std::filesystem;

// A fresh folder under the system temporary folder, removed with everything in it at the end.
struct TempFolder {
    testsupport::TempDir dir;
    const fs::path path{dir.Path()};
};

using testsupport::ReadFileText;
using testsupport::WriteFileText;

// Names in `folder` that start with `prefix`.
inline std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    return found;
}

inline fs::perms ModeOf(const fs::path& file) { return fs::status(file).permissions() & fs::perms::all; }

}  // namespace config_test
