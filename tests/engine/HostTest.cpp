// The host: fixed-step headless frames, the canvas it draws on, SDL events turned into engine events,
// background notices from window events, quit-after, and the refusal to open a window without a display.
#include "EngineTestSupport.h"

#include "engine/core/Host.h"
#include "engine/core/Log.h"

#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using enginetest::Journal;
using enginetest::Notices;
using enginetest::Recorder;

// Common options for the windowless tests. The fixed delta makes frame counts and times
// predictable, and the seed of 9 is checked against a separate generator in the first test.
engine::HostOptions Headless(float dt = 0.05f) {
    engine::HostOptions options;
    options.headless = true;
    options.fixedDelta = dt;
    options.seed = 9;
    options.designSize = {1080, 1920};
    return options;
}

// The pitch counts bytes, so the row is found on a byte pointer before the cast to pixels. The
// surface must have 32-bit pixels, and x and y must lie inside it; neither is checked here.
Uint32 PixelAt(SDL_Surface* surface, int x, int y) {
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    return reinterpret_cast<const Uint32*>(row)[x];
}

// Holds a texture of the host's renderer, as sprites and texts will.
class TextureOwner : public engine::Component {
public:
    // SDL frees a renderer's textures together with the renderer, so the host has to take the node
    // tree down first. Otherwise this call would receive a texture that no longer exists.
    ~TextureOwner() override {
        if (texture_) SDL_DestroyTexture(texture_);
    }

protected:
    // Needs the renderer, so the component may be added only after the host has opened.
    void Awake() override {
        texture_ = SDL_CreateTexture(GetEngine().Renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 4, 4);
    }

private:
    SDL_Texture* texture_ = nullptr;
};

struct HostTest : ::testing::Test {
    // SDL's event queue is shared by the whole process, so events left by an earlier test are
    // thrown away before this one begins. SDL counts subsystem starts, and TearDown balances this
    // one.
    void SetUp() override {
        SDL_InitSubSystem(SDL_INIT_EVENTS);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // Flushed while the event subsystem is still held by this fixture.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
};

TEST_F(HostTest, HeadlessHostStepsFixedFramesAndDrawsOnItsCanvas) {
    engine::HostOptions options = Headless(0.05f);
    options.letterboxColor = engine::Color::FromBytes(200, 0, 0);
    options.designSize = {600, 1000};
    engine::Host host(options);
    ASSERT_TRUE(host.Open()) << host.LastError();
    engine::Engine& engine = host.GetEngine();
    SDL_Surface* canvas = host.Canvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->w, 600) << "the canvas has the design size";
    EXPECT_EQ(canvas->h, 1000);
    EXPECT_EQ(engine.ScreenSize(), (engine::Vector2Int{600, 1000}));
    EXPECT_EQ(engine.Renderer(), host.Renderer());
    engine.CreateNode("sprite")->AddComponent<TextureOwner>();

    int renders = 0;
    // Paints a small blue corner, giving one pixel that shows the hook's drawing and leaving the
    // rest to show the clear colour. The counter shows that the hook runs once per frame.
    engine.AddRenderHook([&](SDL_Renderer* renderer) {
        ++renders;
        const SDL_Rect corner{0, 0, 10, 10};
        SDL_SetRenderDrawColor(renderer, 0, 0, 255, 255);
        SDL_RenderFillRect(renderer, &corner);
    });
    host.RunFrames(3);
    EXPECT_EQ(engine.FrameCount(), 3u);
    // Three frames of 0.05 s. RunFor then adds its 20 frames to these 3, which gives the 23 below.
    EXPECT_NEAR(engine.Time(), 0.15, 1e-6);
    host.RunFor(1.0);
    EXPECT_EQ(engine.FrameCount(), 23u) << "1 s of 0.05 s frames is 20 frames";
    EXPECT_EQ(renders, 23);
    // Inside the 10 × 10 corner. The expected value is mapped through the canvas's own format, so
    // the test does not depend on its channel order.
    EXPECT_EQ(PixelAt(canvas, 5, 5), SDL_MapRGBA(canvas->format, 0, 0, 255, 255));
    EXPECT_EQ(PixelAt(canvas, 300, 500), SDL_MapRGBA(canvas->format, 200, 0, 0, 255)) << "cleared to the letterbox";

    engine::Random expected(9);
    EXPECT_EQ(host.Seed(), 9u);
    // Equal first draws show that the engine was seeded with 9 and also that the 23 frames before
    // this took nothing from its generator.
    EXPECT_EQ(engine.GetRandom().NextU32(), expected.NextU32());
}

