#include "bus/EventManager.h"

namespace UI {

template class IndexedEventBus<UIEvent>;

}  // namespace UI
