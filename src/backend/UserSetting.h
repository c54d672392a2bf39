#pragma once
// The player's access token for the backend ("token" header of every request; empty before the first login).
// For now it lives in memory; the player account keeps it in the system preference store.

#include <string>

class UserSetting {
public:
    static inline std::string token;

    static const std::string& Token() { return token; }
    static void SetToken(const std::string& value) { token = value; }
};
