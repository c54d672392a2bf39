// Fuzz target: any bytes as the system preference file ("systemPrefs.json"), read the way the game reads it,
// every key the game uses taken out as each type, then one value set, flushed and read back: what was read must
// come back from the written file unchanged.
#include "FuzzSupport.h"

#include "config/SystemPrefs.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
const char* const kKeys[] = {"KEY_VESKOUSERINFO", "KEY_USER_TOKEN", "KEY_POSTUSERINFO", "IsTutorial", "UserProgress",
                             "Fullscreen", "Sfx", ""};

struct Values {
    std::vector<std::string> texts;
    std::vector<std::int32_t> ints;
    std::vector<float> floats;
    std::vector<bool> present;
};

Values Read(SystemPrefs& prefs) {
    Values values;
    for (const char* key : kKeys) {
        values.texts.push_back(prefs.GetString(key, "-"));
        values.ints.push_back(prefs.GetInt(key, -7));
        // Compared by bits, so a stored NaN compares equal to itself.
        values.floats.push_back(prefs.GetFloat(key, -7.0f));
        values.present.push_back(prefs.HasKey(key));
    }
    return values;
}

bool SameBits(const Values& a, const Values& b) {
    if (a.texts != b.texts || a.ints != b.ints || a.present != b.present || a.floats.size() != b.floats.size())
        return false;
    for (std::size_t i = 0; i < a.floats.size(); ++i)
        if (std::memcmp(&a.floats[i], &b.floats[i], sizeof(float)) != 0) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzzsupport::QuietLog(), true);
    (void)quiet;
    fuzzsupport::EmptyScratch();
    const std::filesystem::path file = fuzzsupport::ScratchDir() / SystemPrefs::kFileName;
    fuzzsupport::WriteFile(file, fuzzsupport::Text(data, size));

    SystemPrefs prefs(file);
    const Values before = Read(prefs);
    prefs.SetInt("FuzzWritten", 1);  // something changed, so the flush writes
    if (!prefs.Flush()) return 0;
    SystemPrefs again(file);
    if (!SameBits(Read(again), before) || again.GetInt("FuzzWritten", 0) != 1) std::abort();
    return 0;
}
