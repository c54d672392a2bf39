/*
 * Formats a view entry's path and name for log messages.
 */
#include "ui/UIType.h"

#include "util/GameUtil.h"

namespace UI {

std::string UIType::ToString() const { return GameUtil::Format("path : {0} name : {1}", Path, Name); }

}  // namespace UI
