/*
 * Draws a sprite, or a plain coloured shape when there is none, whole, in nine slices or partly
 * filled. Render settles colour, texture and texture rectangle, then takes the first case that
 * fits: sliced, whole, straight fill, and last the radial fan. All but the fan draw rectangles
 * through one shared helper; the fan builds its own mesh. Local rectangles have y up while texture
 * coordinates have v down, so the vertical direction is flipped wherever the two meet.
 */
#include "engine/ui/Image.h"

#include "engine/core/Node.h"
#include "engine/render/RenderContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The sprite's rectangle as fractions of its texture (v down).
Rect UvOf(const Sprite& sprite) {
    // The sprite must have a texture; Render checks that before calling.
    const auto w = static_cast<float>(sprite.texture->Width());
    const auto h = static_cast<float>(sprite.texture->Height());
    return {sprite.rect.x / w, sprite.rect.y / h, sprite.rect.width / w, sprite.rect.height / h};
}

// The largest rectangle of the sprite's aspect inside `r`, placed by the pivot like the stretched one.
Rect KeepAspect(Rect r, const Sprite& sprite, Vector2 pivot) {
    if (sprite.rect.width <= 0 || sprite.rect.height <= 0 || r.width <= 0 || r.height <= 0) return r;
    const float spriteAspect = sprite.rect.width / sprite.rect.height;
    // A square sprite in a 200 by 100 rectangle gets width 100; with pivot.x 0.5 it moves right by
    // 50, half the spare width.
    if (r.width / r.height > spriteAspect) {
        const float w = r.height * spriteAspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    } else {
        const float h = r.width / spriteAspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    }
    return r;
}

// Where a ray from `p` (inside or on the rectangle) along `d` leaves it.
Vector2 Exit(Rect r, Vector2 p, Vector2 d) {
    constexpr float kTiny = 1e-6f;
    float t = 1e30f;
    // Each axis gives the distance to the side the ray heads for, and the smallest is the side met
    // first. Near-zero components are skipped, as they would divide by almost nothing.
    if (d.x > kTiny) t = std::min(t, (r.xMax() - p.x) / d.x);
    if (d.x < -kTiny) t = std::min(t, (r.xMin() - p.x) / d.x);
    if (d.y > kTiny) t = std::min(t, (r.yMax() - p.y) / d.y);
    if (d.y < -kTiny) t = std::min(t, (r.yMin() - p.y) / d.y);
    // No axis set a limit, so the direction was practically zero and the point stays where it is.
    if (t > 1e29f) t = 0.0f;
    return p + d * std::max(t, 0.0f);
}

float Wrap360(float degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 and needs the added 360 to become 270.
    float w = std::fmod(degrees, 360.0f);
    return w < 0.0f ? w + 360.0f : w;
}

}  // namespace

// NaN would pass through clamp unchanged, so non-finite amounts become 0 first.
void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(std::isfinite(amount) ? amount : 0.0f, 0.0f, 1.0f); }

void Image::SetNativeSize() {
    const auto& sprite = ActiveSprite();
    if (!sprite) return;
    RectTransform& t = Transform();
    t.anchorMax = t.anchorMin;
    t.sizeDelta = {sprite->rect.width, sprite->rect.height};
}

float Image::PreferredWidth() const {
    const auto& sprite = ActiveSprite();
    return sprite ? sprite->rect.width : 0.0f;
}

float Image::PreferredHeight() const {
    const auto& sprite = ActiveSprite();
    return sprite ? sprite->rect.height : 0.0f;
}

