// Drawing through the headless host: what a camera culls, draw order, group alpha, fills, grey pictures, masks,
// texts, particles and screenshots, checked on the pixels.
#include "UiTestSupport.h"

#include "engine/core/Layers.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLayout.h"
#include "engine/render/UiRenderer.h"
#include "engine/resources/SpriteResource.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

using namespace engine;
using namespace uitest;

namespace {

constexpr Color kRedColor{1, 0, 0, 1};
constexpr Color kGreenColor{0, 1, 0, 1};

// A picture whose left half is red and right half blue (and a sprite of it).
std::shared_ptr<const Sprite> HalfAndHalfSprite() {
    // The surface is handed to the Texture on the return line and is not freed here. Every call
    // builds a new Texture, so two sprites from this function never share one.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    // The halves meet at x = 50. Stretched over the 200-wide boxes of the tests, the seam lies 100
    // from the box's left edge, so probes 50 and 150 from that edge sit well inside one colour.
    const SDL_Rect left{0, 0, 50, 100}, right{50, 0, 50, 100};
    SDL_FillRect(surface, &left, SDL_MapRGBA(surface->format, 255, 0, 0, 255));
    SDL_FillRect(surface, &right, SDL_MapRGBA(surface->format, 0, 0, 255, 255));
    return Sprite::FromTexture(std::make_shared<Texture>(surface, "halves"));
}

class RenderTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a host
    // that did not open.
    void SetUp() override { ASSERT_TRUE(ui_.IsOpen()); }
    // Runs one host frame. Changes to nodes are checked on the pixels only after it, so each test
    // calls it between a change and the probe that looks for it.
    void Frame() { ui_.GetHost().Step(); }
    HeadlessUi ui_;
};

TEST_F(RenderTest, ACameraSkipsCanvasesOnLayersItCulls) {
    Node* cameraNode = ui_.GetEngine().CreateNode("UICamera");
    cameraNode->SetTag("uiCamera");
    auto* camera = cameraNode->AddComponent<Camera>();
    // The camera draws the Front layer alone, so a canvas bound to it on any other layer must
    // leave the screen black.
    camera->SetCullingMask(Layers::Mask({"Front"}));
    const auto viewOn = [&](const char* name, int layer, Rect box, Color color) {
        Node* view = ui_.MakeCanvas(name);
        view->GetComponent<Canvas>()->SetRenderMode(RenderMode::ScreenSpaceCamera);
        view->GetComponent<Canvas>()->SetWorldCamera(camera);
        ui_.MakeBox(view, std::string(name) + "Box", box, color);
        // This comes after MakeBox so that the box is already below the view and takes the layer
        // too.
        view->SetLayerRecursively(layer);
        return view;
    };
    Node* shown = viewOn("Shown", testlayers::kFront, {100, 100, 200, 200}, kRedColor);
    Node* hidden = viewOn("Hidden", testlayers::kHidden, {500, 100, 200, 200}, kGreenColor);
    Frame();
    // The boxes span 100 to 300 and 500 to 700 across, and 100 to 300 up, so the two probes are
    // their centres.
    EXPECT_EQ(ui_.PixelBottomLeft(200, 200), kRed);
    EXPECT_EQ(ui_.PixelBottomLeft(600, 200), kBlack);

    // Only the view root's layer moves (as the context stack does it): that hides the whole view.
    shown->SetLayer(testlayers::kHidden);
    // The boxes keep the layers they were given first: the red one is still on kFront and must
    // vanish, the green one is still on kHidden and must appear. The canvas node's layer therefore
    // decides for all that the canvas draws.
    hidden->SetLayer(testlayers::kFront);
    Frame();
    EXPECT_EQ(ui_.PixelBottomLeft(200, 200), kBlack);
    EXPECT_EQ(ui_.PixelBottomLeft(600, 200), kGreen);

    // Overlays have no camera and are never culled.
    shown->GetComponent<Canvas>()->SetRenderMode(RenderMode::ScreenSpaceOverlay);
    // The canvas is still on kHidden here, so its return comes from the render mode alone.
    Frame();
    EXPECT_EQ(ui_.PixelBottomLeft(200, 200), kRed);
}

