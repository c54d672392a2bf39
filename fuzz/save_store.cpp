// Fuzz target: any bytes as the save file ("prefsData.txt"), read the way the game reads it at launch, the
// player record taken out of it, then saved and read again. What was read must come back from the saved file
// unchanged: a save that loses or changes a readable value is a fault, like a crash.
#include "FuzzSupport.h"

#include "config/PrefsInfo.h"
#include "config/SaveFileStore.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzzsupport::QuietLog(), true);
    (void)quiet;
    fuzzsupport::EmptyScratch();
    const std::filesystem::path file = fuzzsupport::ScratchDir() / SaveFileStore::kFileName;
    fuzzsupport::WriteFile(file, fuzzsupport::Text(data, size));

    SaveFileStore store(file);
    store.Init();
    // The keys the game reads, of every type the store keeps, and the record as a copy and as the shared object.
    for (const char* key : {"user_GamePrefs", "lang", "sound_music", "sound_effect", "enable_push", ""}) {
        (void)store.Get<std::string>(key, "");
        (void)store.Get<std::int32_t>(key, 0);
        (void)store.Get<std::uint32_t>(key, 0u);
        (void)store.Get<float>(key, 0.0f);
        (void)store.Get<bool>(key, false);
        (void)store.HasKey(key);
    }
    (void)store.Get<prefs::PrefsInfo>("user_GamePrefs", prefs::PrefsInfo{});
    (void)store.Get<std::shared_ptr<prefs::PrefsInfo>>("user_GamePrefs", nullptr);

    const std::string before = store.DocumentText();
    if (!store.Save()) return 0;  // refused: the unreadable file is still there, nothing to compare
    SaveFileStore again(file);
    if (!again.Init() || again.DocumentText() != before) std::abort();
    return 0;
}
