// The holders that start afresh on every run: the selections and the edit mode.

#include "shared/presentation/bloc/edit_mode_cubit.h"
#include "shared/presentation/bloc/selected_branch_cubit.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "shared/presentation/bloc/selected_printer_group_cubit.h"

#include "support/printers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kds {
namespace {

BranchEntity mainBranch() {
    return BranchEntity{.companyName = "Tembra",
                        .companyId = "1",
                        .id = "12",
                        .name = "Main Street",
                        .country = "AU",
                        .timezone = "Australia/Sydney"};
}

CategoryKdsEntity grillStation() {
    CategoryKdsEntity child{.id = "8", .parentId = QStringLiteral("7"), .name = "Burgers", .isSubCategory = true};
    return CategoryKdsEntity{.id = "7", .name = "Grill", .subCategories = {child}};
}

TEST(SelectedBranchCubit, SelectsAndResetsWithoutRepeatingAState) {
    SelectedBranchCubit cubit;
    std::vector<SelectedBranchState> seen;
    const Subscription subscription = cubit.listen([&](const SelectedBranchState& s) { seen.push_back(s); });
    EXPECT_EQ(cubit.state(), SelectedBranchState(SelectedBranchUnselected{}));
    EXPECT_FALSE(cubit.property("hasBranch").toBool());

    cubit.reset();
    cubit.selectBranch(mainBranch());
    cubit.selectBranch(mainBranch());
    EXPECT_EQ(cubit.branch(), mainBranch());
    EXPECT_EQ(cubit.property("branchName").toString(), QStringLiteral("Main Street"));
    EXPECT_EQ(cubit.property("branchId").toString(), QStringLiteral("12"));

    BranchEntity renamed = mainBranch();
    renamed.name = "Main Street East";
    cubit.selectBranch(renamed);
    cubit.reset();

    EXPECT_EQ(seen, (std::vector<SelectedBranchState>{SelectedBranchSelected{mainBranch()},
                                                      SelectedBranchSelected{renamed}, SelectedBranchUnselected{}}));
    EXPECT_EQ(cubit.branch(), std::nullopt);
    EXPECT_EQ(cubit.property("branchName").toString(), QString());
}

TEST(SelectedCategoryKdsCubit, NoneSelectsAllCategories) {
    SelectedCategoryKdsCubit cubit;
    QSignalSpy changed(&cubit, &StateHolderBase::stateChanged);
    EXPECT_EQ(cubit.state(), SelectedCategoryKdsSelected{});
    EXPECT_FALSE(cubit.property("hasCategory").toBool());

    cubit.changeSelectedCategoryKds(grillStation());
    cubit.changeSelectedCategoryKds(grillStation());
    EXPECT_EQ(cubit.category(), grillStation());
    EXPECT_EQ(cubit.property("categoryName").toString(), QStringLiteral("Grill"));
    EXPECT_EQ(changed.count(), 1);

    // A change below the selected node is a different selection.
    CategoryKdsEntity changedChildren = grillStation();
    changedChildren.subCategories.clear();
    cubit.changeSelectedCategoryKds(changedChildren);
    EXPECT_EQ(changed.count(), 2);

    cubit.changeSelectedCategoryKds(std::nullopt);
    EXPECT_EQ(cubit.state(), SelectedCategoryKdsSelected{});
    EXPECT_FALSE(cubit.property("hasCategory").toBool());
    EXPECT_EQ(cubit.property("categoryId").toString(), QString());
    EXPECT_EQ(changed.count(), 3);
}

TEST(SelectedPrinterGroupCubit, HoldsNoPrinterGroup) {
    SelectedPrinterGroupCubit cubit;
    EXPECT_EQ(cubit.state(), SelectedPrinterGroupSelected{});
    EXPECT_EQ(cubit.printerGroup(), std::nullopt);
    EXPECT_FALSE(cubit.property("hasPrinterGroup").toBool());
}

TEST(EditModeCubit, TogglesAndExitsOnlyWhenOn) {
    EditModeCubit cubit;
    std::vector<bool> seen;
    const Subscription subscription = cubit.listen([&](bool s) { seen.push_back(s); });

    cubit.exit();
    EXPECT_TRUE(seen.empty());
    cubit.toggle();
    EXPECT_TRUE(cubit.property("active").toBool());
    cubit.exit();
    cubit.exit();
    cubit.toggle();
    cubit.toggle();

    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
}  // namespace kds