TEST_F(RenderTest, CanvasesDrawBySortingLayerThenOrderAndNestedOnesCanOverride) {
    // A is made first but has the higher order, 5 against 1. Red on top shows that the order
    // decides and not the order of creation.
    Node* a = ui_.MakeCanvas("A", 5);
    ui_.MakeBox(a, "ABox", {100, 100, 200, 200}, kRedColor);
    Node* b = ui_.MakeCanvas("B", 1);
    ui_.MakeBox(b, "BBox", {100, 100, 200, 200}, kGreenColor);
    Frame();
    EXPECT_EQ(ui_.PixelBottomLeft(150, 150), kRed);

    // B keeps its order of 1, below A's 5, so green on top means that the sorting layer is
    // compared before the order.
    b->GetComponent<Canvas>()->SetSortingLayerName("Front");
    Frame();
    EXPECT_EQ(ui_.PixelBottomLeft(150, 150), kGreen);

    // A nested canvas with its own sorting leaves its parent's place in the order.
    Node* nested = a->CreateChild("Nested");
    // Anchors at 0 and 1 with no extra size stretch the nested canvas over its parent, so its box
    // counts from the same corner. The box spans 120 to 170, and the probe at 130 lies in all
    // three boxes.
    nested->Transform().anchorMin = {0, 0};
    nested->Transform().anchorMax = {1, 1};
    nested->Transform().sizeDelta = {0, 0};
    nested->AddComponent<Canvas>();
    ui_.MakeBox(nested, "NestedBox", {120, 120, 50, 50}, Color{0, 0, 1, 1});
    Frame();
    EXPECT_EQ(ui_.PixelBottomLeft(130, 130), kGreen);  // drawn with A, under B
    nested->GetComponent<Canvas>()->SetOverrideSorting(true);
    nested->GetComponent<Canvas>()->SetSortingLayerName("Front");
    // B is on Front with order 1, so order 2 puts the nested canvas just above it. Without the
    // override the same canvas was drawn at its parent's place.
    nested->GetComponent<Canvas>()->SetSortingOrder(2);
    Frame();
    EXPECT_EQ(ui_.PixelBottomLeft(130, 130), kBlue);
}

TEST_F(RenderTest, GroupAlphaMultipliesDownTheTree) {
    Node* canvas = ui_.MakeCanvas("Canvas");
    Image* box = ui_.MakeBox(canvas, "Box", {100, 100, 200, 200}, Color::White());
    canvas->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    box->GetNode().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Frame();
    const Rgba quarter = ui_.PixelBottomLeft(150, 150);
    // White over black through two groups of 0.5 gives 255 × 0.5 × 0.5 = 63.75, about 64. The
    // tolerance of 2 leaves room for rounding at each step.
    EXPECT_NEAR(quarter.r, 64, 2);
    EXPECT_NEAR(quarter.g, 64, 2);
    // With the canvas's group ignored only the box's own 0.5 is left: 255 × 0.5 = 127.5, about
    // 128.
    box->GetNode().GetComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
    Frame();
    EXPECT_NEAR(ui_.PixelBottomLeft(150, 150).r, 128, 2);
}

