#pragma once
// The home screen, the first-launch guide and the help pages under test: the game's own templates and language
// table from the built resource folder, a fresh player record, the screens' components registered, and taps
// that go through the real input path (a button that is off or hidden does not answer).

#include "ui/ViewTestSupport.h"

#include "game/GlobalGameManager.h"
#include "game/HomeScreenComponents.h"

#include "config/GameData.h"
#include "config/SaveFileStore.h"
#include "config/SystemPrefs.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"

#include <string>
#include <vector>

namespace homescreentest {

class ScreenTest : public uitest::RealViews {
protected:
    ScreenTest() {
        RegisterHomeScreenComponents();
        GlobalGameManager::InstallGameFlow();  // the fresh state has no flow; registration installs it once only
        SystemPrefs::Instance().Reload();
        SaveFileStore::Instance().Init();
        GameData::Instance().Init();
    }
    ~ScreenTest() override { SystemPrefs::Instance().Reload(); }

    // The node at `path` below the live view of `entry` (a failed expectation and nullptr when absent).
    engine::Node* Node(const UI::UIType& entry, const std::string& path) {
        engine::Node* view = View(entry);
        EXPECT_NE(view, nullptr) << entry.ToString();
        engine::Node* found = view ? view->Find(path) : nullptr;
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    bool Visible(const UI::UIType& entry, const std::string& path) {
        engine::Node* found = Node(entry, path);
        return found && found->ActiveInHierarchy();
    }
    // The sources of the games started so far ("GameStart" events), oldest first.
    std::vector<std::string> GameStarts() const {
        std::vector<std::string> sources;
        for (const auto& event : Events("GameStart")) {
            const auto source = event.params.find("source");
            sources.push_back(source == event.params.end() ? std::string("?") : source->second);
        }
        return sources;
    }
    bool OnStack(const UI::UIType& entry) {
        for (const std::string& name : Stack().EntryNames())
            if (name == entry.Name) return true;
        return false;
    }
};

}  // namespace homescreentest
