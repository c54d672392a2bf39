#pragma once
// Random digit and letter strings (order numbers, stand-in names). Not the engine's seeded generator:
// these are meant to differ on every call, even within one frame.

#include <string>

class RandomStringBuilder {
public:
    // `length` decimal digits ("" for length <= 0).
    static std::string CreateNum(int length);
    // `length` characters, each a digit, a lower-case or an upper-case letter (the kind first, each kind
    // equally likely, then the character within it).
    static std::string Create(int length);
};
