#pragma once
// The player's access token for the backend ("token" header of every request; empty before the first login).
// Setting it also keeps it in the system preference store under "KEY_USER_TOKEN" (flushed at once).

#include <string>

class UserSetting {
public:
    static constexpr const char* kTokenKey = "KEY_USER_TOKEN";

    static inline std::string token;

    static const std::string& Token() { return token; }
    static void SetToken(const std::string& value);
};
