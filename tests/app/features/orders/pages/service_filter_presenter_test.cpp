// The service choice before the customer display opens: which boxes it offers, which are
// ticked, when "Show" may be pressed, and what it hands on.

#include "features/orders/presentation/pages/service_filter_presenter.h"

#include "shared/domain/repositories/service_repository.h"
#include "shared/domain/usecases/get_services.h"
#include "support/task_runner.h"

#include <gtest/gtest.h>

#include <memory>

namespace kds {
namespace {

using FilterList = QList<CustomerServiceFilter>;

// Only the id and a name made from it are set, because the options are worked out from ids: the
// expected filters below follow from the number alone.
QList<ServiceEntity> servicesOfIds(const QList<qint64>& ids) {
    QList<ServiceEntity> services;
    for (const qint64 id : ids) {
        ServiceEntity service;
        service.id = id;
        service.name = QStringLiteral("Service %1").arg(id);
        services.append(service);
    }
    return services;
}

// Ids 2 and 7 are dine-in, 3 and 6 take-away, 1 and 4 delivery, the rest general.
TEST(ServiceFilterOptions, FromTheServicesAndTheTickedSet) {
    using enum CustomerServiceFilter;
    // An absent stored filter and an empty one differ. Without a stored choice everything on offer
    // starts ticked, while an empty list is a choice of nothing, which leaves the boxes unticked
    // and Show disabled.
    struct Case {
        const char* what;
        QList<qint64> serviceIds;
        std::optional<FilterList> stored;
        FilterList available;
        FilterList ticked;
        bool showEnabled;
        bool noServices;
    };
    // Several services can share one box, and the boxes keep their own order: ids 3, 2 and 7 give
    // dine-in, then take-away, although the take-away id comes first and two ids are dine-in.
    const Case cases[] = {
        {"dine-in and take-away start ticked",
         {3, 2, 7},
         std::nullopt,
         {dineIn, takeAway},
         {dineIn, takeAway},
         true,
         false},
        {"all unticked disables Show", {3, 2}, FilterList{}, {dineIn, takeAway}, {}, false, false},
        {"one ticked again enables it", {3, 2}, FilterList{takeAway}, {dineIn, takeAway}, {takeAway}, true, false},
        {"a stored filter no longer offered is dropped",
         {2},
         FilterList{dineIn, delivery},
         {dineIn},
         {dineIn},
         true,
         false},
        {"no services: every order, Show enabled", {}, std::nullopt, {}, {}, true, true},
        {"unknown ids fall under general", {99}, std::nullopt, {general}, {general}, true, false},
        // 2^32 + 2 and 2^32 + 3 would read as 2 (dine-in) and 3 (take-away) in 32 bits.
        {"ids beyond 32 bits are unknown ids",
         {4294967298LL, 4294967299LL},
         std::nullopt,
         {general},
         {general},
         true,
         false},
    };
    for (const Case& c : cases) {
        const ServiceFilterOptions options = serviceFilterOptionsFor(servicesOfIds(c.serviceIds), c.stored);
        EXPECT_EQ(options.available, c.available) << c.what;
        EXPECT_EQ(options.ticked, c.ticked) << c.what;
        EXPECT_EQ(options.showEnabled, c.showEnabled) << c.what;
        EXPECT_EQ(options.noServices, c.noServices) << c.what;
    }
}

// Serves one dine-in and one take-away service, so the dialog has two tiles, and counts the calls
// so the test can tell a reused list from a new fetch.
class CountingServices final : public ServiceRepository {
public:
    QCoro::Task<Result<QList<ServiceEntity>>> getServices() override {
        ++calls;
        co_return servicesOfIds({2, 3});
    }
    int calls = 0;
};

TEST(ServiceFilterPresenter, TogglesHandOnTheTickedSetAndFetchOnlyWhenNeeded) {
    const auto repository = std::make_shared<CountingServices>();
    ServiceCubit cubit(std::make_shared<GetServices>(repository));
    // The cubit is loaded before the dialog exists. The count of 1 is the baseline for the checks
    // that follow.
    test::runTask(cubit.fetchServices());
    ASSERT_EQ(repository->calls, 1);

    std::optional<FilterList> chosen;
    ServiceFilterPresenter dialog(cubit, [&](FilterList filters) { chosen = std::move(filters); });
    // Events already posted are run first, so that a fetch queued while the dialog was being built
    // would show in the count.
    test::processPostedEvents();
    EXPECT_EQ(repository->calls, 1);  // loaded already
    EXPECT_EQ(dialog.body(), ServiceFilterPresenter::Body::Options);
    ASSERT_EQ(dialog.tiles().size(), 2);
    EXPECT_EQ(dialog.tiles()[0].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Dine In"));

    // Both tiles start ticked, so one toggle each clears them. Calling show() now must not reach
    // the callback: the optional stays unset, which an empty list handed on would not leave it.
    dialog.toggle(0);
    dialog.toggle(1);
    EXPECT_FALSE(dialog.showEnabled());
    dialog.show();
    EXPECT_FALSE(chosen.has_value());

    // Tile 1 is take-away, and ticking it again is enough for show() to hand on exactly that
    // filter.
    dialog.toggle(1);
    dialog.show();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, FilterList{CustomerServiceFilter::takeAway});

    // Unlike opening the dialog, a retry fetches even though the services are loaded, which takes
    // the count from 1 to 2.
    dialog.retry();
    test::processPostedEvents();
    EXPECT_EQ(repository->calls, 2);
}

}  // namespace
}  // namespace kds
