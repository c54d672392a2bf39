#pragma once
// How a view reaches its native-ad slots without knowing the ad subsystem: a slot component implements
// NativeAdSlot, and the native-ad root installs the provider that hands a view its slot of a kind. Until it
// does, views have no slots (their ad kinds are simply not shown).

#include "ads/NativeAdType.h"

#include <functional>

namespace engine {
class Component;
class Node;
}  // namespace engine

namespace UI {

class BaseView;

class NativeAdSlot {
public:
    virtual ~NativeAdSlot() = default;
    // The view that hosts the slot comes on screen.
    virtual void Show(BaseView& view) = 0;
    // The view leaves; with `needUnReady` the slot keeps its placeholder showing.
    virtual void Hide(BaseView& view, bool needUnReady) = 0;

    // The slot component (it must also be a NativeAdSlot) for `kind` in `view` under `adParent`, or nullptr.
    using Provider = std::function<engine::Component*(BaseView& view, engine::Node* adParent, NativeAdType kind)>;
    static void SetProvider(Provider provider);
    static const Provider& GetProvider();
};

}  // namespace UI
