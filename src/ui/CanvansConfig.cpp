/*
 * Turns a canvas setup into readable text, with the camera type by name and the match mode by
 * number.
 */
#include "ui/CanvansConfig.h"

#include "util/GameUtil.h"

namespace UI {

std::string_view CameraTypeName(CameraType type) {
    switch (type) {
        case CameraType::Normal: return "Normal";
        case CameraType::Dialog: return "Dialog";
        case CameraType::Overlay: return "Overlay";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "?";
}

std::string CanvansConfig::ToString() const {
    return GameUtil::Format("cameraType:{0},screenMatchMode:{1},matchWidthOrHeight:{2}", CameraTypeName(cameraType),
                            static_cast<int>(screenMatchMode), matchWidthOrHeight);
}

}  // namespace UI
