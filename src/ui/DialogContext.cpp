/*
 * Builds the data of a confirmation dialog and pushes it on the context stack, pausing the screen
 * beneath.
 */
#include "ui/DialogContext.h"

#include "ui/ContextManager.h"

#include <memory>
#include <utility>

namespace UI {

DialogContext::DialogContext(std::string title, std::string content, Action onOk, Action onCenter, bool isShowAD,
                             const UIType* uiType)
    : BaseContext(uiType ? *uiType : UIType::DialogView),
      title(std::move(title)),
      content(std::move(content)),
      isShowAD(isShowAD),
      onOk(std::move(onOk)),
      onCenter(std::move(onCenter)) {}

void DialogContext::PushDialog(std::string title, std::string content, Action ok, Action center, bool isShowAd,
                               const UIType* uiType) {
    auto dialog = std::make_shared<DialogContext>(std::move(title), std::move(content), std::move(ok),
                                                  std::move(center), isShowAd, uiType);
    // Set before the push, which moves the pointer away and leaves dialog null.
    dialog->isExitAnimCall = false;
    // With another plain DialogContext on top, Push re-enters that one and drops this dialog, so
    // neither ok nor center runs.
    ContextManager::PushContext(std::move(dialog), true);
}

}  // namespace UI
