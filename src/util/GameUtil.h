#pragma once
// GameUtil: the shared helpers every subsystem reaches for.
//   Time            Unix time stamps <-> calendar values
//   TryCatchAction  guarded calls that log and swallow exceptions
//   text            ConvertKeyValue2Json, Format (composite formatting through a per-thread buffer)
//   streams         CopyStream
//   device          GetUUID, GetDeviceIdfa, GetMacAddress, GetAdvertisingId, IsNetworkReachability
//   screen          ScaleVector, GetSafeArea, GetScaleFactor
// Collections, random strings and colours have their own headers (DictionaryExtension.h,
// RandomStringBuilder.h, Tool.h).

#include "engine/core/Math.h"
#include "util/CompositeFormat.h"
#include "util/DateTime.h"
#include "util/DeviceHelper.h"
#include "util/TypeName.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace util_detail {
// Logs the exception being handled (call only inside a catch block) with the guarded-call texts;
// an empty `typeName` picks the plain-callback text. Returns the exception's message.
std::string LogCaughtException(const std::string& typeName);
}  // namespace util_detail

struct GameUtil {
    // Time stamps are 64-bit seconds (or milliseconds) since 1970-01-01 00:00:00 UTC. Pure, any thread.
    struct Time {
        // The epoch plus `timeStamp` milliseconds (when `isMilliseconds`) or seconds; clamped to the calendar.
        static DateTime GetDateTimeByTimeStamp(std::int64_t timeStamp, bool isMilliseconds);
        // Whole seconds from the epoch to `dateTime`, rounded to nearest, halves to even.
        static std::int64_t GetTimeStampByDateTime(DateTime dateTime);
        // Whole seconds from the epoch to now (UTC), rounded like GetTimeStampByDateTime.
        static std::int64_t GetTimeStampByUtcNow();
        // Whole milliseconds from the epoch to now (UTC), rounded to nearest, halves to even.
        static std::int64_t GetMillisecondsByUtcNow();
    };

    // Runs `callback` (nothing for an empty one). An exception is logged as an error and does not escape;
    // `failCallBack`, if given, then gets its message.
    // The logged stack trace is the chain of calls that led to this guarded call: a C++ exception does not
    // remember where it was thrown.
    static void TryCatchAction(const std::function<void()>& callback,
                               const std::function<void(const std::string&)>& failCallBack = {});
    // Runs `callback` and answers its value; an empty callback or an exception (logged, with T's name)
    // answers T's default (false, 0, empty).
    template <class T>
    static T TryCatchAction(const std::function<T()>& callback);

    // {"k1":"v1","k2":"v2"} from key, value, key, value ... in that order; "" for no pairs or an odd count.
    // A repeated key keeps its first place and takes the later value (and logs a warning).
    static std::string ConvertKeyValue2Json(const std::vector<std::string>& infos);

    // Composite formatting: "{0} of {1}", "{0,5}", "{0,-5}", "{0:D2}", "{0:F1}", "{0:N0}", "{0:X}", "{{", "}}".
    // A null format gives "". A reference to a missing argument or a broken item stays as written and
    // logs a warning. Built in a per-thread buffer (cleared before each use), so safe from any thread.
    template <class... Args>
    static std::string Format(const char* format, const Args&... args) {
        if (!format) return {};
        return Format(std::string_view(format), args...);
    }
    template <class... Args>
    static std::string Format(std::string_view format, const Args&... args) {
        const util_detail::FormatArg items[] = {util_detail::FormatArg::From(args)..., util_detail::FormatArg()};
        return util_detail::FormatComposite(format, {items, sizeof...(Args)});
    }

    // Copies `input` to `output` in chunks of at most 2000 bytes: `totalLength` bytes (fewer if the input
    // ends first), or everything when it is negative (callers pass -1). Flushes `output`; answers the count.
    static std::int64_t CopyStream(std::istream& input, std::ostream& output, int totalLength);

    // A new random UUID, 36 characters, lower-case, hyphenated.
    static std::string GetUUID();
    // The device id followed directly by the current UTC ticks in decimal; never the same twice in a run.
    static std::string GetDeviceIdfa();
    // The device's hardware address ("" when it cannot be read).
    static std::string GetMacAddress();
    // The advertising id ("" when the device has none).
    static std::string GetAdvertisingId();
    // True when the device reports a carrier data network or a local-area network.
    static bool IsNetworkReachability();
    // The device queries behind the calls above; replace it in tests or for another platform.
    static void SetDeviceHelper(std::shared_ptr<DeviceHelper> helper);
    static std::shared_ptr<DeviceHelper> GetDeviceHelper();

    // Component-wise product.
    static engine::Vector2 ScaleVector(engine::Vector2 origin, engine::Vector2 scale);
    // The whole screen: (0, 0, screen width, screen height) in design pixels. Main thread only.
    static engine::Rect GetSafeArea();
    // Always 1.
    static float GetScaleFactor();
};

template <class T>
T GameUtil::TryCatchAction(const std::function<T()>& callback) {
    if (!callback) return T{};
    try {
        return callback();
    } catch (...) {
        util_detail::LogCaughtException(TypeName<T>());
        return T{};
    }
}
