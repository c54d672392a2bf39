#pragma once
// The server's files hold money records, tokens' hashes and payment data: they are made for this user alone
// (files 0600, folders 0700), whatever the umask, and the server says so when a secret file is open to others.

#include <filesystem>
#include <optional>
#include <string>

namespace refserver {

// Makes the folder, and the missing ones above it, mode 0700. false with `error` when it cannot.
bool MakePrivateFolder(const std::filesystem::path& folder, std::string* error);
// Creates `file` mode 0600 when missing (its folder too, 0700), and takes group and other access away from one
// that exists. false with `error` when it cannot.
bool MakePrivateFile(const std::filesystem::path& file, std::string* error);
// A warning when users other than the owner can read `file` (or write it); nullopt when they cannot, or when
// there is no such file. `what` names it ("configuration").
std::optional<std::string> ReadableByOthers(const std::filesystem::path& file, const std::string& what);

}  // namespace refserver
