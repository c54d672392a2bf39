/*
 * Builds a playable game screen on a headless engine and lets tests act on it and read it back.
 * The constructor clears shared state, opens the host, loads the player record and the texts, then
 * loads the scene and pushes the game context; a failed step returns early and leaves open_ false,
 * so callers check IsOpen first. Input helpers inject an event and step a frame to deliver it,
 * while lookups go from a view to a path to a component. The singletons outlive the table, so the
 * destructor takes back the overrides set here.
 */
#include "GameScreenTable.h"
#include "support/FrameCapture.h"
#include "support/GameState.h"

#include "config/GameData.h"
#include "config/SaveFileStore.h"
#include "config/SystemPrefs.h"
#include "game/GameContexts.h"
#include "game/GameScreenComponents.h"
#include "game/GlobalGameManager.h"
#include "lang/LangProxy.h"
#include "media/AudioManager.h"
#include "ui/ContextManager.h"
#include "ui/DialogContext.h"
#include "ui/NativeAdSlot.h"
#include "ui/UIManager.h"
#include "util/Loom.h"
#include "util/Singleton.h"
#include "util/TimerManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/input/EventSystem.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "util/GameDesign.h"

#include <filesystem>
#include <iostream>

namespace gametest {

GameScreenTable::GameScreenTable(ScreenOptions options) : options_(options) {
    engine::Log::SetEchoToStderr(false);
    testsupport::ResetGameState();
    GlobalGameManager::InstallGameFlow();
    engine::Resources::SetRoot(VANTLE_RES_DIR);
    // The recorder keeps a pointer to sent_, so the destructor replaces these services before that
    // vector is destroyed.
    ThirdInnerSdk::SetAnalyticsServices({std::make_shared<uitest::SilentUMeng>(),
                                         std::make_shared<uitest::RecordingTalkingData>(&sent_),
                                         std::make_shared<uitest::SilentReYun>()});

    engine::HostOptions host;
    host.headless = true;
    host.seed = 1;
    host.designSize = kGameDesignSize;
    host.dataDir = dataDir_.Path();
    host.render = options_.render;
    host_ = std::make_unique<engine::Host>(host);
    if (!host_->Open()) return;
    // Drawing costs time: only Capture draws.
    GetEngine().SetRenderingEnabled(false);

    RegisterGameScreenComponents();
    // The stores are loaded once the host is open on its temporary data folder, and the options
    // are written after Init so that loading cannot overwrite them.
    SystemPrefs::Instance().Reload();
    SaveFileStore::Instance().Init();
    GameData::Instance().Init();
    GameData::SetHasFinishTutorial(options_.tutorialFinished);
    GameData::SetBestScore(options_.bestScore);

    LangProxy& lang = LangProxy::Instance();
    lang.SetLanguageOverride(options_.language);
    bool loaded = false;
    lang.Init([&loaded] { loaded = true; });
    // Loading ends through the callback while frames are stepped; after 60 frames without it the
    // table gives up and stays closed.
    for (int frame = 0; frame < 60 && !loaded; ++frame) Step();
    if (!loaded) return;

    // Installed before the scene loads and the game context is pushed, so the screen already finds
    // the ads when it opens.
    if (options_.ads) {
        ads_ = std::make_unique<uitest::TestAds>();
        UI::UGUINativeAdRoot::InstallProvider();
    }
    if (!engine::SceneManager::Of(GetEngine()).LoadScene("Game")) return;
    Step();
    GlobalGameManager::Instance();
    corvan::AudioManager::Instance();
    UI::ContextManager::PushContext(std::make_shared<GameContext>(), true);
    // The result is not needed: whether the table is open depends on the view alone, even if
    // something is still moving.
    Settle();
    open_ = View(UI::UIType::GameView) != nullptr;
}

GameScreenTable::~GameScreenTable() {
    // The ads run on the host's engine, so they go before it; the shared state is reset once both
    // are gone.
    ads_.reset();
    host_.reset();
    ThirdInnerSdk::SetAnalyticsServices({});
    LangProxy::Instance().SetLanguageOverride("");
    testsupport::ResetGameState();
    // The override has to be lifted before the reload, or the preferences would be read from this
    // table's temporary folder again.
    engine::Paths::SetOverride({});
    SystemPrefs::Instance().Reload();
    engine::Log::SetEchoToStderr(true);
}

engine::Node* GameScreenTable::View(const UI::UIType& entry) const { return UI::UIManager::Instance().LiveView(entry); }

// There is no null check, so this and Controller may be called only while the game view is live.
GameView& GameScreenTable::Screen() const { return *View(UI::UIType::GameView)->GetComponent<GameView>(); }

GameController_Vantle& GameScreenTable::Controller() const { return *Screen().currentGame.Get(); }

engine::Node* GameScreenTable::Find(const UI::UIType& entry, const std::string& path) const {
    engine::Node* view = View(entry);
    if (!view) return nullptr;
    return path.empty() ? view : view->Find(path);
}

bool GameScreenTable::Visible(const UI::UIType& entry, const std::string& path) const {
    const engine::Node* node = Find(entry, path);
    return node && node->ActiveInHierarchy();
}

std::string GameScreenTable::TextOf(const UI::UIType& entry, const std::string& path) const {
    const engine::Node* node = Find(entry, path);
    const engine::Text* text = node ? node->GetComponent<engine::Text>() : nullptr;
    // A missing node or text gives a marker with the path, such as "<no text at Panel/Tip>", so a
    // failed comparison names the culprit.
    return text ? text->GetText() : std::string("<no text at ") + path + ">";
}

bool GameScreenTable::Tap(const UI::UIType& entry, const std::string& path) {
    const engine::Node* node = Find(entry, path);
    // A frame is stepped only when something took the tap, so a false result leaves time where it
    // was.
    if (!node || !engine::EventSystem::Of(GetEngine()).InjectTapOnNode(*node)) return false;
    Step();
    return true;
}

bool GameScreenTable::TapCell(engine::Vector2Int cell) {
    const NumberedBrick* brick = Controller().Get(cell);
    if (!brick) return false;
    // A brick without a picture is tapped on its own node instead.
    const engine::Image* picture = brick->sprite.Get();
    const engine::Node& target = picture ? picture->GetNode() : brick->GetNode();
    if (!engine::EventSystem::Of(GetEngine()).InjectTapOnNode(target)) return false;
    Step();
    return true;
}

void GameScreenTable::PressBack() {
    engine::EventSystem::Of(GetEngine()).InjectKey(SDLK_ESCAPE);
    Step();
}

bool GameScreenTable::Settle(double maxSeconds) {
    // Unscaled time also advances while the game's time scale is 0, so the limit still ends the
    // loop.
    const double until = GetEngine().UnscaledTime() + maxSeconds;
    while (GetEngine().UnscaledTime() < until) {
        Step();
        // Existing is asked so that the check does not create a timer manager; none at all counts
        // as no timers.
        const TimerManager* timers = TimerManager::Existing();
        const bool still = engine::Tweens::ActiveCount() == 0 && (!timers || timers->Count() == 0) &&
                           Loom::PendingCount() == 0 && Loom::DelayedCount() == 0 && GetEngine().RoutineCount() == 0;
        if (still) {
            // One more frame lets the effects of the last finished action arrive before the test
            // looks.
            Step();
            return true;
        }
    }
    return false;
}

void GameScreenTable::Arrange(const std::vector<int>& numbers) {
    GameController_Vantle& game = Controller();
    // Board, cell handles and selection are emptied before the new layout is loaded, so nothing
    // refers to a brick of the old one.
    game.Clear();
    game.field.assign(numbers.size(), {});
    game.curSelect = {};
    game.selectBricks.clear();
    GlobalGameManager::state = GameRunState::PLAYING;
    game.LoadGame(numbers);
    Step();
}

std::vector<int> GameScreenTable::Numbers() const {
    std::vector<int> numbers;
    // Walks the cells in the order Arrange takes them, so cell (1, 2) lands at index 7; an empty
    // cell gives 0.
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) {
            const NumberedBrick* brick = Controller().Get(x, y);
            numbers.push_back(brick ? brick->number : 0);
        }
    return numbers;
}