TEST_F(HostTest, SdlEventsArriveAsEngineEventsInTheInputPhase) {
    engine::Host host(Headless());
    ASSERT_TRUE(host.Open()) << host.LastError();
    engine::Engine& engine = host.GetEngine();
    // Optionals distinguish an event that did not arrive from one that arrived with default
    // values.
    std::optional<engine::KeyEvent> key;
    std::optional<engine::PointerEvent> pointer;
    std::string phases;
    int rawEvents = 0;
    engine.onKey.Subscribe([&](const engine::KeyEvent& event) {
        key = event;
        // Records the phase at the moment of delivery. Two "Input " entries are expected, one for
        // the key and one for the pointer.
        phases += std::string(engine::FramePhaseName(engine.Phase())) + " ";
    });
    engine.onPointer.Subscribe([&](const engine::PointerEvent& event) {
        pointer = event;
        phases += std::string(engine::FramePhaseName(engine.Phase())) + " ";
    });
    engine.onSdlEvent.Subscribe([&](const SDL_Event&) { ++rawEvents; });

    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_ESCAPE;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = 100;
    // SDL counts y down from the top, so 1820 on a canvas 1920 high is 1920 - 1820 = 100 up from
    // the bottom in UI space.
    event.button.y = 1820;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    engine.Wake();  // the wake event itself is not passed on
    host.Step();

    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->key, SDLK_ESCAPE);
    EXPECT_TRUE(key->down);
    ASSERT_TRUE(pointer.has_value());
    EXPECT_EQ(pointer->action, engine::PointerAction::Down);
    EXPECT_EQ(pointer->button, SDL_BUTTON_LEFT);
    EXPECT_EQ(pointer->screenPosition, (engine::Vector2{100, 1820}));
    EXPECT_EQ(pointer->position, (engine::Vector2{100, 100})) << "UI space has y up from the bottom";
    EXPECT_EQ(phases, "Input Input ");
    // Counts the key and the mouse event. The quit event is pushed later and is not part of this
    // number.
    EXPECT_EQ(rawEvents, 2);

    event = {};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    host.Step();
    EXPECT_TRUE(engine.IsQuitting());
    EXPECT_EQ(host.Run(), 0) << "a quitting engine ends the loop at once";
    // One frame for each of the two Step calls. Run added none, since the engine was already
    // quitting.
    EXPECT_EQ(engine.FrameCount(), 2u);
}

TEST_F(HostTest, AGameControllerPlaysLikeTheKeyboard) {
    engine::Host host(Headless());
    ASSERT_TRUE(host.Open()) << host.LastError();
    std::vector<std::pair<std::int32_t, bool>> keys;
    host.GetEngine().onKey.Subscribe([&](const engine::KeyEvent& event) { keys.emplace_back(event.key, event.down); });
    // Pairs each controller button with the key code that subscribers are expected to see in its
    // place.
    const std::pair<std::uint8_t, std::int32_t> buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, SDLK_UP},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDLK_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDLK_LEFT},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDLK_RIGHT},
        {SDL_CONTROLLER_BUTTON_A, SDLK_RETURN},         {SDL_CONTROLLER_BUTTON_B, SDLK_ESCAPE},
    };
    for (const auto& [button, key] : buttons) {
        keys.clear();
        // Both events are queued before a single step, so press and release must come through in
        // one frame and in this order.
        for (const std::uint32_t type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.cbutton.button = button;
            ASSERT_EQ(SDL_PushEvent(&event), 1);
        }
        host.Step();
        // The cast makes a failure print the button's number; streamed as it is, the 8-bit value
        // would print as a character.
        EXPECT_EQ(keys, (std::vector<std::pair<std::int32_t, bool>>{{key, true}, {key, false}})) << int(button);
    }
    // Buttons without a key of their own are not passed on as keys.
    keys.clear();
    SDL_Event event{};
    event.type = SDL_CONTROLLERBUTTONDOWN;
    // A button outside the table above.
    event.cbutton.button = SDL_CONTROLLER_BUTTON_X;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    host.Step();
    EXPECT_TRUE(keys.empty());
}

