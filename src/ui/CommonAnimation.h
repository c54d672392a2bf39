#pragma once
// A keyed property animator set up by a view's author: up to seven tracks (position, rotation, scale, colour,
// group opacity, size, fill amount), each running through its list of keys at a constant pace, with a delay, a
// duration and an end callback; shared settings for looping, ping-pong, direction, returning to the start and
// disappearing when every track has finished. Tracks run once per frame at the end of the frame; delays and
// the pause polling count real time.
//
// A track runs only with more than two keys, or with two different ones. Deactivating the object stops every
// track where it is; activating it plays again when isAutoPlay is set.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/template/TemplateValue.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace UI {

class CommonAnimation : public engine::Component {
public:
    enum class Track : std::int32_t { Point = 1, Angle = 2, Scale = 3, Color = 4, Alpha = 5, Size = 6, FillAmount = 7 };
    enum class Space : std::int32_t { World = 0, Self = 1 };
    enum class DisappearType : std::int32_t { Destroy = 0, Disable = 1 };
    using Action = std::function<void()>;

    // ---- Tracks: enable flag, keys, delay and duration in seconds, end callback ----
    bool point = false;
    std::vector<engine::Vector3> points;  // local position (Space::Self) or screen position (World); z unused
    float pointDelayTime = 0.0f;
    float pointTime = 1.0f;
    Action pointEndAction;

    bool angle = false;
    std::vector<engine::Vector3> angles;  // Euler degrees; the rectangle turns about z
    float angleDelayTime = 0.0f;
    float angleTime = 1.0f;
    Action angleEndAction;

    bool scale = false;
    std::vector<engine::Vector3> scales;
    float scaleDelayTime = 0.0f;
    float scaleTime = 1.0f;
    Action scaleEndAction;

    bool color = false;
    std::vector<engine::Color> colors;  // the image's colour, else the text's
    float colorDelayTime = 0.0f;
    float colorTime = 1.0f;
    Action colorEndAction;

    bool alpha = false;
    std::vector<float> alphas;  // the object's group opacity (a group is added while the track runs)
    float alphaDelayTime = 0.0f;
    float alphaTime = 1.0f;
    Action alphaEndAction;

    bool size = false;
    std::vector<engine::Vector2> sizes;  // the rectangle's size
    float sizeDelayTime = 0.0f;
    float sizeTime = 1.0f;
    Action sizeEndAction;

    bool fillAmount = false;
    std::vector<float> fillAmounts;  // the image's fill amount
    float fillAmountDelayTime = 0.0f;
    float fillAmountTime = 1.0f;
    Action fillAmountEndAction;

    // ---- Shared settings ----
    Space space = Space::Self;
    bool isLoop = false;
    bool isPingPong = false;   // loops turn around instead of starting over
    bool isFoward = true;      // keys run first to last (false: last to first)
    bool isAutoPlay = false;   // play whenever the object is activated
    bool isBackInit = false;   // a finished track puts its property back to its start key
    bool isDisappear = false;  // when every started track has finished, the object disappears
    DisappearType disType = DisappearType::Destroy;

    // ---- Run state ----
    bool isPause = false;
    bool isStop = false;
    int animationNum = 0;      // tracks started by the last Play
    int currentFisishNum = 0;  // of those, finished

    // Starts every enabled track that has something to run (tracks still running from before are stopped).
    void Play();
    // Holds every track where it is, until Continue.
    void Pause() { isPause = true; }
    void Continue() { isPause = false; }
    // Ends every track at its next frame, its property back at its start key.
    void Stop() { isStop = true; }

protected:
    void OnEnable() override;

private:
    template <class V>
    static engine::Routine RunTrack(CommonAnimation* self, Track track, std::vector<V> keys, float delay, float duration);
    template <class V>
    void StartTrack(bool enabled, Track track, const std::vector<V>& keys, float delay, float duration);
    void Apply(Track track, engine::Vector3 value);
    void Apply(Track track, engine::Color value);
    void Apply(Track track, float value);
    void Apply(Track track, engine::Vector2 value);
    void Finish(Track track);
    Action& EndActionOf(Track track);

    bool addedCanvasGroup_ = false;  // the alpha track added the group it animates
};

}  // namespace UI

// Names for templates: "space": "World", "disType": "Disable".
namespace engine {
template <>
struct EnumNames<UI::CommonAnimation::Space> {
    static constexpr std::array<std::pair<std::string_view, UI::CommonAnimation::Space>, 2> kValues{
        {{"World", UI::CommonAnimation::Space::World}, {"Self", UI::CommonAnimation::Space::Self}}};
};
template <>
struct EnumNames<UI::CommonAnimation::DisappearType> {
    static constexpr std::array<std::pair<std::string_view, UI::CommonAnimation::DisappearType>, 2> kValues{
        {{"Destroy", UI::CommonAnimation::DisappearType::Destroy},
         {"Disable", UI::CommonAnimation::DisappearType::Disable}}};
};
}  // namespace engine
