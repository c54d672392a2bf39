// Every row of the operation table, end to end on the server's side: its path reaches the row's operation, its
// request record is read and passes the checks, and a success answers exactly the row's reply record. The rows
// run in table order on one account, the token coming from the account start's own reply. A new row is
// covered here without a new test.
#include "ServerTestSupport.h"

#include "backend/protocol/OperationTable.h"
#include "server/Rules.h"
#include "support/RecordSamples.h"

#include <gtest/gtest.h>

namespace servertest {
namespace {

using namespace ThirdInnerSdk;
using testsupport::SampleRequest;
using testsupport::ToJson;

TEST(OperationTable, EveryOperationIsServedWithTheRecordsOfItsRow) {
    ServiceHarness harness([](refserver::Economy& economy) {
        economy.battle.robChance = 1.0;
        economy.battle.winChance = 1.0;
    });
    std::string token;
    ForEachOperation([&](auto row) {
        using Row = decltype(row);
        SCOPED_TRACE(std::string(Row::name));
        refserver::Service::Outcome outcome =
            harness.service->Handle(Row::path, token, WriteRecord(SampleRequest<Row::op>()));
        EXPECT_EQ(outcome.op, Row::op);
        // The record was read and the rule ran: an answer, or a refusal by the rules (a sample battle is forged).
        const int32_t code = outcome.package.code;
        EXPECT_TRUE(code == kCodeSuccess || code == refserver::kCodeRefused) << code << " " << outcome.package.msg;
        if (code != kCodeSuccess) return;
        ASSERT_TRUE(outcome.package.HasData());
        std::optional<typename Row::Reply> reply = ParseRecord<typename Row::Reply>(outcome.package.DataText());
        ASSERT_TRUE(reply) << outcome.package.DataText();
        EXPECT_EQ(ToJson(*reply), outcome.package.data) << "the answer is not exactly the row's reply record";
        if constexpr (Row::op == OPERATION::START_USER_ACCOUNT) token = reply->token;
    });
    EXPECT_FALSE(token.empty());
}

}  // namespace
}  // namespace servertest
