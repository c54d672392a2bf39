// The resource loader: paths without extensions, the cache, asynchronous loads on a later frame, missing and
// broken files, and paths that would leave the resource folder.
#include "EngineTestSupport.h"
#include "ResourceTestSupport.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SpriteResource.h"
#include "engine/template/Template.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using enginetest::kDt;
using enginetest::TempResourceFolder;
using engine::Bytes;
using engine::Resources;

std::string Text(const std::shared_ptr<const Bytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

// GoogleTest builds a new fixture for each test, so each starts with an empty folder of its own as
// the resource root, and the folder is removed when the test ends.
struct ResourcesTest : ::testing::Test {
    TempResourceFolder res;
};

TEST_F(ResourcesTest, PathsNameFilesWithoutTheirExtension) {
    // Both files answer to the path "Data/Lang"; their contents differ so that the check can tell
    // which was chosen.
    res.Write("Data/Lang.bytes", "lang bytes");
    res.Write("Data/Lang", "lang plain");
    res.Write("Data/Config.bin", "config");
    res.Write("Data/notes.txt", "notes");
    res.Write("View/GameView.json", R"({"name": "GameView"})");
    // This shares its path with the JSON file. Loading a Template must pick the .json one, so the
    // extensions tried depend on the kind asked for.
    res.Write("View/GameView.bytes", "not the template");

    EXPECT_EQ(Text(Resources::Load<Bytes>("Data/Lang")), "lang bytes") << ".bytes comes before the bare name";
    EXPECT_EQ(Text(Resources::Load<Bytes>("Data/Config")), "config");
    EXPECT_EQ(Text(Resources::Load<Bytes>("Data/notes.txt")), "notes") << "a path with its extension";
    auto view = Resources::Load<engine::Template>("View/GameView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Name(), "GameView");
    EXPECT_EQ(view->Source(), "View/GameView");
    EXPECT_EQ(Resources::Locate<engine::Template>("View/GameView"), res.Root() / "View/GameView.json");
}

TEST_F(ResourcesTest, SecondLoadComesFromTheCache) {
    res.Write("Data/Table.bytes", "first");
    // The counter is not assumed to start at zero, so the test works with differences from this
    // value.
    const std::size_t before = Resources::FileReads();
    auto first = Resources::Load<Bytes>("Data/Table");
    // The file changes between the two loads, so a second load that went to the disk would show in
    // the text as well as in the count.
    res.Write("Data/Table.bytes", "changed on disk");
    auto second = Resources::Load<Bytes>("Data/Table");
    EXPECT_EQ(Resources::FileReads() - before, 1u);
    EXPECT_EQ(first.get(), second.get()) << "the same object";
    EXPECT_EQ(Text(second), "first");
    EXPECT_TRUE(Resources::IsCached<Bytes>("Data/Table"));
    EXPECT_FALSE(Resources::IsCached<engine::Template>("Data/Table")) << "the cache is per kind";

    Resources::ClearCache();
    EXPECT_EQ(Text(Resources::Load<Bytes>("Data/Table")), "changed on disk");
    EXPECT_EQ(Resources::FileReads() - before, 2u);
    // The caller's shared_ptr keeps the first object alive; clearing the cache only gives up the
    // cache's own hold.
    EXPECT_EQ(Text(first), "first") << "objects held elsewhere outlive the cache";
}

TEST_F(ResourcesTest, MissingResourcesYieldNothingAndLogNothing) {
    engine::LogCapture log;
    const std::size_t before = Resources::FileReads();
    EXPECT_EQ(Resources::Load<Bytes>("Data/Nothing"), nullptr);
    EXPECT_EQ(Resources::Load<engine::Template>("View/Nothing"), nullptr);
    // Writing a file inside it is what creates the folder "View/Folder".
    res.Write("View/Folder/inner.json", "{}");
    EXPECT_EQ(Resources::Load<Bytes>("View/Folder"), nullptr) << "a folder is not a file";
    EXPECT_TRUE(log.Lines().empty());
    // Failed lookups do not count as file reads.
    EXPECT_EQ(Resources::FileReads(), before);

    res.Write("Data/Nothing.bytes", "arrived later");
    EXPECT_EQ(Text(Resources::Load<Bytes>("Data/Nothing")), "arrived later") << "misses are not remembered";
}

// One file is cut off and does not parse; the other parses but holds an array at the top. Each
// gives null and its own message.
TEST_F(ResourcesTest, BrokenTemplatesAreErrors) {
    res.Write("View/Broken.json", "{ \"name\": ");
    res.Write("View/List.json", "[1, 2]");
    engine::LogCapture log;
    EXPECT_EQ(Resources::Load<engine::Template>("View/Broken"), nullptr);
    EXPECT_EQ(Resources::Load<engine::Template>("View/List"), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "template \"View/Broken\" is not valid JSON"), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "template \"View/List\" must be a JSON object"), 1u);
}