void Image::Render(RenderContext& context) {
    const Color color = Multiply(GetColor(), Tint());
    if (color.a * context.GroupAlpha() <= 0.0f) return;
    Rect rect = context.LocalRect();
    const std::shared_ptr<const Sprite>& sprite = ActiveSprite();
    const bool hasPicture = sprite && sprite->texture && sprite->texture->Width() > 0;
    const Texture* texture = nullptr;
    Rect uv{0, 0, 1, 1};
    if (hasPicture) {
        texture = GetMaterial() == MaterialKind::Grey ? &sprite->texture->Grey() : sprite->texture.get();
        uv = UvOf(*sprite);
        if (preserveAspect_ && (type_ == ImageType::Simple || type_ == ImageType::Filled))
            rect = KeepAspect(rect, *sprite, Transform().pivot);
    }
    const auto draw = [&](Rect local, Rect part) {
        if (texture) context.DrawTexture(*texture, local, part, color);
        else context.FillRect(local, color);
    };

    // A border set on the image wins over the sprite's own. Without a picture a sliced image goes
    // on to the plain fill below.
    if (type_ == ImageType::Sliced && hasPicture && (border_.IsSet() || sprite->HasBorder())) {
        // Nine pieces: corners keep their size (shrunk together when the rectangle is too small).
        const SliceBorder border = border_.IsSet() ? border_
                                                   : SliceBorder{sprite->borderLeft, sprite->borderBottom,
                                                                 sprite->borderRight, sprite->borderTop};
        float left = border.left, right = border.right;
        float bottom = border.bottom, top = border.top;
        // Borders of 30 and 30 in a width of 40 are scaled by 40 / 60 to 20 each, leaving a middle
        // column of no width, which is not drawn.
        const float fitX = left + right > rect.width && left + right > 0 ? rect.width / (left + right) : 1.0f;
        const float fitY = bottom + top > rect.height && bottom + top > 0 ? rect.height / (bottom + top) : 1.0f;
        const float xs[4] = {rect.xMin(), rect.xMin() + left * fitX, rect.xMax() - right * fitX, rect.xMax()};
        const float ys[4] = {rect.yMin(), rect.yMin() + bottom * fitY, rect.yMax() - top * fitY, rect.yMax()};
        const float tw = static_cast<float>(sprite->texture->Width());
        const float th = static_cast<float>(sprite->texture->Height());
        // The texture cuts use the unscaled borders, so a shrunken corner still shows its whole
        // corner picture.
        const float us[4] = {uv.x, uv.x + left / tw, uv.x + uv.width - right / tw, uv.x + uv.width};
        // v runs down: the bottom row of pieces is at the end of the sprite's rectangle.
        const float vs[4] = {uv.y + uv.height, uv.y + uv.height - bottom / th, uv.y + top / th, uv.y};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                if (row == 1 && col == 1 && !fillCenter_) continue;
                const Rect local{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
                // vs falls as the row rises, so the piece's upper v is vs[row + 1] and its height
                // comes out positive.
                const Rect part{us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]};
                if (local.width > 0 && local.height > 0) draw(local, part);
            }
        return;
    }
    if (type_ != ImageType::Filled || fillAmount_ >= 1.0f) {
        draw(rect, uv);
        return;
    }
    if (fillAmount_ <= 0.0f) return;

    const float f = fillAmount_;
    switch (fillMethod_) {
        case FillMethod::Horizontal: {
            const bool fromRight = fillOrigin_ == static_cast<int>(FillOrigin::Right);
            const float w = rect.width * f;
            // The texture is cut by the same fraction, so the picture is uncovered, not squeezed:
            // at 0.25 from the right, a width of 200 shows its last 50 units with the last quarter
            // of the texture.
            const Rect local{fromRight ? rect.xMax() - w : rect.xMin(), rect.y, w, rect.height};
            const float uw = uv.width * f;
            draw(local, {fromRight ? uv.x + uv.width - uw : uv.x, uv.y, uw, uv.height});
            return;
        }
        case FillMethod::Vertical: {
            const bool fromTop = fillOrigin_ == static_cast<int>(FillOrigin::Top);
            const float h = rect.height * f;
            const Rect local{rect.x, fromTop ? rect.yMax() - h : rect.yMin(), rect.width, h};
            const float vh = uv.height * f;
            // With v running down, a fill from the top starts at uv.y and one from the bottom ends
            // at uv.y + uv.height.
            draw(local, {uv.x, fromTop ? uv.y : uv.y + uv.height - vh, uv.width, vh});
            return;
        }
        default:
            break;
    }

    // Radial fills: a fan around a centre (the middle, an edge's middle or a corner), cut by the rectangle.
    Vector2 centre = rect.center();
    float low = 0.0f, span = 360.0f;  // the arc the fill may cover, counter-clockwise from `low`
    // The mask keeps the index within the four-entry tables below whatever was stored: 5 becomes
    // 1.
    const int origin = fillOrigin_ & 3;
    if (fillMethod_ == FillMethod::Radial90) {
        const Vector2 corners[4] = {{rect.xMin(), rect.yMin()}, {rect.xMin(), rect.yMax()},
                                    {rect.xMax(), rect.yMax()}, {rect.xMax(), rect.yMin()}};
        // Each angle is where the rectangle's inside begins as seen from that corner: from the
        // top-left it lies between 270 and 360 degrees.
        const float lows[4] = {0.0f, 270.0f, 180.0f, 90.0f};  // bottom-left, top-left, top-right, bottom-right
        centre = corners[origin];
        low = lows[origin];
        span = 90.0f;
    } else if (fillMethod_ == FillMethod::Radial180) {
        const Vector2 edges[4] = {{rect.center().x, rect.yMin()}, {rect.xMin(), rect.center().y},
                                  {rect.center().x, rect.yMax()}, {rect.xMax(), rect.center().y}};
        const float lows[4] = {0.0f, 270.0f, 180.0f, 90.0f};  // bottom, left, top, right
        centre = edges[origin];
        low = lows[origin];
        span = 180.0f;
    } else {
        // The full circle has its own origin order: 1 is right here but left for Radial180.
        const float starts[4] = {270.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
        low = starts[origin];
    }
    // Clockwise fills start at the arc's counter-clockwise end and turn back.
    const float sweep = span * f;
    // A clockwise Radial90 from the bottom-left at 0.5 starts at 90 degrees and turns back to 45.
    // A full circle starts at the same angle either way.
    const float start = fillClockwise_ ? (fillMethod_ == FillMethod::Radial360 ? low : low + span) : low;
    const float direction = fillClockwise_ ? -1.0f : 1.0f;

    // Holds offsets from the start angle in the direction of the fill: the start, up to four
    // corners and the end, six at most.
    std::array<float, 6> angles{};
    std::size_t count = 0;
    angles[count++] = 0.0f;
    const Vector2 corners[4] = {{rect.xMin(), rect.yMin()}, {rect.xMin(), rect.yMax()},
                                {rect.xMax(), rect.yMax()}, {rect.xMax(), rect.yMin()}};
    for (const Vector2& corner : corners) {
        const Vector2 toCorner = corner - centre;
        // A fan centred on a corner has no direction towards that corner.
        if (toCorner.Length() < 1e-4f) continue;
        const float cornerAngle = std::atan2(toCorner.y, toCorner.x) * 180.0f / kPi;
        const float offset = Wrap360((cornerAngle - start) * direction);
        // Each corner the fill passes needs its own point, or a triangle's straight edge would cut
        // it off. Corners almost at the start or end are left out because those points are already
        // there. On a square, a clockwise full circle from the bottom at 0.5 keeps offsets 45 and
        // 135.
        if (offset > 1e-3f && offset < sweep - 1e-3f) angles[count++] = offset;
    }
    // At most four corner angles: an insertion sort (std::sort here trips g++ 12's bounds warning at -O2).
    for (std::size_t i = 2; i < count; ++i) {
        // Slot 0 holds the start and stays in place, so sorting begins after it.
        for (std::size_t j = i; j > 1 && angles[j - 1] > angles[j]; --j) std::swap(angles[j - 1], angles[j]);
    }
    // Every kept offset is below the sweep, so adding it last keeps the order.
    angles[count++] = sweep;

    // The centre plus six rim points make seven vertices, and the five triangles between them need
    // fifteen indices.
    std::array<MeshVertex, 7> vertices{};
    std::array<int, 15> indices{};
    const auto toUv = [&](Vector2 p) {
        // Clamped: the software renderer drops triangles whose texture coordinates leave 0..1 by a hair.
        const float u = rect.width > 0 ? std::clamp((p.x - rect.xMin()) / rect.width, 0.0f, 1.0f) : 0.0f;
        const float v = rect.height > 0 ? std::clamp((rect.yMax() - p.y) / rect.height, 0.0f, 1.0f) : 0.0f;
        return Vector2{uv.x + u * uv.width, uv.y + v * uv.height};
    };
    vertices[0] = {centre, toUv(centre)};
    for (std::size_t i = 0; i < count; ++i) {
        const float radians = (start + direction * angles[i]) * kPi / 180.0f;
        // Pushes the rim point out to the rectangle's edge, so the fan fills the rectangle and not
        // a circle.
        const Vector2 p = Exit(rect, centre, {std::cos(radians), std::sin(radians)});
        vertices[i + 1] = {p, toUv(p)};
    }
    int indexCount = 0;
    // Neighbouring rim points form a triangle with the centre, vertex 0: four angles give three
    // triangles.
    for (std::size_t i = 1; i < count; ++i) {
        indices[static_cast<std::size_t>(indexCount++)] = 0;
        indices[static_cast<std::size_t>(indexCount++)] = static_cast<int>(i);
        indices[static_cast<std::size_t>(indexCount++)] = static_cast<int>(i + 1);
    }
    context.DrawMesh(texture, vertices.data(), static_cast<int>(count + 1), indices.data(), indexCount, color);
}

}  // namespace engine
