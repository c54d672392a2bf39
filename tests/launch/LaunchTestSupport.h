#pragma once
// Shared by the launch tests: a private temporary folder, file helpers and packed language tables.

#include "config/ZlibData.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace launch_test {

namespace fs = std::filesystem;

// A fresh folder under the system temporary folder, removed with everything in it at the end.
struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "vantle-launch-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

inline std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A language table as the game ships it: the document in one zlib stream.
inline std::string Packed(const std::string& document) { return corvan::DeflateZlib(document); }

// ENGLISH and CHINESE tables with the cases the tests look at.
inline const char* kTable = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>ENGLISH</key>
  <dict>
    <key>LB_GAME_TIP</key><string>Tap matching neighbours</string>
    <key>LB_GUIDE_1</key><string>Guide one</string>
    <key>LB_GUIDE_2</key><string>Guide two</string>
    <key>网络异常</key><string>Network error</string>
    <key>LB_BATTLE_NOTIFY</key><string>%name% took %value%</string>
    <key>LB_TWO_LINES</key><string>First&lt;r&gt;Second&lt;R&gt;Third</string>
    <key>LB_BLANKS</key><string>a  b    c</string>
    <key>LB_QUOTES</key><string>&amp;quot;It&amp;#39;s&amp;quot; &amp;lt;ok&amp;gt;</string>
  </dict>
  <key>CHINESE</key>
  <dict>
    <key>LB_GAME_TIP</key><string>点击相同数字</string>
    <key>网络异常</key><string>网络异常</string>
    <key>LB_BATTLE_NOTIFY</key><string>%name%抢走了%value%</string>
  </dict>
</dict>
</plist>
)";

}  // namespace launch_test
