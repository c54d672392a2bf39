// The built game run as a player would start it from a shell: headless on the engine's showcase, leaving a
// picture of its last frame and its log in a folder of its own.
#include "support/TestFiles.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the game with `args` and answers its exit status (-1 when it could not be started or did not exit).
int RunGame(const std::vector<std::string>& args) {
    std::vector<std::string> all{VANTLE_GAME_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The picture as ARGB8888, or null.
Surface LoadPng(const std::filesystem::path& path) {
    Surface loaded(IMG_Load(path.c_str()));
    if (!loaded) return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

// Distinct colours on a grid of sample points (every 4th pixel both ways).
std::size_t SampledColours(const SDL_Surface& surface) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < surface.h; y += 4) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface.pixels) +
                                                                 y * surface.pitch);
        for (int x = 0; x < surface.w; x += 4) colours.insert(row[x]);
    }
    return colours.size();
}

TEST(DemoScreenshot, TheShowcasePicturesItsLastFrameAtTheDesignSize) {
    testsupport::TempDir dir;
    const std::filesystem::path png = dir.Path() / "shots" / "demo.png";
    ASSERT_EQ(RunGame({"--headless", "--demo", "--seed", "7", "--quit-after", "1.5", "--data-dir",
                       (dir.Path() / "data").string(), "--screenshot", png.string()}),
              0);

    ASSERT_TRUE(std::filesystem::exists(png)) << png;
    const Surface picture = LoadPng(png);
    ASSERT_TRUE(picture) << IMG_GetError();
    EXPECT_EQ(picture->w, 1080);
    EXPECT_EQ(picture->h, 1920);
    // A page of one colour (or a handful: a blank canvas and a letterbox) would mean nothing was drawn.
    EXPECT_GT(SampledColours(*picture), 500u);

    // The template built without a problem: the builder names the template in every warning and error it logs.
    const std::string log = ReadFile(dir.Path() / "data" / "vantle-puzzle.log");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.find("] Scene/EngineDemo"), std::string::npos) << log;
    EXPECT_EQ(log.find("cannot open the demo scene"), std::string::npos) << log;
}

TEST(DemoScreenshot, APictureWithoutAnEndIsRefusedAndAnUnwritableOneFails) {
    testsupport::TempDir dir;
    const std::string data = (dir.Path() / "data").string();
    EXPECT_EQ(RunGame({"--headless", "--data-dir", data, "--screenshot", (dir.Path() / "a.png").string()}), 2);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "a.png"));

    // A file where the picture's folder should be: the run ends, says so, and exits with 1.
    std::ofstream(dir.Path() / "blocked") << "not a folder";
    EXPECT_EQ(RunGame({"--headless", "--data-dir", data, "--quit-after", "0.1", "--screenshot",
                       (dir.Path() / "blocked" / "b.png").string()}),
              1);
}

}  // namespace
