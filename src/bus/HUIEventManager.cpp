#include "bus/HUIEventManager.h"

namespace UI {

template class IndexedEventBus<HUIEvent>;

}  // namespace UI
