/*
 * Replaces whole files so that a reader finds either the old content or the new, and reads them
 * back with a status. Write fills a temporary file in the target's folder, flushes it, renames it
 * over the target and then flushes the folder. A crash before the rename can leave the temporary
 * behind, which RemoveStaleTemporaries recognises by the name that Write gave it.
 */
#include "util/AtomicFile.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Takes the error code as a value, since later calls may change errno.
std::string Reason(const std::string& what, int code) { return what + ": " + std::strerror(code); }

bool Fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

// write(2) until everything is out; false with errno set on a real error.
bool WriteAll(int fd, std::string_view bytes) {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t done = ::write(fd, at, left);
        if (done < 0) {
            // A signal arrived before any byte was written, so the same range is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        // write may take only part: if 4 of 10 bytes went out, the next round sends the other 6.
        at += done;
        left -= std::size_t(done);
    }
    return true;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    // A bare file name has no parent part, and an empty path cannot be opened as a folder.
    return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

std::string AtomicFile::TemporaryPrefix(const std::filesystem::path& path) {
    // "save.json" gives ".save.json.tmp-".
    return "." + path.filename().string() + ".tmp-";
}

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view bytes, std::filesystem::perms mode,
                       std::string* error) {
    std::filesystem::path folder = FolderOf(path);
    // The temporary must share the target's folder, because rename cannot move a file across file
    // systems.
    std::string pattern = (folder / (TemporaryPrefix(path) + "XXXXXX")).string();
    // mkostemp writes the chosen name into its argument, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');

    // mkostemp creates the file 0600, so player data is never readable by others, not even for a moment.
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        int code = errno;
        return Fail(error, Reason("cannot create a temporary file in " + folder.string(), code));
    }
    const char* temporary = name.data();

    // Callers build the reason first, so the close and unlink here cannot change the errno it
    // reports.
    auto abandon = [&](std::string reason) {
        ::close(fd);
        ::unlink(temporary);
        return Fail(error, std::move(reason));
    };
    // fchmod ignores the umask, so the file gets exactly the requested bits; the mask drops
    // anything beyond the mode bits.
    if (::fchmod(fd, static_cast<mode_t>(mode) & 07777) != 0) return abandon(Reason("cannot set the file mode", errno));
    if (!WriteAll(fd, bytes)) return abandon(Reason("cannot write", errno));
    // Must precede the rename, or a power loss could leave the final name on incomplete content.
    if (::fsync(fd) != 0) return abandon(Reason("cannot flush to disk", errno));
    // After a failed close the descriptor must not be closed again, so abandon is not used from
    // here on.
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temporary);
        return Fail(error, Reason("cannot close", code));
    }
    if (::rename(temporary, path.c_str()) != 0) {
        int code = errno;
        ::unlink(temporary);
        return Fail(error, Reason("cannot rename over " + path.string(), code));
    }

    // The rename is durable only once the folder's entry reaches the disk. The new content is in place
    // already, so a failure here is worth a warning, not a failed write.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int code = dirFd < 0 ? errno : (::fsync(dirFd) != 0 ? errno : 0);
    if (dirFd >= 0) ::close(dirFd);
    // EINVAL means that the file system does not support flushing a folder, which is not worth a
    // warning.
    if (code != 0 && code != EINVAL) engine::Log::Warning(Reason("cannot flush folder " + folder.string() + " to disk", code));
    return true;
}

FileContent AtomicFile::Read(const std::filesystem::path& path) {
    FileContent content;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is no error: the content goes back with its initial status and no error
        // text.
        if (errno == ENOENT) return content;
        content.status = FileContent::Status::Unreadable;
        content.error = std::strerror(errno);
        return content;
    }
    struct stat info {};
    // A folder can be opened read-only without an error, so the type is checked before reading.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        content.status = FileContent::Status::Unreadable;
        content.error = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
        ::close(fd);
        return content;
    }
    // The size is only a hint for the allocation; the loop reads until the end, even if the file
    // has grown.
    content.bytes.reserve(std::size_t(info.st_size));
    char buffer[8192];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            content.status = FileContent::Status::Unreadable;
            content.error = std::strerror(errno);
            // Drops what was read so far, so a partial file is not taken for a whole one.
            content.bytes.clear();
            ::close(fd);
            return content;
        }
        if (got == 0) break;
        content.bytes.append(buffer, std::size_t(got));
    }
    ::close(fd);
    // Set only once the end was reached; an empty file also counts as read, with no bytes.
    content.status = FileContent::Status::Read;
    return content;
}

// Must not run during a Write to the same path, whose temporary would match and be deleted.
int AtomicFile::RemoveStaleTemporaries(const std::filesystem::path& path) {
    std::string prefix = TemporaryPrefix(path);
    std::error_code code;
    int removed = 0;
    // Stepped with error codes: a folder that turns unreadable half-way must not throw.
    std::filesystem::directory_iterator entry(FolderOf(path), code), end;
    for (; !code && entry != end; entry.increment(code)) {
        std::string name = entry->path().filename().string();
        // Write's names are the prefix and six characters from mkostemp.
        std::error_code ignored;
        // For "save.json" the prefix has 15 characters, so only names of 21 match. Only files that
        // were really deleted are counted.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            entry->is_regular_file(ignored) && std::filesystem::remove(entry->path(), ignored)) {
            ++removed;
        }
    }
    return removed;
}
