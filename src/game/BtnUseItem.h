#pragma once
// BtnUseItem: the magnet's button. It shows the player's magnets (cntTxt) in its free look, or, with none left,
// its video look: a rewarded video ("BtnUseItem") that pays one magnet and uses it at once. Using a magnet
// first opens the item-use hint once ("View/Dialogs/ItemUseView", confirmed: the hint is done and the magnet is
// used); after that it sends USE_ITEM, which the game screen answers on the board. ON_ITEM_GET refreshes it.

#include "bus/Subscription.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

#include <any>

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

class BtnUseItem : public engine::Component {
public:
    static constexpr const char* kSource = "BtnUseItem";

    engine::Handle<engine::Button> btn;    // the button of its own node
    engine::Handle<engine::Node> adGroup;  // the video look: no magnet left
    engine::Handle<engine::Node> freeGroup;
    engine::Handle<engine::Text> cntTxt;   // optional

    // The count and the look from the player's magnets.
    void Refresh();
    // A magnet when there is one; else the video that pays one.
    void OnClick();
    // The hint the first time; afterwards USE_ITEM.
    void UseItem();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void OnItemGet(const std::any& payload);

    engine::Event<>::Id clickId_ = 0;
    UI::Subscription itemGet_;
};
