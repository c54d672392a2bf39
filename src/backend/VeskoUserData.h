#pragma once
// The player's account record: token, balance, the current red packet, the withdrawal state and the bound
// withdrawal account. Kept as JSON under "KEY_VESKOUSERINFO" in the system preference store (a 0600 file); the
// account, telephone and name are personal data and go nowhere else. Amounts in hundredths of a yuan.

#include "backend/protocol/ReplyRecords.h"
#include "config/JsonRecord.h"

#include <optional>
#include <string>

class VeskoUserData {
public:
    static constexpr const char* kStoreKey = "KEY_VESKOUSERINFO";

    bool hasUnopenReward = false;  // a red packet was offered and not yet opened
    std::string token;
    int totalCash = 0;             // balance
    int curRewardCash = 0;         // the current red packet
    int status = 0;                // withdrawal status (BaseConfig)
    int redrawCash = 0;            // withdrawal threshold, also the amount of a withdrawal
    std::string hintText;          // last message of a red-packet reply
    int redPkgCnt = 0;             // red packets credited on this device
    std::string alipay;            // bound payment account
    std::string phoneNumber;
    std::string name;              // account holder

    // Takes the account start's reply (token, balance, status, threshold) and saves.
    void SetAccount(const ThirdInnerSdk::UserAccountSettings& account);
    // Takes a red-packet or withdrawal reply (balance, packet, status, text) and saves.
    void SetRewardRes(const ThirdInnerSdk::BaseResponseInfo& reply);
    // One more credited red packet; the 1st, 5th and 51st are reported.
    void AddRedPkgCnt();
    std::string GetTotalCashStr() const;
    std::string GetCurRewardStr() const;

    // Writes the record to the store and flushes it.
    void SaveData() const;
    // The stored record (nothing when none is stored or it cannot be read), with the current packet cleared and
    // its token made the request token.
    static std::optional<VeskoUserData> ReadData();
};

JSON_RECORD(VeskoUserData, hasUnopenReward, token, totalCash, curRewardCash, status, redrawCash, hintText, redPkgCnt,
            alipay, phoneNumber, name)