TEST_F(HostTest, RunQuitsAfterTheGivenTime) {
    Journal journal;
    engine::HostOptions options = Headless(0.1f);
    // At 0.1 s a frame, 0.5 s is reached after five frames, which is the count expected below.
    options.quitAfter = 0.5;
    options.render = false;
    engine::Host host(options);
    host.GetEngine().CreateNode("manager")->AddComponent<Recorder>(journal, "m", Notices::Lifecycle);
    // Drops the lines from adding the component. The recorder keeps no frame notices either, so
    // the quit notice is the one line expected after the run.
    journal.Take();
    EXPECT_EQ(host.Run(), 0);
    EXPECT_EQ(host.GetEngine().FrameCount(), 5u);
    EXPECT_EQ(journal.Take(), "m.Quit");
}

// A real window on SDL's dummy driver: window events become background and focus notices, and pointer
// positions are scaled from the window to the design.
TEST_F(HostTest, WindowEventsBecomeBackgroundNotices) {
    // The final 0 keeps a driver already chosen in the environment. It is set before Open, since
    // SDL reads the variable when its video starts.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    engine::HostOptions options;
    options.seed = 1;
    options.designSize = {1080, 1920};
    // Half the design size in both directions, so window positions are multiplied by 2 on their
    // way to the engine.
    options.windowWidth = 540;
    options.windowHeight = 960;
    engine::Host host(options);
    ASSERT_TRUE(host.Open()) << host.LastError();
    ASSERT_NE(host.Window(), nullptr);
    engine::Engine& engine = host.GetEngine();
    Journal journal;
    engine.onApplicationPause.Subscribe([&](bool paused) { journal.Add(paused ? "pause" : "resume"); });
    engine.onApplicationFocus.Subscribe([&](bool focused) { journal.Add(focused ? "focus" : "blur"); });
    // Opening a window may queue events of its own. This step takes them in, and the journal is
    // emptied so that they do not mix with the ones sent below.
    host.Step();
    journal.Take();

    // Steps after each event, so the notices appear in the order of the sends and not merged into
    // one frame. A failed assertion in here leaves only the lambda, not the test.
    const auto send = [&](Uint8 windowEvent) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(host.Window());
        event.window.event = windowEvent;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        host.Step();
    };
    send(SDL_WINDOWEVENT_MINIMIZED);
    send(SDL_WINDOWEVENT_RESTORED);
    send(SDL_WINDOWEVENT_FOCUS_LOST);
    send(SDL_WINDOWEVENT_MINIMIZED);
    send(SDL_WINDOWEVENT_RESTORED);
    send(SDL_WINDOWEVENT_FOCUS_GAINED);
    // The first two sends give pause and resume. Losing focus gives blur and pause; minimising
    // then adds nothing, and restoring adds nothing because the window is still unfocused.
    // Regaining focus gives focus and resume.
    EXPECT_EQ(journal.Take(), "pause resume blur pause focus resume")
        << "background while minimised or unfocused, told once per change";
    EXPECT_FALSE(engine.IsApplicationPaused());

    // The 540 × 960 window shows the design at half size: window pixels come back as design pixels.
    std::optional<engine::PointerEvent> pointer;
    engine.onPointer.Subscribe([&](const engine::PointerEvent& event) { pointer = event; });
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONUP;
    click.button.windowID = SDL_GetWindowID(host.Window());
    click.button.button = SDL_BUTTON_LEFT;
    // Window point (270, 240) doubles to (540, 480) on the screen, still counted from the top. In
    // UI space that is 1920 - 480 = 1440 from the bottom.
    click.button.x = 270;
    click.button.y = 240;
    ASSERT_EQ(SDL_PushEvent(&click), 1);
    host.Step();
    ASSERT_TRUE(pointer.has_value());
    EXPECT_EQ(pointer->action, engine::PointerAction::Up);
    EXPECT_EQ(pointer->screenPosition, (engine::Vector2{540, 480}));
    EXPECT_EQ(pointer->position, (engine::Vector2{540, 1440}));
}

