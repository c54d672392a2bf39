#pragma once
// Opens the settings dialog.

#include "ui/BaseContext.h"

namespace UI {

class SettingContext : public BaseContext {
public:
    SettingContext() : BaseContext(UIType::SettingView) {}
};

}  // namespace UI
