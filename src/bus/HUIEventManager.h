#pragma once
// The second indexed UI event bus, twin of EventManager over enUIEventID and HUIEvent records; the context
// stack announces the cut-out of the view on top on it. Made by the launch sequence; reach it by
// HUIEventManager::Instance(). See ui/IndexedEventBus.h for the operations.

#include "bus/HUIEvent.h"
#include "bus/IndexedEventBus.h"
#include "bus/enUIEventID.h"
#include "util/Singleton.h"

namespace UI {

extern template class IndexedEventBus<HUIEvent>;

using HUIEventHandler = IndexedEventBus<HUIEvent>::Handler;

class HUIEventManager : public IndexedEventBus<HUIEvent>, public Singleton<HUIEventManager> {
    friend class Singleton<HUIEventManager>;
    HUIEventManager() : IndexedEventBus("HUIEventManager") {}
};

}  // namespace UI
