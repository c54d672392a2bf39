#pragma once
// Money texts for the battle and red-packet screens. Amounts are hundredths of a yuan.

#include <string>

class VeskoTools {
public:
    // With `hasFloat`: two decimals ("0.50元", "12.34元", "-1.50元"); without: whole yuan, rounded ("3元").
    static std::string GetMoneyString(int cash, bool hasFloat);
};
