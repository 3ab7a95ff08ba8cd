#include "shared/presentation/bloc/selected_branch_cubit.h"

namespace kds {

std::optional<BranchEntity> SelectedBranchCubit::branch() const {
    const SelectedBranchState current = state();
    if (const auto* selected = std::get_if<SelectedBranchSelected>(&current)) {
        return selected->branch;
    }
    return std::nullopt;
}

QString SelectedBranchCubit::branchId() const {
    const std::optional<BranchEntity> selected = branch();
    return selected ? selected->id : QString();
}

QString SelectedBranchCubit::branchName() const {
    const std::optional<BranchEntity> selected = branch();
    return selected ? selected->name : QString();
}

}  // namespace kds