std::vector<engine::Handle<NumberedBrick>> GameScreenTable::Bricks() const {
    std::vector<engine::Handle<NumberedBrick>> bricks;
    for (const auto& cell : Controller().field)
        if (cell.Get()) bricks.push_back(cell);
    return bricks;
}

bool GameScreenTable::Capture(const std::string& name) {
    const std::filesystem::path path = std::filesystem::current_path() / "game-screenshots" / (name + ".png");
    testsupport::FrameCapture frame;
    // Drawing is on just for this capture. Taking the picture steps the engine, so game time moves
    // on a little as well.
    GetEngine().SetRenderingEnabled(true);
    const bool saved = frame.Take(GetEngine(), path, [this] { Step(); });
    GetEngine().SetRenderingEnabled(false);
    if (saved) std::cout << "screenshot: " << path.string() << "\n";
    return saved;
}

std::vector<std::string> GameScreenTable::Stack() const { return UI::ContextManager::Instance().EntryNames(); }

std::vector<uitest::SentEvent> GameScreenTable::Events(const std::string& name) const {
    std::vector<uitest::SentEvent> found;
    for (const auto& event : sent_)
        if (event.name == name) found.push_back(event);
    return found;
}

std::vector<corvan::eAudioId> GameScreenTable::Sounds() const {
    std::vector<corvan::eAudioId> ids;
    if (const corvan::AudioManager* audio = corvan::AudioManager::Instance())
        for (const auto& request : audio->Requests()) ids.push_back(request.id);
    return ids;
}

}  // namespace gametest
