// The card clocks' texts and the board's one-second ticker.

#include "features/orders/presentation/widgets/board_ticker.h"
#include "features/orders/presentation/widgets/elapsed_time_texts.h"

#include "support/fake_clock.h"
#include "support/fake_scheduler.h"

#include <gtest/gtest.h>

#include <memory>

namespace kds {
namespace {

using namespace std::chrono_literals;

// Checks how a length of time is written on the cards and when the board's ticker fires. The texts
// are pure functions run over a table of durations. The ticker runs on a fake scheduler that
// shares its fake clock, so advancing the scheduler moves the time and fires what is due without
// real waiting.
TEST(CardClockTexts, HeaderClockAndCourseDurations) {
    struct Case {
        Duration elapsed;
        const char* clock;
        const char* course;
    };
    // The clock leaves out hours below one hour and never turns them into days, while the course
    // text starts at its largest unit and does count days: 100h is "100:00:00" but 4 * 24 + 4, so
    // "4d 4h 0m 0s".
    const Case cases[] = {
        {0s, "00:00", "0s"},
        {59s, "00:59", "59s"},
        {60s, "01:00", "1m 0s"},
        {61s, "01:01", "1m 1s"},
        {59min + 59s, "59:59", "59m 59s"},
        {1h, "01:00:00", "1h 0m 0s"},
        {100h, "100:00:00", "4d 4h 0m 0s"},
        {24h, "24:00:00", "1d 0h 0m 0s"},
        {25h + 1min + 1s, "25:01:01", "1d 1h 1m 1s"},
        // Parts of a second never round up.
        {Duration(59'999'999), "00:59", "59s"},
        // A start ahead of the device's clock reads as no time yet, never as "-1:-30".
        {-90s, "00:00", "0s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(elapsedTimerText(c.elapsed), QString::fromLatin1(c.clock)) << c.elapsed.count();
        EXPECT_EQ(formatCourseDuration(c.elapsed), QString::fromLatin1(c.course)) << c.elapsed.count();
    }
}

class BoardTickerTest : public ::testing::Test {
protected:
    // 0.4 s into a second.
    std::shared_ptr<test::FakeClock> clock =
        std::make_shared<test::FakeClock>(DateTime::utc(2024, 5, 1, 9, 0, 0, 400'000));
    // The scheduler gets a plain pointer to the clock, and the ticker is built from both, so the
    // members have to stay in this order.
    std::shared_ptr<test::FakeScheduler> scheduler = std::make_shared<test::FakeScheduler>(clock.get());
    BoardTicker ticker{scheduler, clock};
    QList<DateTime> ticks;

    void SetUp() override {
        QObject::connect(&ticker, &BoardTicker::ticked, [this](const DateTime& now) { ticks.append(now); });
    }
};

TEST_F(BoardTickerTest, TicksOnWholeSecondsOnlyWhileWanted) {
    QObject first;
    QObject second;
    scheduler->advance(5000);
    EXPECT_TRUE(ticks.isEmpty()) << "nobody wants ticks";

    ticker.setWanted(&first, true);
    ticker.setWanted(&second, true);
    EXPECT_EQ(scheduler->pendingCount(), 1) << "one timer for every owner";
    scheduler->advance(2600);
    // The clock stood at 5.4 s when the ticks were asked for and now stands at 8.0 s, so whole
    // seconds 6, 7 and 8 have passed.
    ASSERT_EQ(ticks.size(), 3);
    EXPECT_EQ(ticks[0], DateTime::utc(2024, 5, 1, 9, 0, 6));
    EXPECT_EQ(ticks[2], DateTime::utc(2024, 5, 1, 9, 0, 8));

    ticker.setWanted(&first, false);
    scheduler->advance(1000);
    EXPECT_EQ(ticks.size(), 4) << "still wanted by the second owner";
    ticker.setWanted(&second, false);
    scheduler->advance(3000);
    EXPECT_EQ(ticks.size(), 4);
    EXPECT_FALSE(ticker.isRunning());
}

TEST_F(BoardTickerTest, AnOwnerThatGoesStopsWantingTicks) {
    auto owner = std::make_unique<QObject>();
    ticker.setWanted(owner.get(), true);
    EXPECT_TRUE(ticker.isRunning());
    // The owner is destroyed without taking back its wish, and the ticker must drop it by itself.
    owner.reset();
    EXPECT_FALSE(ticker.isRunning());
}

}  // namespace
}  // namespace kds
