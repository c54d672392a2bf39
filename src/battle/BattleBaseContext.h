#pragma once
// The base of every battle screen's opening: the back key closes the top battle screen wherever it is.

#include "ui/BaseContext.h"

class BattleBaseContext : public UI::BaseContext {
public:
    explicit BattleBaseContext(const UI::UIType& viewType) : BaseContext(viewType) {}
};