// A full-screen opaque picture hides what lies under it (the backdrop is not drawn either); faded, or with
// translucent pixels of its own, it blends over them again.
TEST_F(RenderTest, AnOpaqueFullScreenPictureCoversWhatIsUnderItUnlessItIsSeeThrough) {
    int backdrops = 0;
    // The callback counts the times the backdrop is drawn. The count is never reset, so the checks
    // below expect the running totals 0, 1 and 2, one step for each frame that could see through
    // the cover.
    UiSystem::Of(ui_.GetEngine()).Renderer().SetBackdrop([&](SDL_Renderer* renderer) {
        ++backdrops;
        SDL_SetRenderDrawColor(renderer, 0, 0, 255, 255);
        SDL_RenderFillRect(renderer, nullptr);
    });
    Node* canvas = ui_.MakeCanvas("Canvas");
    ui_.MakeBox(canvas, "Under", {100, 100, 200, 200}, kRedColor);
    const float w = static_cast<float>(kDesign.x), h = static_cast<float>(kDesign.y);
    // The cover is made after Under and before Over, which puts it between them in the draw order:
    // it can hide the first but must not hide the second.
    Image* cover = ui_.MakeBox(canvas, "Cover", {0, 0, w, h}, Color::White());
    ui_.MakeBox(canvas, "Over", {500, 100, 100, 100}, {1, 0, 0, 0.5f});
    // Builds an 8 × 8 green picture whose last pixel has the given alpha. SDL_FillRect stores the
    // value without blending, so an alpha of 0 really ends up in the surface, while 255 leaves the
    // whole picture opaque.
    const auto picture = [](Uint8 alpha) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 255, 0, 255));
        const SDL_Rect corner{7, 7, 1, 1};
        SDL_FillRect(surface, &corner, SDL_MapRGBA(surface->format, 0, 255, 0, alpha));
        return Sprite::FromTexture(std::make_shared<Texture>(surface, "green"));
    };
    cover->SetSprite(picture(255));
    Frame();
    EXPECT_EQ(ui_.PixelBottomLeft(150, 150), kGreen);
    EXPECT_EQ(backdrops, 0);
    const Rgba over = ui_.PixelBottomLeft(550, 150);  // a translucent box on top still blends over the picture
    EXPECT_NEAR(over.r, 128, 2);
    EXPECT_NEAR(over.g, 127, 2);

    // The picture itself is still opaque; the tint's alpha alone must bring back what is under it.
    // At (150, 150) half green over the red box gives about 127 red and 128 green.
    cover->SetColor({1, 1, 1, 0.5f});
    Frame();
    const Rgba faded = ui_.PixelBottomLeft(150, 150);
    EXPECT_NEAR(faded.r, 127, 2);
    EXPECT_NEAR(faded.g, 128, 2);
    // This point is outside both small boxes, so only the half-transparent cover and the blue
    // backdrop meet here.
    EXPECT_NEAR(ui_.PixelBottomLeft(800, 1500).b, 127, 2);  // over the backdrop
    EXPECT_EQ(backdrops, 1);

    cover->SetColor(Color::White());
    cover->SetSprite(picture(0));  // a clear pixel in its lower-right corner: what is under it must be drawn
    Frame();
    EXPECT_EQ(backdrops, 2);
    // One clear pixel is enough to have everything below drawn again, yet where the picture is
    // opaque it still hides the red box.
    EXPECT_EQ(ui_.PixelBottomLeft(150, 150), kGreen);
    // Stretched over the screen, the clear pixel covers the last eighth of the width and the
    // lowest eighth of the height. The probe takes the outermost corner, farthest from the green
    // around it.
    EXPECT_EQ(ui_.PixelBottomLeft(kDesign.x - 1, 0), kBlue);  // the clear pixel, stretched, shows the backdrop
}

