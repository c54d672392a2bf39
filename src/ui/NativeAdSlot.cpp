#include "ui/NativeAdSlot.h"

#include <utility>

namespace UI {

namespace {
NativeAdSlot::Provider& CurrentProvider() {
    static NativeAdSlot::Provider provider;
    return provider;
}
}  // namespace

void NativeAdSlot::SetProvider(Provider provider) { CurrentProvider() = std::move(provider); }

const NativeAdSlot::Provider& NativeAdSlot::GetProvider() { return CurrentProvider(); }

}  // namespace UI
