/*
 * Checks the text and tone of the connection banner, and how failed syncs are counted into a
 * toast. The banner is a plain function of four inputs, so a table covers it: a missing network
 * comes first, then an unreachable server, then changes being synced, then the socket's state. The
 * toast keeps state between calls, so its tests depend on the order of attaching a host, reporting
 * and dismissing.
 */
#include "core/widgets/connection_banner.h"
#include "core/widgets/sync_failure_toast.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kds {
namespace {

using Tone = ConnectionBannerContent::Tone;

// The three numbers in changes are, as the expected texts use them, all queued changes, those
// saved on the device and those the disk refused. With {3, 2, 1} the banner tells of 2 saved and 1
// not saved.
struct BannerCase {
    const char* name;
    bool internet;
    bool reachable;
    QueuedChanges changes;
    SocketBannerLevel socket;
    Tone tone;
    QString text;
};

TEST(ConnectionBannerTest, TellsTheLinkFromTheFourValues) {
    // In {2, 1, 0} one change is neither saved nor refused yet, so only 1 is promised as saved.
    // Once the server is reachable the first number alone counts: {1, 0, 1} reads as syncing 1
    // change although the disk refused it.
    const BannerCase cases[] = {
        {"offline with one waiting change",
         false,
         true,
         {1, 1, 0},
         SocketBannerLevel::none,
         Tone::trouble,
         QStringLiteral("No internet connection. 1 change saved — they will sync once it's back.")},
        {"offline outranks the unreachable server",
         false,
         false,
         {},
         SocketBannerLevel::stale,
         Tone::trouble,
         QStringLiteral("No internet connection. You can keep working — changes will sync once it's back.")},
        {"server unreachable, nothing waiting",
         true,
         false,
         {},
         SocketBannerLevel::none,
         Tone::trouble,
         QStringLiteral("Can't reach the server. You can keep working — changes will sync once it's back.")},
        {"server unreachable, two waiting",
         true,
         false,
         {2, 2, 0},
         SocketBannerLevel::none,
         Tone::trouble,
         QStringLiteral("Can't reach the server. 2 changes saved — they will sync once it's back.")},
        {"a change still being written is not yet saved",
         true,
         false,
         {2, 1, 0},
         SocketBannerLevel::none,
         Tone::trouble,
         QStringLiteral("Can't reach the server. 1 change saved — they will sync once it's back.")},
        {"the disk refused the only change",
         true,
         false,
         {1, 0, 1},
         SocketBannerLevel::none,
         Tone::trouble,
         QStringLiteral("Can't reach the server. 1 change could not be saved on this device — the disk is full or "
                        "not writable.")},
        {"the disk took two and refused the third",
         false,
         true,
         {3, 2, 1},
         SocketBannerLevel::none,
         Tone::trouble,
         QStringLiteral("No internet connection. 2 changes saved; 1 change could not be saved on this device — the "
                        "disk is full or not writable.")},
        {"syncing outranks a reconnecting socket",
         true,
         true,
         {3, 3, 0},
         SocketBannerLevel::reconnecting,
         Tone::syncing,
         QStringLiteral("Back online. Syncing 3 changes…")},
        {"syncing one change, saved or not",
         true,
         true,
         {1, 0, 1},
         SocketBannerLevel::none,
         Tone::syncing,
         QStringLiteral("Back online. Syncing 1 change…")},
        {"socket reconnecting",
         true,
         true,
         {},
         SocketBannerLevel::reconnecting,
         Tone::trouble,
         QStringLiteral("Reconnecting… New orders may take a moment to appear. Orders may be out of date.")},
        {"socket stale",
         true,
         true,
         {},
         SocketBannerLevel::stale,
         Tone::trouble,
         QStringLiteral("Not receiving live orders. Refresh this page if it doesn't recover.")},
        {"all well", true, true, {}, SocketBannerLevel::none, Tone::none, QString()},
    };
    for (const BannerCase& c : cases) {
        const ConnectionBannerContent banner = connectionBannerFor(c.internet, c.reachable, c.changes, c.socket);
        EXPECT_EQ(banner.tone, c.tone) << c.name;
        EXPECT_EQ(banner.text, c.text) << c.name;
        // Visibility has to follow from the tone, so a banner with no tone is hidden and every
        // other tone shows it.
        EXPECT_EQ(banner.isShown(), c.tone != Tone::none) << c.name;
    }
}

TEST(SyncFailureToastTest, CountsFailuresIntoOneToastUntilClosed) {
    SyncFailureToast toast;
    // The spy is connected before the host is attached and before the first report, so it sees
    // every change of visibility from the start.
    QSignalSpy shown(&toast, &SyncFailureToast::shownChanged);
    toast.attachHost();

    toast.report();
    toast.report();
    EXPECT_TRUE(toast.isShown());
    // The second report raises the count in a toast that is already visible, so no further
    // visibility signal is sent.
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(toast.message(), QStringLiteral("Offline changes couldn't be synced.\n2 actions failed."));

    toast.dismiss();
    EXPECT_FALSE(toast.isShown());
    // Dismissing also resets the count. Without that, the next report would speak of 3 failed
    // actions instead of 1.
    EXPECT_EQ(toast.count(), 0);

    toast.report();
    EXPECT_TRUE(toast.isShown());
    EXPECT_EQ(toast.message(), QStringLiteral("Offline changes couldn't be synced.\n1 action failed."));
}

TEST(SyncFailureToastTest, WithoutAHostTheCountWaitsForTheNextToast) {
    SyncFailureToast toast;
    toast.report();
    // With no host there is nothing to display the toast, but the failure is still counted.
    EXPECT_FALSE(toast.isShown());
    EXPECT_EQ(toast.count(), 1);

    toast.attachHost();
    // Attaching a host does not bring up the earlier failure by itself. The next report does, and
    // its count of 2 includes the one that came before the host.
    EXPECT_FALSE(toast.isShown());
    toast.report();
    EXPECT_TRUE(toast.isShown());
    EXPECT_EQ(toast.count(), 2);
}

}  // namespace
}  // namespace kds