// Typing in a window: the window's text-input events and a Ctrl+V paste of the clipboard reach the focused
// input field; a plain V key pastes nothing.
TEST_F(HostTest, AWindowsTypedAndPastedTextReachTheFocusedField) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    engine::HostOptions options;
    options.seed = 1;
    engine::Host host(options);
    ASSERT_TRUE(host.Open()) << host.LastError();
    engine::Engine& engine = host.GetEngine();
    engine::Node* node = engine.CreateNode("Name");
    auto* field = node->AddComponent<engine::InputField>();
    field->SetTextComponent(node->CreateChild("Text")->AddComponent<engine::Text>());
    host.Step();
    field->ActivateInputField();
    host.Step();
    // The checks below need the focus, because typed text goes to the focused field.
    ASSERT_TRUE(field->IsFocused());

    // Sends text as SDL does, in the event's own fixed-size buffer. Longer text would be cut by
    // snprintf, so the pieces used here are short.
    const auto typed = [&](const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = SDL_GetWindowID(host.Window());
        std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        host.Step();
    };
    // Queues press and release with the same modifiers and handles both in one step, so no key
    // stays down for the next call.
    const auto key = [&](SDL_Keycode code, Uint16 modifiers) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(host.Window());
        event.key.keysym.sym = code;
        event.key.keysym.mod = modifiers;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        event.type = SDL_KEYUP;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        host.Step();
    };
    // These characters take several bytes each in UTF-8, so this also checks that text arrives
    // whole and that a second event appends to the first.
    typed("李");
    typed("雷 ");
    EXPECT_EQ(field->GetText(), "李雷 ");
    // SDL's clipboard belongs to its video subsystem, which the open window has started.
    ASSERT_EQ(SDL_SetClipboardText("pay@example.org"), 0) << SDL_GetError();
    key(SDLK_v, KMOD_NONE);
    EXPECT_EQ(field->GetText(), "李雷 ") << "V alone is no paste";
    // Left Ctrl here and right Ctrl in the locked case below; the paste goes in at the end of the
    // text.
    key(SDLK_v, KMOD_LCTRL);
    EXPECT_EQ(field->GetText(), "李雷 pay@example.org");
    // Takes away the last character alone and leaves the rest of the pasted text.
    key(SDLK_BACKSPACE, KMOD_NONE);
    EXPECT_EQ(field->GetText(), "李雷 pay@example.or");

    // The field had the focus until now. Both ways in, paste and typing, are tried again and must
    // leave the text as it was.
    field->SetInteractable(false);
    key(SDLK_v, KMOD_RCTRL);
    typed("x");
    EXPECT_EQ(field->GetText(), "李雷 pay@example.or") << "a locked field takes nothing";
}

