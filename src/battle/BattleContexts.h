#pragma once
// The openings of the battle screens: the main screen (opponents or revenge list), the duel and the history.
// Every one pauses the view beneath.
//
//   BattleMainContext::Push(0);      // the opponents page; 1 opens the revenge list
//   BattleGameContext::Push(row);    // a rob; Push(entry) a fight back
//   BattleHistoryContext::Push();

#include "backend/protocol/ReplyRecords.h"
#include "battle/BattleBaseContext.h"
#include "ui/UIType.h"

#include <optional>

class BattleMainContext : public BattleBaseContext {
public:
    explicit BattleMainContext(int page) : BattleBaseContext(UI::UIType::BattleMainView), page(page) {}

    int page = 0;  // 0 = opponents, 1 = revenge list

    static void Push(int page);
};

class BattleGameContext : public BattleBaseContext {
public:
    BattleGameContext() : BattleBaseContext(UI::UIType::BattleGameView) {}

    // Exactly one of them is set: a rob of a group row, or a fight back against a revenge entry.
    std::optional<ThirdInnerSdk::BattleUserInfo> netInfo;
    std::optional<ThirdInnerSdk::HistoryUserInfo> recordInfo;

    // Sends the battle's START analytics first.
    static void Push(const ThirdInnerSdk::BattleUserInfo& row);
    static void Push(const ThirdInnerSdk::HistoryUserInfo& entry);
};

class BattleHistoryContext : public BattleBaseContext {
public:
    BattleHistoryContext() : BattleBaseContext(UI::UIType::BattleHistoryView) {}

    static void Push();
};
