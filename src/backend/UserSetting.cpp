/*
 * Updates the token in memory, then in the preference store.
 */
#include "backend/UserSetting.h"

#include "config/SystemPrefs.h"

void UserSetting::SetToken(const std::string& value) {
    token = value;
    SystemPrefs& store = SystemPrefs::Instance();
    store.SetString(kTokenKey, value);
    store.Flush();
}