TEST_F(RenderTest, FilledImagesDrawTheRightPart) {
    struct Case {
        const char* name;
        FillMethod method;
        // What the number means depends on the method. In the cases below 0 is the left, the
        // bottom or the lower-left corner, and 1 is the right or the top.
        int origin;
        float amount;
        bool clockwise;
        // Probes in the 200 × 200 image (lower-left origin) and what each must show.
        std::vector<std::pair<Vector2, Rgba>> probes;
    };
    // A quarter of 200 is 50, so the first case lights x = 20 and not x = 80. The radial fills
    // start at the bottom centre: clockwise, a quarter covers the lower-left part;
    // counter-clockwise, three quarters cover all but that part. Radial 90 turns from the left
    // edge about the lower-left corner, so half of it ends at the diagonal: (40, 150) is above it,
    // (150, 40) and (100, 20) are below.
    const std::vector<Case> cases = {
        {"horizontal from the left, a quarter", FillMethod::Horizontal, 0, 0.25f, true,
         {{{20, 100}, kRed}, {{80, 100}, kBlack}, {{180, 100}, kBlack}}},
        // From the right the picture's right half (blue) shows where it belongs.
        {"horizontal from the right, a half", FillMethod::Horizontal, 1, 0.5f, true,
         {{{50, 100}, kBlack}, {{150, 100}, kBlue}}},
        {"vertical from the top, a half", FillMethod::Vertical, 1, 0.5f, true,
         {{{50, 150}, kRed}, {{50, 50}, kBlack}, {{150, 150}, kBlue}}},
        {"radial from the bottom, clockwise, a quarter", FillMethod::Radial360, 0, 0.25f, true,
         {{{50, 50}, kRed}, {{150, 50}, kBlack}, {{50, 150}, kBlack}, {{150, 150}, kBlack}}},
        {"radial from the bottom, counter-clockwise, three quarters", FillMethod::Radial360, 0, 0.75f, false,
         {{{50, 50}, kBlack}, {{150, 50}, kBlue}, {{150, 150}, kBlue}, {{50, 150}, kRed}}},
        {"radial 90 from the lower-left corner, clockwise, a half", FillMethod::Radial90, 0, 0.5f, true,
         {{{40, 150}, kRed}, {{150, 40}, kBlack}, {{100, 20}, kBlack}}},
        {"nothing at zero", FillMethod::Horizontal, 0, 0.0f, true, {{{20, 100}, kBlack}}},
    };
    Node* canvas = ui_.MakeCanvas("Canvas");
    Image* image = ui_.MakeBox(canvas, "Fill", {100, 100, 200, 200}, Color::White());
    image->SetSprite(HalfAndHalfSprite());
    image->SetType(ImageType::Filled);
    // One image serves all cases, so each must set all four fill properties or it would inherit
    // them from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillAmount(c.amount);
        image->SetFillClockwise(c.clockwise);
        Frame();
        // Probes count from the image's lower-left corner, which is at (100, 100) on the canvas;
        // hence the offset.
        for (const auto& [probe, expected] : c.probes)
            EXPECT_EQ(ui_.PixelBottomLeft(100 + static_cast<int>(probe.x), 100 + static_cast<int>(probe.y)), expected)
                << "at " << probe.x << "," << probe.y;
    }
}

TEST_F(RenderTest, GreyMaterialDrawsTheGreyCopyAndMasksClip) {
    Node* canvas = ui_.MakeCanvas("Canvas");
    Image* image = ui_.MakeBox(canvas, "Brick", {100, 100, 200, 200}, Color::White());
    image->SetSprite(HalfAndHalfSprite());
    image->SetMaterial(MaterialKind::Grey);
    Frame();
    // The usual luma weights give 0.299 × 255 = 76 for red and 0.114 × 255 = 29 for blue. The
    // halves stay distinct in grey, so the two probes also show that the picture was not simply
    // flattened.
    EXPECT_EQ(ui_.PixelBottomLeft(150, 150), (Rgba{76, 76, 76, 255}));  // luma of pure red
    EXPECT_EQ(ui_.PixelBottomLeft(250, 150), (Rgba{29, 29, 29, 255}));  // luma of pure blue
    // The grey copy is made once and kept.
    const Texture* grey = &image->GetSprite()->texture->Grey();
    EXPECT_EQ(grey, &image->GetSprite()->texture->Grey());

    Node* viewport = canvas->CreateChild("Viewport");
    RectTransform& v = viewport->Transform();
    // With anchors and pivot at the corner, the viewport starts at the canvas's lower-left corner
    // and reaches 200 up. The image spans 100 to 300, so the mask's edge cuts it in the middle.
    v.anchorMin = v.anchorMax = v.pivot = {0, 0};
    v.sizeDelta = {1080, 200};
    viewport->AddComponent<RectMask2D>();
    // The viewport shares its lower-left corner with the canvas, so the image stays in the same
    // place under its new parent and the probes need no change.
    image->GetNode().SetParent(viewport);
    image->SetMaterial(MaterialKind::Normal);
    Frame();
    EXPECT_EQ(ui_.PixelBottomLeft(150, 150), kRed);
    EXPECT_EQ(ui_.PixelBottomLeft(150, 250), kBlack);  // above the mask
}

