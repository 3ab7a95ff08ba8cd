/*
 * Checks when messages appear and end by moving a fake clock by hand, so no test waits for real
 * time. A plain message takes the single snack bar slot and replaces what was there, while one
 * shown with the last argument true joins a list of banners. The two are kept apart, and each
 * message ends by its own duration.
 */
#include "core/theme/app_color.h"
#include "core/widgets/snack_bar_service.h"
#include "support/fake_scheduler.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

class SnackBarServiceTest : public ::testing::Test {
protected:
    // Keeps the order of the banner list, so the tests check order as well as content.
    [[nodiscard]] QStringList bannerTexts() const {
        QStringList texts;
        for (const auto& banner : service.banners()->banners()) {
            texts << banner.message;
        }
        return texts;
    }

    // The service is built from this pointer, so the scheduler has to be declared first. Both then
    // share one clock.
    std::shared_ptr<test::FakeScheduler> scheduler = std::make_shared<test::FakeScheduler>();
    SnackBarService service{scheduler};
};

TEST_F(SnackBarServiceTest, ASnackBarReplacesTheOneShownForItsOwnDuration) {
    service.show(QStringLiteral("Copied"), AppColor::primaryColor());
    EXPECT_TRUE(service.isVisible());
    // The first message would end at 2000 ms. The second is shown at 1500 ms and so runs until
    // 3500 ms.
    scheduler->advance(1500);
    service.show(QStringLiteral("Failed to update the ticket"), AppColor::redColor());
    EXPECT_EQ(service.message(), QStringLiteral("Failed to update the ticket"));
    EXPECT_EQ(service.color(), AppColor::redColor());
    EXPECT_EQ(service.serial(), 2);

    // The first one's two seconds end without taking the second away.
    scheduler->advance(500);
    EXPECT_TRUE(service.isVisible());
    // This reaches 3499 ms, one short of the end, so the next step of 1 ms pins the exact moment.
    scheduler->advance(1499);
    EXPECT_TRUE(service.isVisible());
    scheduler->advance(1);
    EXPECT_FALSE(service.isVisible());
}

TEST_F(SnackBarServiceTest, BannersStandTogetherUntilEachOneEnds) {
    service.show(QStringLiteral("Pasted"), AppColor::primaryColor(), 1000, true);
    service.show(QStringLiteral("No notes to paste. Please copy notes first."), AppColor::redColor(), 3000, true);
    EXPECT_FALSE(service.isVisible());
    EXPECT_EQ(bannerTexts(), (QStringList{"Pasted", "No notes to paste. Please copy notes first."}));

    // Both banners started at 0, so the first ends at 1000 ms and the second at 1000 + 2000 = 3000
    // ms.
    scheduler->advance(1000);
    EXPECT_EQ(bannerTexts(), QStringList{"No notes to paste. Please copy notes first."});
    scheduler->advance(2000);
    EXPECT_TRUE(bannerTexts().isEmpty());
}

TEST_F(SnackBarServiceTest, ATapTakesTheSnackBarAwayAndItsTimerWithIt) {
    service.show(QStringLiteral("Copied"), AppColor::primaryColor());
    service.hideCurrent();
    EXPECT_FALSE(service.isVisible());
    // Hiding must also cancel the timer, or it would stay queued with nothing left to hide.
    EXPECT_EQ(scheduler->pendingCount(), 0);
}

}  // namespace
}  // namespace kds
