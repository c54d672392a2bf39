#pragma once
// What is pushed on the context stack: the registry entry of the view to open, and (in subclasses) the
// arguments of this opening. Make a fresh context for every opening; the stack and the view share it.
//
//   class SettingContext : public BaseContext {
//   public:
//       SettingContext() : BaseContext(UIType::SettingView) {}
//   };
//   ContextManager::PushContext(std::make_shared<SettingContext>(), true);

#include "ui/UIType.h"

namespace UI {

class BaseContext {
public:
    explicit BaseContext(const UIType& viewType) : ViewType(viewType) {}
    virtual ~BaseContext() = default;
    BaseContext(const BaseContext&) = delete;
    BaseContext& operator=(const BaseContext&) = delete;

    const UIType& ViewType;  // the entry whose view this context opens
};

}  // namespace UI
