// The resize test dialog's wait, blink and result texts.

#include <gtest/gtest.h>

#include "setup/SizeTestModel.h"

// Drives the size test model without its dialog. A result given to Open, or to a later Tick, ends
// the wait and fills the texts, while Open without one starts a countdown that Tick runs down.
// Tick returns true as long as the wait goes on, so a caller stops at the first false.
TEST(SizeTestModel, ResultTexts)
{
    struct Case {
        uint8_t flags;
        uint32_t ramRequired, ramAvailable;
        const char* status;
        const char* ramUsage;
    };
    // Usage is required over available in percent: 50 of 200 is 25%, and -1% stands for nothing
    // available. With several flags set the lowest decides, so 0x03 names RAM and 0x06 FLASH.
    const Case cases[] = {
        {0x00, 50, 200, "SUCCESS: The intercom may be resized.", "25%"},
        {0x03, 50, 0, "FAILED: Not enough RAM.", "-1%"},
        {0x06, 4000000000u, 2000000000u, "FAILED: Not enough FLASH.", "200%"},
        {0x04, 0, 10, "FAILED: One or more invalid parameters.", "0%"},
        {0x80, 1, 1, "FAILED: Unknown error.", "100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.flags));
        SizeTestResult r;
        r.resultFlags = c.flags;
        r.ramRequired = c.ramRequired;
        r.ramAvailable = c.ramAvailable;
        CSizeTestModel m;
        EXPECT_FALSE(m.Open(r));
        EXPECT_EQ(m.Texts().status, c.status);
        EXPECT_EQ(m.Texts().ramUsage, c.ramUsage);
        EXPECT_EQ(m.Texts().ramRequired, std::to_string(c.ramRequired));
    }
}

TEST(SizeTestModel, AnswerOnSecondTick)
{
    CSizeTestModel m;
    ASSERT_TRUE(m.Open(std::nullopt));
    EXPECT_EQ(m.Texts().status, "Test Status: Querying Intercom...");
    EXPECT_TRUE(m.Tick(false, std::nullopt));
    SizeTestResult r;
    r.flashRequired = 10;
    r.flashAvailable = 40;
    EXPECT_FALSE(m.Tick(true, r));
    EXPECT_EQ(m.Texts().flashUsage, "25%");
    EXPECT_EQ(m.Texts().status, "SUCCESS: The intercom may be resized.");
}

TEST(SizeTestModel, NoAnswerBlinksThenFails)
{
    CSizeTestModel m;
    m.Open(std::nullopt);
    std::vector<std::string> statusAt;
    // Counts only the ticks that returned true; the last one, which returned false, is the 1 added
    // below.
    int ticks = 0;
    while (m.Tick(false, std::nullopt)) {
        ++ticks;
        // Samples fall on ticks 10 and 20, where the blinking text is off and then on again.
        if (ticks % 10 == 0)
            statusAt.push_back(m.Texts().status);
    }
    EXPECT_EQ(ticks + 1, CSizeTestModel::kCountdownTicks);
    ASSERT_GE(statusAt.size(), 2u);
    EXPECT_EQ(statusAt[0], "Test Status:");
    EXPECT_EQ(statusAt[1], "Test Status: Querying Intercom...");
    EXPECT_EQ(m.Texts().status, "Test Status: Failed - no response");
    EXPECT_FALSE(m.Tick(true, SizeTestResult{})); // a late answer is not shown
    EXPECT_EQ(m.Texts().status, "Test Status: Failed - no response");
}