TEST_F(RenderTest, ChineseAndDigitsRenderAndStayCachedWhileUnchanged) {
    Node* canvas = ui_.MakeCanvas("Canvas");
    Node* node = canvas->CreateChild("Label");
    RectTransform& t = node->Transform();
    // With anchors and pivot at the corner, anchoredPosition is the lower-left corner of the
    // label, which therefore spans 1500 to 1700 up from the bottom.
    t.anchorMin = t.anchorMax = t.pivot = {0, 0};
    t.anchoredPosition = {100, 1500};
    t.sizeDelta = {800, 200};
    auto* text = node->AddComponent<Text>("余额满100可提现");
    text->SetFontSize(80);
    text->SetColor(Color::White());
    text->SetAlignment(TextAnchor::MiddleCenter);
    EXPECT_TRUE(text->AllCharactersCovered());
    Frame();
    // This count takes its y from the top. The label's upper edge is 1700 above the bottom of a
    // 1920-high screen, so the region starts at row 220.
    const int inked = ui_.CountDifferent(100, 1920 - 1700, 800, 200, kBlack);
    EXPECT_GT(inked, 2000) << "the text left almost no pixels";

    TextRasterCache& texts = UiSystem::Of(ui_.GetEngine()).Renderer().Texts();
    // The first frame has already made a raster, so the checks compare with this count: unchanged
    // after five idle frames and after a new colour, and one more after a new text.
    const auto rasters = texts.RasterCount();
    ui_.GetHost().RunFrames(5);
    EXPECT_EQ(texts.RasterCount(), rasters) << "an unchanged text was drawn again";
    text->SetColor(Color{1, 0, 0, 1});  // colour is a tint: no new raster
    Frame();
    EXPECT_EQ(texts.RasterCount(), rasters);
    text->SetText("12345");
    Frame();
    EXPECT_EQ(texts.RasterCount(), rasters + 1);

    // Wider text takes more room; a private-use character no font has is reported.
    const float digits = text->PreferredWidth();
    text->SetText("1234567890");
    // Twice as many digits should be about twice as wide; 1.8 leaves room for any part of the
    // width that does not grow with the text.
    EXPECT_GT(text->PreferredWidth(), digits * 1.8f);
    text->SetText("\xEE\x80\x80");
    EXPECT_FALSE(text->AllCharactersCovered());
}

