// The application version number rule and the operation table.
#include "backend/protocol/AppVersion.h"
#include "backend/protocol/Operation.h"

#include <gtest/gtest.h>

namespace {

using namespace ThirdInnerSdk;

// The dots are removed first and the rest is read as one number, so "2.10.1" becomes "2101" and
// then 2101. Leading zeros do not matter: "007" gives 7.
TEST(ApplicationVersion, DropsTheDotsAndReadsADecimalNumber) {
    // No number comes out when no digits are left, when anything but digits and dots occurs (a
    // sign, a letter, a trailing space), or when the value does not fit into 32 bits, as with
    // 99999999999.
    const std::vector<std::pair<std::string_view, std::optional<int32_t>>> cases = {
        {"1.0.3", 103}, {"1.0.0", 100}, {"2.10.1", 2101}, {"10", 10}, {"0.0.7", 7},
        {"", std::nullopt}, {"...", std::nullopt}, {"1.0a", std::nullopt}, {"-1.0", std::nullopt},
        {"1.0.3 ", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(ApplicationVersionNumber(text), number) << '"' << text << '"';
}

// The build's own version text must pass the same rule. If it could not be read, the comparison
// with an empty optional would fail.
TEST(ApplicationVersion, ThisBuildSendsItsProjectVersion) {
    ASSERT_FALSE(ApplicationVersionText().empty());
    EXPECT_EQ(ApplicationVersion(), ApplicationVersionNumber(ApplicationVersionText()));
    EXPECT_GT(ApplicationVersion(), 0);
}

TEST(Operation, ValuesNamesAndPaths) {
    struct Row {
        OPERATION op;
        int value;
        std::string_view name, path;
    };
    // REVENGE_INFOS and BATTLE_HISTORY share one path, so an operation can be looked up by its
    // name but not by its path.
    const std::vector<Row> table = {
        {OPERATION::START_USER_ACCOUNT, 0, "START_USER_ACCOUNT", "user/start"},
        {OPERATION::QUERY_REWARD, 1, "QUERY_REWARD", "award/wheel"},
        {OPERATION::PERFORM_REWARD, 2, "PERFORM_REWARD", "credit/wheel"},
        {OPERATION::PERFORM_REDRAW, 3, "PERFORM_REDRAW", "user/redraw"},
        {OPERATION::REDRAW_HISTORY, 4, "REDRAW_HISTORY", "user/history"},
        {OPERATION::BATTLE_HEART, 5, "BATTLE_HEART", "world/heart"},
        {OPERATION::BATTLE_INFOS, 6, "BATTLE_INFOS", "world/user"},
        {OPERATION::REVENGE_INFOS, 7, "REVENGE_INFOS", "world/history"},
        {OPERATION::BATTLE_HISTORY, 8, "BATTLE_HISTORY", "world/history"},
        {OPERATION::BATTLE_START, 9, "BATTLE_START", "world/add"},
    };
    // Stops before the loop indexes both lists. An operation added to kAllOperations without a row
    // here fails at this point.
    ASSERT_EQ(table.size(), kAllOperations.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Row& row = table[i];
        EXPECT_EQ(kAllOperations[i], row.op);
        // The number is checked apart from the position, so reordering the enumerators is noticed.
        EXPECT_EQ(int(row.op), row.value);
        EXPECT_EQ(OperationName(row.op), row.name);
        EXPECT_EQ(OperationPath(row.op), row.path);
        EXPECT_EQ(OperationFromName(row.name), row.op);
    }
    EXPECT_EQ(OperationFromName("NOT_AN_OPERATION"), std::nullopt);
}

}  // namespace
