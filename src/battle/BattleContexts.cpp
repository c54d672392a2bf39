/*
 * Opens the battle screens by pushing a new context on the UI stack. A duel context carries its
 * opponent in one of two optionals, and the one that is filled tells a rob from a fight back.
 */
#include "battle/BattleContexts.h"

#include "battle/BattleManager.h"
#include "ui/ContextManager.h"

#include <memory>

void BattleMainContext::Push(int page) {
    // Already on top, the screen re-enters with the context it has (nothing is pushed): that one turns to the page.
    if (auto open = std::dynamic_pointer_cast<BattleMainContext>(UI::ContextManager::Instance().PeekOrNull()))
        open->page = page;
    UI::ContextManager::PushContext(std::make_shared<BattleMainContext>(page), true);
}

void BattleGameContext::Push(const ThirdInnerSdk::BattleUserInfo& row) {
    // Without a BattleManager the analytics are skipped and the screen still opens.
    if (BattleManager* battles = BattleManager::GetSingleton()) battles->SendBattleStatus(false, -1);
    auto context = std::make_shared<BattleGameContext>();
    context->netInfo = row;
    UI::ContextManager::PushContext(std::move(context), true);
}

void BattleGameContext::Push(const ThirdInnerSdk::HistoryUserInfo& entry) {
    if (BattleManager* battles = BattleManager::GetSingleton()) battles->SendBattleStatus(true, -1);
    auto context = std::make_shared<BattleGameContext>();
    // netInfo must stay empty here, since exactly one of the two may be set.
    context->recordInfo = entry;
    UI::ContextManager::PushContext(std::move(context), true);
}

void BattleHistoryContext::Push() {
    UI::ContextManager::PushContext(std::make_shared<BattleHistoryContext>(), true);
}
