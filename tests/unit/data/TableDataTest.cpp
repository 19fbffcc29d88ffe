/*
 * Checks that the dialog table is empty until it is built, holds its five rows in order after a
 * build, and answers a lookup by id with the matching row or nothing.
 */
#include "data/TableData.h"

#include <gtest/gtest.h>

namespace hopspire {
namespace {

TEST(TableData, HoldsTheFiveLinesInOrderAndFindsThemById) {
    const std::vector<TDialog> expected = {
        {1, 1, "你又回来了？放弃吧，这里是上不去的。"},
        {2, 2, "虽然你跳跃的身姿很迷人，但这注定都是徒劳无功的。"},
        {3, 3, "你还真是一只倔强的蛙，我都有点佩服你的执着了。"},
        {4, 4, "啧啧啧，看着你一次次的跳跃与跌落，我忽然有点小感动呢。"},
        {5, 5, "目标近在眼前了，可怜的小青蛙，加把劲吧，咯咯。"},
    };
    // The table is static, so rows left by an earlier test would still be here.
    TableData::TDialogArr.clear();
    EXPECT_EQ(TableData::getTDialogData(1), std::nullopt);  // empty before init

    TableData::init();
    TableData::init();  // a second build replaces, it does not append
    EXPECT_EQ(TableData::TDialogArr, expected);

    const auto third = TableData::getTDialogData(3);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->floor, 3);
    EXPECT_EQ(third->text, expected[2].text);
    // Ids run from 1 to 5, so 0 and 6 sit just past either end.
    for (int missing : {0, 6, -1}) EXPECT_EQ(TableData::getTDialogData(missing), std::nullopt) << missing;
}

} // namespace
} // namespace hopspire
