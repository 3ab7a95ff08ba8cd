// The speed a swipe ends with: over its last 100 ms, none once the pointer stood still.

#include "core/widgets/swipe_area.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

// x moves by `step` every 10 ms from t=0, `moves` times, then the pointer lifts `liftAfter`
// ms after the last move, where it stopped.
QList<SwipeSample> drag(qreal step, int moves, quint64 liftAfter, quint64& liftedAt) {
    QList<SwipeSample> samples{{500, 0}};
    for (int i = 1; i <= moves; ++i) {
        samples.append({500 + step * i, quint64(10 * i)});
    }
    liftedAt = samples.last().timestampMs + liftAfter;
    samples.append({samples.last().x, liftedAt});
    return samples;
}

TEST(SwipeVelocityTest, TheSpeedOfTheLastHundredMillisecondsAndNoneAfterAStop) {
    struct Case {
        const char* what;
        qreal step;
        int moves;
        quint64 liftAfter;
        qreal velocity;
    };
    const Case cases[] = {
        {"40 px every 10 ms to the left, lifted at once", -40, 8, 0, -4000},
        {"to the right", 40, 8, 0, 4000},
        // The window [10, 110] holds the moves at 10..100 and the lift at 110: 360 px in 100 ms.
        {"lifted 10 ms after the last move", 40, 10, 10, 3600},
        {"stopped 100 ms before lifting", -40, 8, 100, 0},
        {"stopped 400 ms before lifting", -40, 8, 400, 0},
        {"a press lifted where it was", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        quint64 liftedAt = 0;
        const QList<SwipeSample> samples = drag(c.step, c.moves, c.liftAfter, liftedAt);
        EXPECT_DOUBLE_EQ(swipeVelocity(samples, liftedAt), c.velocity) << c.what;
    }

    // Only the end counts: a slow start does not slow a fast finish.
    const QList<SwipeSample> slowThenFast{{0, 0}, {5, 200}, {10, 400}, {50, 450}, {250, 500}};
    EXPECT_DOUBLE_EQ(swipeVelocity(slowThenFast, 500), (250.0 - 10.0) * 1000 / 100);
    // Samples at one instant have no speed.
    EXPECT_DOUBLE_EQ(swipeVelocity({{0, 30}, {90, 30}}, 30), 0);
    EXPECT_DOUBLE_EQ(swipeVelocity({}, 30), 0);
}

}  // namespace
}  // namespace kds