TEST_F(ResourcesTest, SpritesAreDecodedPicturesNamedAfterTheirPath) {
    // The sides differ, so a width and height that were swapped would be noticed.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 19, 7, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 30, 30, 255));
    // IMG_SavePNG does not make folders, unlike the fixture's Write, so the folder must exist
    // first.
    std::filesystem::create_directories(res.Root() / "Textures");
    ASSERT_EQ(IMG_SavePNG(surface, (res.Root() / "Textures/brick_7.png").string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
    res.Write("Textures/broken.png", "not a picture");

    std::shared_ptr<const engine::Sprite> sprite = Resources::Load<engine::Sprite>("Textures/brick_7");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->name, "brick_7");
    EXPECT_EQ(sprite->Width(), 19.0f);
    EXPECT_EQ(sprite->Height(), 7.0f);
    EXPECT_EQ(engine::SpriteResourcePath(*sprite), "Textures/brick_7");
    EXPECT_EQ(Resources::Load<engine::Sprite>("Textures/brick_7"), sprite);

    engine::LogCapture log;
    EXPECT_EQ(Resources::Load<engine::Sprite>("Textures/broken"), nullptr);
    // The message carries the sprite's name, the last part of the path, and not the whole path.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "cannot decode the picture broken"), 1u);
    EXPECT_EQ(Resources::Load<engine::Sprite>("Textures/none"), nullptr);
}

// The pictures a template names decode ahead on another thread; the sprite loaded afterwards has their pixels,
// and a picture that is missing, or broken past its header, changes nothing for the sprite.
TEST_F(ResourcesTest, PicturesATemplateNamesCanBeDecodedAhead) {
    // The template names one picture twice, one that has no file and one that is cut off after its
    // header, so one prefetch meets all these cases.
    res.Write("Scene/Launch.json", R"({"name": "Launch", "components": [{"type": "Image", "sprite": "Textures/art"}],
        "children": [{"name": "A", "components": [{"type": "Image", "sprite": "Textures/missing"}]},
                     {"name": "B", "components": [{"type": "Image", "sprite": "Textures/art"}]},
                     {"name": "C", "components": [{"type": "Image", "sprite": "Textures/cut"}]}]})");
    std::vector<std::string> named = engine::TemplateSpritePaths("Scene/Launch");
    // Sorting keeps the check independent of the order in which the paths are found.
    // "Textures/art" is used by two nodes but expected once.
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::string>{"Textures/art", "Textures/cut", "Textures/missing"}));
    EXPECT_TRUE(engine::TemplateSpritePaths("Scene/None").empty());

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 10, 200, 30, 255));
    std::filesystem::create_directories(res.Root() / "Textures");
    ASSERT_EQ(IMG_SavePNG(surface, (res.Root() / "Textures/art.png").string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
    // A PNG's header and nothing after it: its size is known, its pixels are not.
    const std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x05\0\0\0\x03\x08\x06\0\0\0", 29);
    // The header contains zero bytes, so its length of 29 is given outright; as a plain C string
    // it would end at the first of them.
    res.Write("Textures/cut.png", header);

    // The list still includes the missing and the cut picture; prefetching them must not disturb
    // the loads below.
    engine::PrefetchPictures(engine::TemplateSpritePaths("Scene/Launch"));
    const auto art = Resources::Load<engine::Sprite>("Textures/art");
    ASSERT_NE(art, nullptr);
    SDL_Surface* pixels = art->texture->Surface();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->w, 5);
    EXPECT_EQ(pixels->format->format, SDL_PIXELFORMAT_ARGB8888);
    // In ARGB order, alpha 255 is FF, red 10 is 0A, green 200 is C8 and blue 30 is 1E.
    EXPECT_EQ(static_cast<const Uint32*>(pixels->pixels)[0], 0xFF0AC81Eu);

    const auto cut = Resources::Load<engine::Sprite>("Textures/cut");
    ASSERT_NE(cut, nullptr) << "the header gives the size";
    EXPECT_EQ(cut->Width(), 5.0f);
    engine::LogCapture log;
    // Loading the sprite succeeded from the header alone; the failure shows only now, when the
    // pixels are asked for, and is logged once.
    EXPECT_EQ(cut->texture->Surface(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "cannot decode the picture cut"), 1u);
}

