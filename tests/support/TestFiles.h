#pragma once
// Files for tests: temporary folders that clean up after themselves, and TLS certificates made at test time
// by server/make-dev-certs.sh (a development CA and a server certificate for the loopback names).

#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The whole file as bytes ("" when it cannot be read).
std::string ReadFileText(const std::filesystem::path& file);
// Replaces the file with `bytes`, making its folder first.
void WriteFileText(const std::filesystem::path& file, const std::string& bytes);

// ca.pem, server.pem, server.key made once per test process.
const std::filesystem::path& DevCerts();
// A second, unrelated set made the same way (once per process): a CA that trusts nothing of DevCerts().
const std::filesystem::path& OtherDevCerts();

}  // namespace testsupport
