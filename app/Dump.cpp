#include "app/Dump.h"

#include "config/GameData.h"
#include "core/GameController_Vantle.h"
#include "config/GameRunState.h"
#include "game/GlobalGameManager.h"
#include "ui/ContextManager.h"

#include "engine/core/Node.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <system_error>

namespace {

using nlohmann::json;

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
    dump["log"] = Log(log);
    // Texts come from the language table and the log from anywhere: never let a bad byte stop the dump.
    return dump.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

bool WriteDump(engine::Engine& engine, const engine::LogCapture* log, const std::filesystem::path& file) {
    std::error_code error;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << DumpJson(engine, log);
    if (!out) {
        engine::Log::Error("cannot write the dump " + file.string());
        return false;
    }
    return true;
}