TEST_F(ResourcesTest, PathsThatLeaveTheFolderAreRefused) {
    // The folder sits beside the root and holds a real file, so a loader that followed the path
    // would find something to return.
    const std::filesystem::path outside = res.Root().parent_path() / (res.Root().filename().string() + "-outside");
    std::filesystem::create_directories(outside);
    { std::ofstream(outside / "secret.bytes") << "secret"; }
    const std::string escape = "../" + outside.filename().string() + "/secret";
    // Besides the real way out, the list covers climbing in mid-path, an absolute path, an empty
    // part, a lone dot, a backslash, a trailing slash and the empty path. "Data//Lang" and
    // "Data/./Lang" would stay inside the folder but are refused as well.
    const std::string cases[] = {escape, "Data/../../x", "/etc/hostname", "Data//Lang", "Data/./Lang",
                                 "Data\\Lang", "Data/", ""};
    for (const std::string& path : cases) {
        // A new capture for each path lets the count of exactly one warning hold for each alone.
        engine::LogCapture log;
        EXPECT_EQ(Resources::Load<Bytes>(path), nullptr) << path;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, "resource path refused"), 1u) << path;
    }
    // The fixture removes only its own root, so this neighbour has to be removed here.
    std::filesystem::remove_all(outside);
}

TEST_F(ResourcesTest, AsynchronousLoadsCompleteOnALaterFrameInOrder) {
    res.Write("Data/A.bytes", "a");
    res.Write("Data/B.bytes", "b");
    engine::Engine engine;
    std::vector<std::string> done;
    auto record = [&done](std::shared_ptr<const Bytes> bytes) { done.push_back(Text(bytes)); };

    Resources::LoadAsync<Bytes>("Data/A", record);
    Resources::LoadAsync<Bytes>("Data/Missing", record);
    Resources::Load<Bytes>("Data/B");  // already cached: still not answered inside the call
    Resources::LoadAsync<Bytes>("Data/B", record);
    EXPECT_TRUE(done.empty()) << "never inside the call";
    // Missing and cached resources wait in the queue like the others, so all three requests are
    // pending.
    EXPECT_EQ(Resources::PendingCount(), 3u);

    // One step answers all three, in the order they were asked for.
    engine.Step(kDt);
    EXPECT_EQ(done, (std::vector<std::string>{"a", "<none>", "b"}));
    EXPECT_EQ(Resources::PendingCount(), 0u);
}

// A load asked for from inside a frame (by a component or another load's callback) completes in a later one.
TEST_F(ResourcesTest, LoadsAskedDuringAFrameWaitForTheNext) {
    res.Write("Data/A.bytes", "a");
    engine::Engine engine;
    std::vector<std::uint64_t> frames;
    engine.AddFrameHook(engine::FramePhase::Input, [&] {
        // The hook runs in each step; without this guard every frame would start another chain and
        // add to `frames`.
        if (engine.FrameCount() != 1) return;
        Resources::LoadAsync<Bytes>("Data/A", [&](std::shared_ptr<const Bytes>) {
            frames.push_back(engine.FrameCount());
            Resources::LoadAsync<Bytes>("Data/A", [&](std::shared_ptr<const Bytes>) {
                frames.push_back(engine.FrameCount());
            });
        });
    });
    // Asked in frame 1, the outer load is answered in frame 2, and the load its callback asks for
    // in frame 3. The fourth step shows that nothing more arrives.
    for (int i = 0; i < 4; ++i) engine.Step(kDt);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{2, 3}));
}

TEST_F(ResourcesTest, PendingLoadsEndWithTheirEngine) {
    res.Write("Data/A.bytes", "a");
    bool called = false;
    {
        engine::Engine engine;
        Resources::LoadAsync<Bytes>("Data/A", [&](std::shared_ptr<const Bytes>) { called = true; });
    }
    // The first engine ended with its block, before any step could answer the load. A second
    // engine must not inherit the request, neither in the count nor by calling back in its first
    // step.
    engine::Engine next;
    EXPECT_EQ(Resources::PendingCount(), 0u);
    next.Step(kDt);
    EXPECT_FALSE(called);
}

// The fixture provides only the folder and no engine is created here, so there is no frame in
// which the load could be answered. The call logs an error instead.
TEST_F(ResourcesTest, AsynchronousLoadWithoutAnEngineIsAnError) {
    engine::LogCapture log;
    Resources::LoadAsync<Bytes>("Data/A", [](std::shared_ptr<const Bytes>) {});
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "without an engine"), 1u);
}

}  // namespace
