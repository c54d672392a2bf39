#pragma once
// Shared by the launch tests: a private temporary folder and file helpers (from tests/support), and packed language
// tables.

#include "config/ZlibData.h"
#include "support/TestFiles.h"

#include <filesystem>
#include <string>

namespace launch_test {

namespace fs = std::filesystem;

// A fresh folder under the system temporary folder, removed with everything in it at the end.
struct TempFolder {
    testsupport::TempDir dir;
    const fs::path path{dir.Path()};
};

inline std::string ReadFile(const fs::path& file) { return testsupport::ReadFileText(file); }
inline void WriteFile(const fs::path& file, const std::string& bytes) { testsupport::WriteFileText(file, bytes); }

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
