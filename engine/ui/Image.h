#pragma once
// A picture on a canvas: a sprite (or a plain colour rectangle without one), drawn whole, nine-sliced, or
// partly (filled: horizontal, vertical or radial, by fillAmount from fillOrigin).

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace engine {

enum class ImageType : int { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };  // Tiled draws as Simple
enum class FillMethod : int { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
// fillOrigin values: horizontal Left 0 / Right 1; vertical Bottom 0 / Top 1; radial Bottom 0, Right 1, Top 2,
// Left 3 (radial 90 and 180 use them as the corner or edge the fill turns around).
enum class FillOrigin : int { Left = 0, Right = 1, Bottom = 0, Top = 1 };
enum class Origin360 : int { Bottom = 0, Right = 1, Top = 2, Left = 3 };

struct SliceBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool IsSet() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
    friend bool operator==(SliceBorder, SliceBorder) = default;
};

class Image : public Graphic {
public:
    Image() = default;
    explicit Image(std::shared_ptr<const Sprite> sprite) : sprite_(std::move(sprite)) {}

    const std::shared_ptr<const Sprite>& GetSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }
    // Shown instead of the sprite while set (null: the sprite).
    const std::shared_ptr<const Sprite>& OverrideSprite() const { return overrideSprite_; }
    void SetOverrideSprite(std::shared_ptr<const Sprite> sprite) { overrideSprite_ = std::move(sprite); }
    // What is drawn: the override sprite if set, else the sprite (may be null).
    const std::shared_ptr<const Sprite>& ActiveSprite() const { return overrideSprite_ ? overrideSprite_ : sprite_; }

    ImageType Type() const { return type_; }
    void SetType(ImageType type) { type_ = type; }
    FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method) { fillMethod_ = method; }
    int FillOriginValue() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { fillOrigin_ = origin; }
    // 0..1 (clamped): how much of a filled image shows.
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);
    // Radial fills turn clockwise when true.
    bool FillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool clockwise) { fillClockwise_ = clockwise; }
    // Keeps the sprite's aspect inside the rectangle (centred) instead of stretching it.
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool preserve) { preserveAspect_ = preserve; }
    // The centre of a sliced image is drawn when true.
    bool FillCenter() const { return fillCenter_; }
    void SetFillCenter(bool fill) { fillCenter_ = fill; }

    // Nine-slice borders in design units (left, bottom, right, top) used instead of the sprite's when any is
    // above 0.
    const SliceBorder& Border() const { return border_; }
    void SetBorder(SliceBorder border) { border_ = border; }

    // Sizes the rectangle to the sprite's pixel size (a design unit per pixel). Nothing without a sprite.
    void SetNativeSize();

    float PreferredWidth() const override;
    float PreferredHeight() const override;
    void Render(RenderContext& context) override;

private:
    std::shared_ptr<const Sprite> sprite_;
    std::shared_ptr<const Sprite> overrideSprite_;
    ImageType type_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    float fillAmount_ = 1.0f;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
    SliceBorder border_;
};

}  // namespace engine
