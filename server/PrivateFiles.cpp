/*
 * Makes owner-only folders and files with POSIX calls, and reports modes that let others in.
 * Making a file first makes its folders, working upward to one that exists; failures come back as
 * false with the system's reason.
 */
#include "server/PrivateFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace refserver {
namespace {

bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text + ": " + std::strerror(errno);
    return false;
}

}  // namespace

// Recurses to the parent until it meets an existing folder or the empty path ("a/b", "a", ""),
// then creates downward. A folder that already exists keeps its mode.
bool MakePrivateFolder(const std::filesystem::path& folder, std::string* error) {
    if (folder.empty()) return true;
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        // stat() succeeded, so errno is set by hand for Fail() to print.
        errno = ENOTDIR;
        return Fail(error, "cannot make the folder " + folder.string());
    }
    if (!MakePrivateFolder(folder.parent_path(), error)) return false;
    // mkdir takes the umask away from the mode; chmod sets it as meant.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Fail(error, "cannot make the folder " + folder.string());
    if (::chmod(folder.c_str(), 0700) != 0) return Fail(error, "cannot set the mode of " + folder.string());
    return true;
}

bool MakePrivateFile(const std::filesystem::path& file, std::string* error) {
    if (!MakePrivateFolder(file.parent_path(), error)) return false;
    // Without O_TRUNC an existing file keeps its content; O_NOFOLLOW makes a symbolic link in the
    // last place an error.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Fail(error, "cannot open " + file.string());
    struct stat info {};
    // Works on the open descriptor, so the file checked is the file changed. 0644 has 0044 for
    // others and becomes 0600.
    bool ok = ::fstat(fd, &info) == 0 && ((info.st_mode & 0077) == 0 || ::fchmod(fd, info.st_mode & 0700) == 0);
    ::close(fd);
    if (!ok) return Fail(error, "cannot set the mode of " + file.string());
    return true;
}

std::optional<std::string> ReadableByOthers(const std::filesystem::path& file, const std::string& what) {
    struct stat info {};
    if (file.empty() || ::stat(file.c_str(), &info) != 0) return std::nullopt;
    unsigned mode = info.st_mode & 0777;
    // Tests read and write bits only: 0640 leaves 0040 and warns, 0711 passes.
    if ((mode & 0066) == 0) return std::nullopt;
    char octal[8];
    std::snprintf(octal, sizeof octal, "%04o", mode);
    return "the " + what + " file " + file.string() + " can be read by other users (mode " + octal +
           "): it holds secrets; make it private with: chmod 600 '" + file.string() + "'";
}

}  // namespace refserver