TEST_F(RenderTest, WrappingBreaksChineseAnywhereAndLatinAtSpaces) {
    Node* canvas = ui_.MakeCanvas("Canvas");
    Node* node = canvas->CreateChild("Label");
    node->Transform().sizeDelta = {300, 1000};
    auto* text = node->AddComponent<Text>();
    text->SetFontSize(40);
    text->SetText("一台手机只可绑定一个支付宝账号");
    // This is the height with wrapping at 300 in force, so it covers several lines; `unwrapped`
    // below is the height of a single one. Fifteen characters about 40 wide fit seven to a line,
    // which makes three lines and passes the factor of 2.5.
    const float oneLine = text->PreferredHeight();
    text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    const float unwrapped = text->PreferredHeight();
    EXPECT_GT(oneLine, unwrapped * 2.5f) << "fifteen wide characters must wrap into several lines of 300";
    EXPECT_GT(text->PreferredWidth(), 300.0f);

    text->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
    text->SetText("withdraw withdraw withdraw");
    // Dividing by the height of one line turns the height into a number of lines.
    const float lines = text->PreferredHeight() / unwrapped;
    EXPECT_NEAR(lines, 3.0f, 0.5f) << "one word a line";

    // No line starts with a comma or a full stop, none ends with an opening bracket: the break moves back one.
    TextLayouter layouter;
    // At about seven characters a line, a plain break would end the first line of the second
    // sample with the opening bracket and start the second line of the third with the comma.
    const std::vector<std::string> texts = {"一台手机只可绑定一个支付宝账号，绑定之后不可更改。", "一二三四五六（七八）",
                                            "一二三四五六七，。八九"};
    for (const std::string& sample : texts) {
        SCOPED_TRACE(sample);
        TextLayoutResult laid;
        // The layouter is called directly because the test needs each glyph's baseline and
        // character. It uses the label's settings, so size 40 and wrapping, set above, apply here
        // too.
        layouter.Layout(sample, text->Settings(), {300, 1000}, 1.0f, laid);
        // A text that stayed on one line would have no break to examine, and the loops below would
        // pass without testing anything.
        ASSERT_GT(laid.lineCount, 1);
        std::vector<std::uint32_t> starts, ends;
        for (std::size_t i = 0; i < laid.glyphs.size(); ++i) {
            // A change of baseline marks the first glyph of a line, and the glyph before it ended
            // the previous line. The very last glyph is not added to `ends`, since no break
            // follows it.
            if (i == 0 || laid.glyphs[i].baseline != laid.glyphs[i - 1].baseline) {
                starts.push_back(laid.glyphs[i].codepoint);
                if (i > 0) ends.push_back(laid.glyphs[i - 1].codepoint);
            }
        }
        for (std::uint32_t c : starts) EXPECT_TRUE(c != U'，' && c != U'。' && c != U'）') << "a line starts with " << c;
        for (std::uint32_t c : ends) EXPECT_NE(c, static_cast<std::uint32_t>(U'（')) << "a line ends with an opening bracket";
    }
}

TEST_F(RenderTest, ParticleBurstsLiveTheirLifetimeAndRepeatWithTheSeed) {
    // Each run opens a host of its own with the given seed, so nothing drawn from the random
    // numbers of one run can shift the next. It returns the x positions for comparison.
    const auto run = [](std::uint64_t seed) {
        HostOptions options;
        options.headless = true;
        options.seed = seed;
        Host host(options);
        // The ASSERT macros return without a value, which a lambda returning a vector does not
        // allow, so EXPECT is used here.
        EXPECT_TRUE(host.Open());
        Node* canvas = host.GetEngine().CreateNode("Canvas");
        canvas->AddComponent<Canvas>();
        Node* node = canvas->CreateChild("Burst");
        auto* particles = node->AddComponent<ParticleSystem>();
        ParticleSettings& s = particles->MutableSettings();
        s.bursts = {{0.0f, 20}};
        s.startLifetime = {0.5f, 1.0f};
        s.startSpeed = {200, 400};
        s.gravity = 500;
        s.startColor = Color{1, 1, 0, 1};
        particles->Play();
        // The burst is due at time 0 and Play itself emits it: all 20 particles exist before the
        // first frame.
        EXPECT_EQ(particles->ParticleCount(), 20u);
        host.RunFrames(6);
        std::vector<float> xs;
        // The positions are copied out now, while the particles live; the frames below outlast
        // them.
        for (const Particle& p : particles->Particles()) xs.push_back(p.position.x);
        SDL_Surface* surface = host.Canvas();
        int lit = 0;
        for (int y = 0; y < surface->h; y += 2)
            for (int x = 0; x < surface->w; x += 2) {
                // The pitch is in bytes and may include padding, so it is divided by 4 to index
                // 32-bit pixels. Every second pixel in both directions is looked at, which is
                // enough to find any drawing at all.
                const auto p = static_cast<const std::uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
                // The mask drops the alpha byte, so opaque black counts as unlit.
                if ((p & 0xFFFFFF) != 0) ++lit;
            }
        EXPECT_GT(lit, 0) << "the burst drew nothing";
        host.RunFrames(60);  // past every lifetime
        EXPECT_EQ(particles->ParticleCount(), 0u);
        EXPECT_FALSE(particles->IsAlive());
        return xs;
    };
    // The floats are compared exactly: the same seed must repeat every position to the bit, and
    // another seed must not.
    const auto first = run(5);
    EXPECT_EQ(first, run(5));
    EXPECT_NE(first, run(6));
}

