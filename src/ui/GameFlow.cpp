#include "ui/GameFlow.h"

#include <utility>

namespace UI {

namespace {
GameFlow::Provider& Slot() {
    static GameFlow::Provider provider;
    return provider;
}
}  // namespace

void GameFlow::Install(Provider provider) { Slot() = std::move(provider); }

GameFlow* GameFlow::Installed() { return Slot() ? Slot()() : nullptr; }

}  // namespace UI
