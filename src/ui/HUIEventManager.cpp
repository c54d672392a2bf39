#include "ui/HUIEventManager.h"

namespace UI {

template class IndexedEventBus<HUIEvent>;

}  // namespace UI