TEST_F(RenderTest, ScreenshotsWriteWhatWasDrawn) {
    Node* canvas = ui_.MakeCanvas("Canvas");
    ui_.MakeBox(canvas, "Box", {0, 0, 1080, 960}, kGreenColor);
    // The process id in the name keeps test runs going on at the same time from writing to the
    // same file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vantle-shot-" + std::to_string(::getpid()) + ".png");
    bool written = false;
    // The callback writes to a local, so the frame that serves the request has to run before this
    // test ends. `written` is checked before the file is opened.
    UiSystem::Of(ui_.GetEngine()).Renderer().RequestScreenshot(path, [&](bool ok) { written = ok; });
    Frame();
    ASSERT_TRUE(written);
    SDL_Surface* shot = IMG_Load(path.string().c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 1080);
    EXPECT_EQ(shot->h, 1920);
    // The loaded surface has whatever pixel format the file led to; converting it lets the pixels
    // be read as 32-bit ARGB. The result is a second surface, so both are freed below.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
    // Rows count from the top here, unlike in PixelBottomLeft: y = 1900 is near the bottom, inside
    // the green half.
    const auto pixel = [&](int x, int y) { return static_cast<const std::uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x]; };
    EXPECT_EQ(pixel(10, 1900) & 0xFFFFFF, 0x00FF00u);  // bottom half green
    EXPECT_EQ(pixel(10, 10) & 0xFFFFFF, 0x000000u);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(shot);
    std::filesystem::remove(path);
}

}  // namespace

// The renderer's copies go with what shows: one not drawn for 600 engine frames goes before the next drawn frame
// makes its own, whether or not the frames between were drawn, and a new scene drops the old scene's copies.
TEST_F(RenderTest, RendererCopiesGoWhenNotDrawnForLongOrWithTheirScene) {
    GpuTextures& copies = UiSystem::Of(ui_.GetEngine()).Renderer().Textures();
    Node* canvas = ui_.MakeCanvas("Canvas");
    Image* first = ui_.MakeBox(canvas, "First", {100, 100, 200, 200}, Color::White());
    first->SetSprite(HalfAndHalfSprite());
    Frame();
    // Drawing the picture made its copy; the later counts start from this one.
    ASSERT_EQ(copies.Count(), 1u);

    // An inactive picture is not drawn, so from here on its copy only ages.
    first->GetNode().SetActive(false);
    Image* second = ui_.MakeBox(canvas, "Second", {100, 100, 200, 200}, Color::White());
    second->SetSprite(HalfAndHalfSprite());
    // The second picture is not drawn while rendering is off, so its copy is still to be made when
    // rendering returns. The 700 steps exceed the limit of 600 frames.
    ui_.GetEngine().SetRenderingEnabled(false);
    for (int frame = 0; frame < 700; ++frame) Frame();
    ui_.GetEngine().SetRenderingEnabled(true);
    // This one frame must drop the old copy and make the new one; if the old one stayed, the count
    // would be 2.
    Frame();
    EXPECT_EQ(copies.Count(), 1u) << "the first picture's copy went before the second's was made";
    EXPECT_EQ(ui_.PixelBottomLeft(150, 150), kRed);

    ui_.GetEngine().ClearScene();
    Node* next = ui_.MakeCanvas("Next");
    // This sprite has its own Texture and needs its own copy. A count of 1 after a single frame
    // means that the second picture's copy went with its scene, without waiting out the 600
    // frames.
    ui_.MakeBox(next, "Third", {100, 100, 200, 200}, Color::White())->SetSprite(HalfAndHalfSprite());
    Frame();
    EXPECT_EQ(copies.Count(), 1u) << "a new scene keeps none of the old one's copies";
    EXPECT_EQ(ui_.PixelBottomLeft(250, 150), kBlue);
}

