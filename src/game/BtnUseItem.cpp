/*
 * Keeps the magnet button in step with the stored count and turns a click into either a use or a
 * rewarded video. Refresh picks the look, OnClick follows that look, and both routes end in
 * UseItem, which may detour through the hint dialog.
 */
#include "game/BtnUseItem.h"

#include "ads/AdTool.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "config/GameData.h"
#include "config/ItemType.h"
#include "ui/DialogContext.h"
#include "ui/UIType.h"

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <string>

namespace {

void Show(const engine::Handle<engine::Node>& handle, bool show) {
    if (engine::Node* node = handle.Get(); node && node->ActiveSelf() != show) node->SetActive(show);
}

}  // namespace

void BtnUseItem::Start() {
    btn = engine::HandleOf(GetNode().GetComponent<engine::Button>());
    // The callback holds a handle rather than a bare pointer and checks it on each click;
    // OnDestroy removes the subscription by its id.
    if (engine::Button* button = btn.Get())
        clickId_ = button->onClick.Subscribe([self = engine::HandleOf(this)] {
            if (BtnUseItem* item = self.Get()) item->OnClick();
        });
    Refresh();
    itemGet_ = UI::Message::AddListener(UI::MsgType::ON_ITEM_GET, {this, &BtnUseItem::OnItemGet});
}

void BtnUseItem::OnEnable() { Refresh(); }

void BtnUseItem::OnDestroy() {
    itemGet_.Release();
    if (engine::Button* button = btn.Get(); button && clickId_) button->onClick.Unsubscribe(clickId_);
    clickId_ = 0;
}

void BtnUseItem::OnItemGet(const std::any&) { Refresh(); }

void BtnUseItem::Refresh() {
    const int count = GameData::GetItemCnt(ItemType::Magnetic);
    if (engine::Text* text = cntTxt.Get()) text->SetText(std::to_string(count));
    Show(adGroup, count < 1);
    Show(freeGroup, count >= 1);
}

void BtnUseItem::OnClick() {
    // The look set by the last Refresh decides, not a new count. Without an adGroup node, a click
    // goes straight to UseItem.
    const engine::Node* video = adGroup.Get();
    if (!video || !video->ActiveSelf()) {
        UseItem();
        return;
    }
    if (!AdTool::inst().IsRewardAvaiable(true)) return;  // the toast says the video is on its way
    AdTool::inst().ShowVideo(
        kSource,
        [self = engine::HandleOf(this)] {
            // The magnet is credited and announced before the button is looked up, so the player
            // keeps it even if the button is gone.
            GameData::ChangeItemCnt(ItemType::Magnetic, 1);
            UI::Message::Send(UI::MsgType::ON_ITEM_GET, ItemType::Magnetic);
            if (BtnUseItem* item = self.Get()) item->UseItem();
        },
        {}, {}, {}, true);
}

void BtnUseItem::UseItem() {
    if (GameData::HasUseItemHint()) {
        UI::DialogContext::PushDialog(
            "", "",
            [self = engine::HandleOf(this)] {
                // Cleared before UseItem runs again, or the hint would open once more.
                GameData::SetHasUseItemHint(false);
                if (BtnUseItem* item = self.Get()) item->UseItem();
            },
            nullptr, false, &UI::UIType::ItemUseView);
        return;
    }
    UI::Message::Send(UI::MsgType::USE_ITEM, ItemType::Magnetic);
    Refresh();
}
