#pragma once

#include "core/state/cubit.h"
#include "shared/domain/entities/branch_entity.h"

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace kds {

// No branch chosen yet, or the session ended.
struct SelectedBranchUnselected {
    bool operator==(const SelectedBranchUnselected&) const = default;
};

struct SelectedBranchSelected {
    BranchEntity branch;

    bool operator==(const SelectedBranchSelected&) const = default;
};

// Equal only when of the same kind (and, when selected, the same branch).
using SelectedBranchState = std::variant<SelectedBranchUnselected, SelectedBranchSelected>;

// The branch the device works for in this run: set after every sign-in, from the branch
// selection page and after a data reload, and cleared when the session ends. It starts
// unselected on every run and is not stored.
class SelectedBranchCubit final : public Cubit<SelectedBranchState> {
    Q_OBJECT
    Q_PROPERTY(bool hasBranch READ hasBranch NOTIFY stateChanged)
    // The empty text while no branch is selected.
    Q_PROPERTY(QString branchId READ branchId NOTIFY stateChanged)
    Q_PROPERTY(QString branchName READ branchName NOTIFY stateChanged)

public:
    explicit SelectedBranchCubit(QObject* parent = nullptr) : Cubit(SelectedBranchUnselected{}, parent) {}

    void selectBranch(BranchEntity branch) { emit(SelectedBranchSelected{std::move(branch)}); }
    Q_INVOKABLE void reset() { emit(SelectedBranchUnselected{}); }

    // The selected branch; none while unselected.
    [[nodiscard]] std::optional<BranchEntity> branch() const;

    [[nodiscard]] bool hasBranch() const { return std::holds_alternative<SelectedBranchSelected>(state()); }
    [[nodiscard]] QString branchId() const;
    [[nodiscard]] QString branchName() const;
};

}  // namespace kds