// A picture decoded from a file's bytes is kept once: its size comes from the header, the pixels are decoded when
// the renderer makes its copy, which then holds them; they are decoded again only when something needs them (the
// grey copy, a new renderer).
TEST_F(RenderTest, ADecodedPictureIsKeptOnceAndDecodedAgainWhenNeeded) {
    const auto original = HalfAndHalfSprite();
    // SDL writes into this memory and cannot enlarge it, so the buffer is made generous for a 100
    // × 100 picture in two flat colours.
    std::vector<std::uint8_t> png(64 * 1024);
    SDL_RWops* out = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
    // The last argument leaves the stream open, because its position afterwards tells how many
    // bytes were written.
    ASSERT_EQ(IMG_SavePNG_RW(original->texture->Surface(), out, 0), 0) << IMG_GetError();
    png.resize(static_cast<std::size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    // Decoding is called directly on a copy of the bytes, so no resource folder or cache takes
    // part.
    const auto sprite = ResourceKind<Sprite>::Decode(std::make_shared<const Bytes>(png), "Textures/halves");
    ASSERT_TRUE(sprite);
    EXPECT_FALSE(sprite->texture->HoldsPixels()) << "not decoded before it is drawn";
    EXPECT_EQ(sprite->texture->Width(), 100);
    EXPECT_EQ(sprite->texture->Height(), original->texture->Height());

    Node* canvas = ui_.MakeCanvas("Canvas");
    Image* image = ui_.MakeBox(canvas, "Brick", {100, 100, 200, 200}, Color::White());
    image->SetSprite(sprite);
    // This frame decodes the pixels, makes the renderer's copy and lets the pixels go again. The
    // size must still be known afterwards.
    Frame();
    EXPECT_EQ(ui_.PixelBottomLeft(150, 150), kRed);
    EXPECT_FALSE(sprite->texture->HoldsPixels()) << "drawn once, the renderer's copy is the only one";
    EXPECT_EQ(sprite->texture->Width(), 100);

    // The renderer's copy is in colour, so the grey one needs the pixels once more; they must not
    // stay behind after that either.
    image->SetMaterial(MaterialKind::Grey);
    Frame();
    EXPECT_EQ(ui_.PixelBottomLeft(250, 150), (Rgba{29, 29, 29, 255}));
    EXPECT_FALSE(sprite->texture->HoldsPixels());

    // A new renderer has no copy: the pixels come back from the bytes.
    UiSystem::Of(ui_.GetEngine()).Renderer().Textures().Clear();
    // Back to the normal material, the frame needs the colour copy that was just cleared, so a
    // correct blue proves a fresh decode.
    image->SetMaterial(MaterialKind::Normal);
    Frame();
    EXPECT_EQ(ui_.PixelBottomLeft(250, 150), kBlue);
    EXPECT_FALSE(sprite->texture->HoldsPixels());
    // Pictures made in memory have nothing to decode from and keep their pixels.
    EXPECT_TRUE(original->texture->HoldsPixels());
}
