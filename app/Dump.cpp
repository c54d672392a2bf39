/*
 * Takes a snapshot of the running game as one JSON object and writes it to a file. DumpJson finds
 * the puzzle controller once and passes it, possibly null, to the helpers that describe the board,
 * the selection and the tutorial. Texts and node names come from a draw list built for the dump,
 * so they follow what is drawn rather than what exists in the scene. A dump also changes state:
 * Audio remembers how many play records it has covered, so two dumps in a row list different
 * clips.
 */
#include "app/Dump.h"

#include "config/GameData.h"
#include "config/ItemType.h"
#include "core/GameController_Vantle.h"
#include "config/GameRunState.h"
#include "game/GlobalGameManager.h"
#include "media/AudioManager.h"
#include "ui/ContextManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Node.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <system_error>
#include <unordered_set>

namespace {

using nlohmann::json;

// A controller whose field is still empty counts as no board and gives null, not an empty array.
// With y as the inner loop, cell (2, 3) on a board of five rows becomes entry 2 * 5 + 3 = 13.
json Board(const GameController_Vantle* controller) {
    if (!controller || controller->field.empty()) return nullptr;
    json board = json::array();
    const engine::Vector2Int size = controller->bricksCount;
    for (int x = 0; x < size.x; ++x) {
        for (int y = 0; y < size.y; ++y) {
            const NumberedBrick* brick = controller->Get(x, y);
            board.push_back(brick ? brick->number : 0);
        }
    }
    return board;
}

// No controller gives null, while no selection gives an empty array. Handles whose brick is gone
// are skipped, and so is a brick whose cell comes back with a negative x.
json Selected(const GameController_Vantle* controller) {
    if (!controller) return nullptr;
    json cells = json::array();
    for (const auto& handle : controller->selectBricks) {
        const NumberedBrick* brick = handle.Get();
        if (!brick) continue;
        const engine::Vector2Int cell = controller->GetV2Int(brick);
        if (cell.x >= 0) cells.push_back({cell.x, cell.y});
    }
    return cells;
}

// Fully transparent items and empty strings are left out. A string shown twice is listed twice,
// unlike the names in VisibleNames.
json Texts(engine::Engine& engine) {
    engine::DrawList list;
    const engine::Vector2Int screen = engine.ScreenSize();
    list.Build(engine, {static_cast<float>(screen.x), static_cast<float>(screen.y)});
    json texts = json::array();
    for (const engine::DrawItem& item : list.Items()) {
        if (item.alpha <= 0.0f) continue;
        const auto* text = dynamic_cast<const engine::Text*>(item.graphic);
        if (text && !text->GetText().empty()) texts.push_back(text->GetText());
    }
    return texts;
}

// The names of the nodes that draw something this frame and of their parents, each once, in draw order.
json VisibleNames(engine::Engine& engine) {
    engine::DrawList list;
    const engine::Vector2Int screen = engine.ScreenSize();
    list.Build(engine, {static_cast<float>(screen.x), static_cast<float>(screen.y)});
    // `seen` ends a climb at the first node already visited, because its parents were visited with
    // it. `named` drops other nodes that share a name. With A and B both under Panel, A adds "A",
    // "Panel" and Panel's parents, then B adds just "B".
    std::unordered_set<const engine::Node*> seen;
    std::unordered_set<std::string> named;
    json names = json::array();
    for (const engine::DrawItem& item : list.Items()) {
        if (item.alpha <= 0.0f) continue;
        for (const engine::Node* node = item.node; node && seen.insert(node).second; node = node->Parent())
            if (!node->Name().empty() && named.insert(node->Name()).second) names.push_back(node->Name());
    }
    return names;
}

// The switches, the music track and the clips started since the last dump of this engine.
json Audio(engine::Engine& engine) {
    json audio;
    audio["sound"] = !corvan::AudioManager::IsMuted();
    audio["music"] = !corvan::AudioManager::IsMusicMuted();
    const corvan::AudioManager* manager = engine.FindComponent<corvan::AudioManager>();  // a dump makes none
    const engine::AudioSource* music = manager ? manager->MusicSource() : nullptr;
    audio["musicState"] = !music ? "none" : music->IsPaused() ? "paused" : music->IsPlaying() ? "playing" : "stopped";
    // These outlive the call: the engine of the last dump and how many of its records were
    // covered. With 5 records at one dump and 8 at the next, the second looks at entries 5 to 7.
    static const engine::Engine* dumped = nullptr;
    static std::size_t reported = 0;
    const std::vector<engine::AudioSystem::PlayRecord>& played = engine::AudioSystem::Of(engine).Played();
    // Another engine, or a list shorter than the count, starts again from the first record. The
    // old pointer is compared but never followed.
    if (dumped != &engine || reported > played.size()) reported = 0;
    dumped = &engine;
    json sounds = json::array();
    // Music records are passed over here but still counted in `reported`.
    for (std::size_t i = reported; i < played.size(); ++i)
        if (!played[i].music) sounds.push_back(played[i].clip);
    reported = played.size();
    audio["played"] = std::move(sounds);
    return audio;
}

// The player record and the controller are tested apart, so "finished" can be known while "step"
// and "force" are null.
json Tutorial(const GameController_Vantle* controller) {
    json tutorial;
    tutorial["finished"] = GameData::Exists() ? json(GameData::HasFinishTutorial()) : json(nullptr);
    tutorial["step"] = controller ? json(controller->guideStep) : json(nullptr);
    tutorial["force"] = controller ? json(controller->isForceGuide) : json(nullptr);
    return tutorial;
}

json Log(const engine::LogCapture* log) {
    if (!log) return nullptr;
    json lines = json::array();
    for (const engine::LogLine& line : log->Lines())
        lines.push_back(std::string(engine::LogLevelName(line.level)) + ": " + line.text);
    return lines;
}

}  // namespace

std::string DumpJson(engine::Engine& engine, const engine::LogCapture* log) {
    const GameController_Vantle* controller = engine.FindComponent<GameController_Vantle>();
    json dump;
    dump["state"] = std::string(GameRunStateName(GlobalGameManager::state));
    dump["score"] = GlobalGameManager::CurScore();
    dump["best"] = GameData::Exists() ? json(GameData::BestScore()) : json(nullptr);
    dump["board"] = Board(controller);
    dump["selected"] = Selected(controller);
    dump["stack"] = UI::ContextManager::Exists() ? json(UI::ContextManager::Instance().EntryNames()) : json(nullptr);
    dump["texts"] = Texts(engine);
    dump["tutorial"] = Tutorial(controller);
    dump["items"] = GameData::Exists() ? json{{"magnet", GameData::GetItemCnt(ItemType::Magnetic)},
                                              {"heart", GameData::GetItemCnt(ItemType::Heart)}}
                                       : json(nullptr);
    dump["timeScale"] = engine.TimeScale();
    dump["audio"] = Audio(engine);
    dump["nodes"] = VisibleNames(engine);
    dump["log"] = Log(log);
    // Texts come from the language table and the log from anywhere: never let a bad byte stop the dump.
    return dump.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

bool WriteDump(engine::Engine& engine, const engine::LogCapture* log, const std::filesystem::path& file) {
    // An error from making the folders is not looked at: if the folder is still missing, opening
    // the file fails and that is logged.
    std::error_code error;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Nothing is built when the file did not open, so Audio's count does not move and the clips
    // remain for the next dump.
    if (out) out << DumpJson(engine, log);
    if (!out) {
        engine::Log::Error("cannot write the dump " + file.string());
        return false;
    }
    return true;
}
