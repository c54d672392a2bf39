#pragma once
// The first indexed UI event bus, over EventID and UIEvent records; the UI framework uses it for the
// cut-out notification (UI_UPDATE_CUTOUT). Made by the launch sequence; reach it by EventManager::Instance().
//
//   EventManager::Instance().AddUIEventListener(EventID::UI_OnLoad_GameScene, {this, &SceneMgr::OnLoadedScene});
//   EventParams params;
//   params.cutoutConfig_param1 = uiType->cutoutConfig;
//   EventManager::Instance().DispatchUIEvent(EventID::UI_UPDATE_CUTOUT, params);

#include "bus/EventID.h"
#include "bus/IndexedEventBus.h"
#include "bus/UIEvent.h"
#include "util/Singleton.h"

namespace UI {

extern template class IndexedEventBus<UIEvent>;

using UIEventHandler = IndexedEventBus<UIEvent>::Handler;

class EventManager : public IndexedEventBus<UIEvent>, public Singleton<EventManager> {
    friend class Singleton<EventManager>;
    EventManager() : IndexedEventBus("EventManager") {}
};

}  // namespace UI
