/*
 * Makes the folders, files and certificates that tests work with. Both certificate getters run the
 * same script through MakeCerts(), each into a folder of its own that lasts until the process
 * ends.
 */
#include "support/TestFiles.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace testsupport {
namespace {

std::filesystem::path MakeCerts(const TempDir& dir) {
    const std::filesystem::path certs = dir.Path() / "certs";
    // The single quotes keep paths with spaces in one piece for the shell; a path that itself
    // holds a single quote would break the command.
    std::string command = std::string("'") + VANTLE_SOURCE_DIR + "/server/make-dev-certs.sh' '" + certs.string() +
                          "' >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("make-dev-certs.sh failed");
    return certs;
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantle-test-XXXXXX").string();
    // mkdtemp() replaces the X's in the buffer itself, so `pattern` holds the real folder name
    // afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error code overload is used because a destructor must not throw; a folder that cannot be
    // removed is left behind.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFileText(const std::filesystem::path& file, const std::string& bytes) {
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

const std::filesystem::path& DevCerts() {
    static TempDir dir;
    // Made on the first call and then reused. `dir` is declared first so that it exists when the
    // script writes into it.
    static const std::filesystem::path certs = MakeCerts(dir);
    return certs;
}

const std::filesystem::path& OtherDevCerts() {
    static TempDir dir;
    static const std::filesystem::path certs = MakeCerts(dir);
    return certs;
}

}  // namespace testsupport
