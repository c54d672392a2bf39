/*
 * Copies backend replies into the account record and writes the whole record to the preference
 * store as JSON after each change made by its setters. SetAccount and SetRewardRes take over only
 * what their reply carries and leave the other fields as they were. ReadData is the way back: it
 * parses the stored text and passes the token on to UserSetting. Code that changes a public field
 * directly must call SaveData itself, or the change is not stored.
 */
#include "backend/VeskoUserData.h"

#include "analytics/AnalyticsTool.h"
#include "backend/UserSetting.h"
#include "backend/VeskoTools.h"
#include "config/SystemPrefs.h"
#include "engine/core/Log.h"

void VeskoUserData::SetAccount(const ThirdInnerSdk::UserAccountSettings& account) {
    token = account.token;
    totalCash = account.total;
    status = account.status;
    redrawCash = account.redraw;
    SaveData();
}

void VeskoUserData::SetRewardRes(const ThirdInnerSdk::BaseResponseInfo& reply) {
    totalCash = reply.total;
    curRewardCash = reply.credit;
    status = reply.status;
    hintText = reply.text;
    SaveData();
}

void VeskoUserData::AddRedPkgCnt() {
    ++redPkgCnt;
    SaveData();
    // The count is part of the stored record, so it goes on across restarts; comparing for
    // equality reports a milestone only on the step that reaches it.
    if (redPkgCnt == 1)
        AnalyticsTool::inst().EventBuild("RedRecieveFirst");
    else if (redPkgCnt == 5)
        AnalyticsTool::inst().EventBuild("RedRecieveFive");
    else if (redPkgCnt == 51)
        AnalyticsTool::inst().EventBuild("RedRecieveFifty");
}

std::string VeskoUserData::GetTotalCashStr() const { return VeskoTools::GetMoneyString(totalCash, true); }

std::string VeskoUserData::GetCurRewardStr() const { return VeskoTools::GetMoneyString(curRewardCash, true); }

void VeskoUserData::SaveData() const {
    SystemPrefs& store = SystemPrefs::Instance();
    store.SetString(kStoreKey, nlohmann::json(*this).dump());
    store.Flush();
}

std::optional<VeskoUserData> VeskoUserData::ReadData() {
    const std::string text = SystemPrefs::Instance().GetString(kStoreKey);
    if (text.empty()) return std::nullopt;
    VeskoUserData data;
    try {
        data = nlohmann::json::parse(text).get<VeskoUserData>();
    } catch (const std::exception&) {
        // Never the text itself in the log: it holds the withdrawal account.
        engine::Log::Error("VeskoUserData: the stored account record cannot be read; starting without one");
        return std::nullopt;
    }
    data.curRewardCash = 0;
    UserSetting::SetToken(data.token);
    return data;
}
