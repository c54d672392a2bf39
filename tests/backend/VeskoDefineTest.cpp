// The client's backend settings come from a file: root, CA file, cipher texts, path overrides.
#include "backend/protocol/VeskoDefine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace {

using namespace ThirdInnerSdk;

// VeskoDefine keeps its settings in static state, so every test here writes its file into a
// temporary folder and the tear-down puts default settings back. Without that, a root or key would
// carry over into the next test.
class VeskoDefineFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = std::filesystem::temp_directory_path() / ("vantle-vesko-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        VeskoDefine::Set(VeskoSettings{});
    }
    // Each call overwrites the same file. The unnamed stream is closed at the end of its
    // statement, so the text is completely on disk when the path is returned.
    std::filesystem::path Write(const std::string& text) {
        std::filesystem::path path = dir_ / "backend.json";
        std::ofstream(path) << text;
        return path;
    }
    std::filesystem::path dir_;
};

TEST_F(VeskoDefineFile, LoadsTheSettingsAndBuildsOperationUrls) {
    std::string error;
    ASSERT_TRUE(VeskoDefine::Load(Write(R"({"root":"https://127.0.0.1:8443","caFile":"certs/ca.pem",
        "KEY":"VantlePuzzle14","IV":"VantleVeskoIV016","urls":{"BATTLE_HEART":"world/beat"},"comment":"skipped"})"),
                                  &error))
        << error;
    EXPECT_EQ(VeskoDefine::KEY(), "VantlePuzzle14");
    EXPECT_EQ(VeskoDefine::IV(), "VantleVeskoIV016");
    // The file gives the root without a closing slash, and loading adds it, so paths can simply be
    // appended.
    EXPECT_EQ(VeskoDefine::Root(), "https://127.0.0.1:8443/");
    // A relative CA path is resolved against the folder of the settings file, not against the
    // working directory.
    EXPECT_EQ(VeskoDefine::CaFile(), (dir_ / "certs/ca.pem").string());
    EXPECT_EQ(VeskoDefine::URL(OPERATION::QUERY_REWARD), "https://127.0.0.1:8443/api/app/fc/award/wheel");
    // An entry under "urls" replaces only the operation's own part of the path; the "api/app/fc/"
    // prefix stays.
    EXPECT_EQ(VeskoDefine::URL(OPERATION::BATTLE_HEART), "https://127.0.0.1:8443/api/app/fc/world/beat");
    // One override does not shrink the table: the other operations keep their default paths.
    EXPECT_EQ(VeskoDefine::mURLs().size(), kAllOperations.size());
    EXPECT_EQ(VeskoDefine::RemoteConfigUrl(), "https://127.0.0.1:8443/admin/main/{ProjectName}/");
}

TEST_F(VeskoDefineFile, RefusesBrokenSettingsAndKeepsTheCurrentOnes) {
    VeskoSettings current;
    current.root = "https://localhost:9000/";
    current.KEY = "k";
    current.IV = "0123456789abcdef";
    VeskoDefine::Set(current);
    // Each text is paired with a fragment that its error must contain, so the message has to point
    // at the member or rule that failed. "short" has 5 characters where the IV needs 16 bytes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not json", "not a JSON object"},
        {R"({"KEY":"k","IV":"short"})", "16 bytes"},
        {R"({"KEY":"","IV":"0123456789abcdef"})", "KEY"},
        {R"({"KEY":5,"IV":"0123456789abcdef"})", "'KEY'"},
        {R"({"KEY":"k","IV":"0123456789abcdef","urls":{"NOPE":"x"}})", "NOPE"},
    };
    for (const auto& [text, fragment] : cases) {
        std::string error;
        EXPECT_FALSE(VeskoDefine::Load(Write(text), &error)) << text;
        EXPECT_NE(error.find(fragment), std::string::npos) << text << " gave: " << error;
    }
    std::string error;
    EXPECT_FALSE(VeskoDefine::Load(dir_ / "missing.json", &error));
    // Checked after all the refused files and the missing one, so none of them may have replaced
    // the root.
    EXPECT_EQ(VeskoDefine::Root(), "https://localhost:9000/");
}

// An empty URL is how callers recognise that no backend is configured; a path without a host must
// not come out.
TEST_F(VeskoDefineFile, WithoutARootNoOperationHasAUrl) {
    VeskoDefine::Set(VeskoSettings{});
    EXPECT_EQ(VeskoDefine::URL(OPERATION::START_USER_ACCOUNT), "");
    EXPECT_EQ(VeskoDefine::RemoteConfigUrl(), "");
}

}  // namespace
