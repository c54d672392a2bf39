#pragma once
// Withdrawal status values, as the backend sends them in every red-packet and account reply.

class BaseConfig {
public:
    static constexpr int STATUS_RED_UNREACH = 0;           // below the threshold (a reply's default)
    static constexpr int STATUS_RED_REACH_ING = 1;         // a withdrawal is under review
    static constexpr int STATUS_RED_REACH_FINISH = 2;      // the last withdrawal was paid
    static constexpr int STATUS_RED_REACH_ERROR = 3;       // the last withdrawal was refused
    static constexpr int STATUS_RED_REACH_ING_AGAIN = 4;   // under review again after a paid one
};
