// Every row of the operation table, end to end on the game's side: the request record written, enciphered,
// deciphered and read back; the reply record in a success envelope, enciphered, deciphered and unwrapped, then
// handed to the client's own handler table, which must broadcast the row's reply record under the operation.
// A new row is covered here without a new test.
#include "backend/VeskoHandler.h"
#include "backend/protocol/AesUtil.h"
#include "backend/protocol/HttpPackage.h"
#include "backend/protocol/OperationTable.h"
#include "bus/Message.h"
#include "support/RecordSamples.h"
#include "support/ReferenceServer.h"

#include <gtest/gtest.h>

#include <any>
#include <string>

namespace {

using namespace ThirdInnerSdk;
using testsupport::kIv;
using testsupport::kKey;
using testsupport::Sample;
using testsupport::SampleRequest;
using testsupport::ToJson;

// Where a sample leaves a member at its JSON default (0, false, "", an empty list), "" when none: such a member
// would pass a round trip even if it were lost on the way.
std::string MemberAtDefault(const nlohmann::json& value, const std::string& at) {
    if (value.is_object() || value.is_array()) {
        if (value.empty()) return at + " (empty)";
        for (const auto& [key, member] : value.items()) {
            std::string found = MemberAtDefault(member, at + "/" + key);
            if (!found.empty()) return found;
        }
        return {};
    }
    const bool atDefault = value.is_null() || (value.is_boolean() && !value.get<bool>()) ||
                           (value.is_number() && value == 0) || (value.is_string() && value.get<std::string>().empty());
    return atDefault ? at : std::string{};
}

TEST(OperationTable, SamplesSetEveryMemberOfTheRecordsTheRowsCarry) {
    ForEachOperation([](auto row) {
        using Row = decltype(row);
        EXPECT_EQ(MemberAtDefault(ToJson(Sample<typename Row::Request>()), "request"), "") << Row::name;
        EXPECT_EQ(MemberAtDefault(ToJson(Sample<typename Row::Reply>()), "reply"), "") << Row::name;
    });
}

TEST(OperationTable, EveryOperationRoundTripsThroughTheClientsHandlers) {
    ReplyHandlerTable handlers;
    VeskoHandler{}.RegisterMsg(handlers);
    EXPECT_EQ(handlers.size(), kAllOperations.size());

    ForEachOperation([&](auto row) {
        using Row = decltype(row);
        SCOPED_TRACE(std::string(Row::name));

        const typename Row::Request request = SampleRequest<Row::op>();
        std::optional<std::string> body = AesUtil::encryptWithAES(kKey, kIv, WriteRecord(request));
        ASSERT_TRUE(body);
        std::optional<std::string> received = AesUtil::decryptWithAES(kKey, kIv, *body);
        ASSERT_TRUE(received);
        std::optional<typename Row::Request> read = ParseRecord<typename Row::Request>(*received);
        ASSERT_TRUE(read) << *received;
        EXPECT_EQ(ToJson(*read), ToJson(request));

        const typename Row::Reply reply = Sample<typename Row::Reply>();
        std::optional<std::string> answer = AesUtil::encryptWithAES(kKey, kIv, WriteRecord(SuccessPackage(reply)));
        ASSERT_TRUE(answer);
        std::optional<std::string> plain = AesUtil::decryptWithAES(kKey, kIv, *answer);
        ASSERT_TRUE(plain);
        if (VeskoHandler::IsHistory(Row::op)) *plain = VeskoHandler::RepairHistoryText(std::move(*plain));
        std::optional<HttpPackage> package = ParseRecord<HttpPackage>(*plain);
        ASSERT_TRUE(package && package->IsSuccess() && package->HasData()) << *plain;

        std::vector<std::any> broadcasts;
        UI::Message::Listener listener([&](const std::any& payload) { broadcasts.push_back(payload); });
        UI::Message::AddListener(Row::op, listener);
        ASSERT_TRUE(handlers.count(Row::op));
        handlers.at(Row::op)(package->DataText());
        UI::Message::RemoveListener(Row::op, listener);

        ASSERT_EQ(broadcasts.size(), 1u);
        const auto* record = std::any_cast<typename Row::Reply>(&broadcasts[0]);
        ASSERT_TRUE(record) << "broadcast is not the row's reply record";
        EXPECT_EQ(ToJson(*record), ToJson(reply));
    });
}

}  // namespace