TEST_F(HostTest, WindowedModeWithoutADisplaySaysSo) {
    struct Saved {
        const char* name;
        // Empty when the variable was not set, which is different from being set to an empty
        // string.
        std::optional<std::string> value;
    };
    Saved saved[] = {{"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}, {"SDL_VIDEODRIVER", {}}};
    for (Saved& variable : saved) {
        // Copied into a string before unsetenv, because the pointer from getenv may not survive a
        // change to the environment.
        if (const char* value = std::getenv(variable.name)) variable.value = value;
        unsetenv(variable.name);
    }
    std::string error;
    {
        // Made with default options, which ask for a window. The message is copied out because the
        // host is gone at the end of this block.
        engine::Host host;
        EXPECT_FALSE(host.Open());
        error = host.LastError();
    }
    // Restored before the final check, so later tests find the environment as it was even if that
    // check fails. Variables that were not set stay unset.
    for (const Saved& variable : saved)
        if (variable.value) setenv(variable.name, variable.value->c_str(), 1);
    // The message has to point the user to the option that works without a display.
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
}

// One frame of a screen drawn into a 540 × 960 window by the given renderer, read back as a picture; null when
// that renderer cannot be made here. Sets `name` to the renderer SDL made.
struct Frame {
    // Owned by this struct and freed with it. Pass a Frame by reference, as DrawOneFrame takes it,
    // since a copy would free the same surface twice.
    SDL_Surface* picture = nullptr;
    std::string name;
    ~Frame() { if (picture) SDL_FreeSurface(picture); }
};

// Fills `out` step by step. If the host cannot open, it returns with the picture still null and
// the name still empty, which the caller takes as "not available here".
void DrawOneFrame(engine::RendererChoice choice, Frame& out) {
    engine::HostOptions options;
    options.seed = 1;
    options.designSize = {1080, 1920};
    options.windowWidth = 540;
    options.windowHeight = 960;
    options.renderer = choice;
    engine::Host host(options);
    if (!host.Open()) return;
    // Zeroed first, so the name is null and not garbage if SDL cannot give the information.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(host.Renderer(), &info);
    out.name = info.name ? info.name : "";
    engine::Engine& engine = host.GetEngine();
    engine::Node* canvas = engine.CreateNode("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::CanvasScaler>()->SetReferenceResolution({1080, 1920});
    // Places a coloured box by its lower-left corner in design units. Later boxes are drawn over
    // earlier ones, so the order of the calls below matters.
    const auto box = [&](const char* name, engine::Rect rect, engine::Color color) {
        engine::Node* node = canvas->CreateChild(name);
        engine::RectTransform& t = node->Transform();
        t.anchorMin = t.anchorMax = {0.0f, 0.0f};
        t.pivot = {0.0f, 0.0f};
        t.anchoredPosition = {rect.x, rect.y};
        t.sizeDelta = {rect.width, rect.height};
        node->AddComponent<engine::Image>()->SetColor(color);
    };
    box("Page", {0, 0, 1080, 1920}, {0.9f, 0.8f, 0.6f, 1});
    box("Red", {100, 100, 400, 400}, {1, 0, 0, 1});
    // Half transparent, and overlapping Red between 300 and 500 on both axes, so the comparison
    // covers blending over two different backgrounds.
    box("Glass", {300, 300, 600, 600}, {0, 0, 1, 0.5f});
    box("Green", {200, 1200, 700, 300}, {0, 0.7f, 0.2f, 1});
    // The process id keeps test processes running side by side from writing the same file.
    const std::string path = "/tmp/vantle-renderer-" + std::to_string(getpid()) + ".png";
    // Asked for before the step, because the picture is taken while that frame is drawn.
    engine::UiSystem::Of(engine).Renderer().RequestScreenshot(path);
    host.Step();
    // Loads the picture into memory, so the file can be removed right after. If no file was
    // written, the result is null.
    out.picture = IMG_Load(path.c_str());
    std::remove(path.c_str());
}

// GCC says so with __SANITIZE_ADDRESS__, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define HOST_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_TEST_UNDER_ASAN 1
#endif
#endif

// Where a GL renderer can be made (the offscreen driver's, a software GL here), it draws what the software
// renderer draws, within what smoothing at the edges changes; the automatic choice avoids a software GL.
TEST_F(HostTest, TheAcceleratedAndTheSoftwareRendererDrawTheSameFrame) {
#if defined(HOST_TEST_UNDER_ASAN)
    GTEST_SKIP() << "Mesa's GL driver leaks what it allocates, in a library it unloads (the leak checker fails the run)";
#endif
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    // Copied before setenv, which may invalidate the pointer. From then on `previous` is used only
    // to tell whether the variable was set.
    const std::string saved = previous ? previous : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Frame software, accelerated, automatic;
    DrawOneFrame(engine::RendererChoice::Software, software);
    DrawOneFrame(engine::RendererChoice::Accelerated, accelerated);
    DrawOneFrame(engine::RendererChoice::Auto, automatic);
    // Put back before the first check that can leave the test, so a skip or a failure does not
    // leave the offscreen driver in place for later tests.
    if (previous) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
    if (!software.picture) GTEST_SKIP() << "no window on the offscreen video driver";
    EXPECT_EQ(software.name, "software");
    // Asking for an accelerated renderer may give no picture or a renderer that is software after
    // all. In both cases there is nothing to compare.
    if (!accelerated.picture || accelerated.name == "software") GTEST_SKIP() << "no accelerated renderer here";
    ASSERT_NE(automatic.picture, nullptr);
    EXPECT_EQ(automatic.name, "software") << "the offscreen driver's GL draws on the processor";

    // Both pictures are brought to one pixel format, so the same shifts pick the same channels: 0
    // is blue, 8 green and 16 red. Alpha is left out of the comparison.
    SDL_Surface* a = SDL_ConvertSurfaceFormat(software.picture, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* b = SDL_ConvertSurfaceFormat(accelerated.picture, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->h, b->h);
    // Counts pixels and not channels: the loop over the shifts stops at the first channel that
    // differs by more than 8.
    int far = 0;
    for (int y = 0; y < a->h; ++y) {
        // Rows are found through each surface's own pitch, which counts bytes and may differ
        // between the two.
        const auto* ra = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a->pixels) + y * a->pitch);
        const auto* rb = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b->pixels) + y * b->pitch);
        for (int x = 0; x < a->w; ++x)
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((ra[x] >> shift) & 0xFF) - static_cast<int>((rb[x] >> shift) & 0xFF)) > 8) {
                    ++far;
                    break;
                }
    }
    const int total = a->w * a->h;
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    // Smoothed edges may differ, but they must stay below one pixel in a hundred; for a picture of
    // 540 × 960 that is fewer than 5184 of 518400.
    EXPECT_LT(far, total / 100) << far << " pixels differ by more than 8 in a channel";
}

}  // namespace
