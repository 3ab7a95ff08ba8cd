#pragma once

#include "core/state/cubit.h"
#include "shared/domain/entities/printer_group_entity.h"

#include <QString>

#include <optional>

namespace kds {

// The printer group the board works for, or none.
struct SelectedPrinterGroupSelected {
    std::optional<PrinterGroupEntity> printerGroup;

    bool operator==(const SelectedPrinterGroupSelected&) const = default;
};

// The selection has this one kind.
using SelectedPrinterGroupState = SelectedPrinterGroupSelected;

// The printer group the board reads when it routes items. Nothing selects one yet, so it
// holds none for the whole run; it is not stored.
class SelectedPrinterGroupCubit final : public Cubit<SelectedPrinterGroupState> {
    Q_OBJECT
    Q_PROPERTY(bool hasPrinterGroup READ hasPrinterGroup NOTIFY stateChanged)

public:
    explicit SelectedPrinterGroupCubit(QObject* parent = nullptr) : Cubit(SelectedPrinterGroupSelected{}, parent) {}

    [[nodiscard]] std::optional<PrinterGroupEntity> printerGroup() const { return state().printerGroup; }
    [[nodiscard]] bool hasPrinterGroup() const { return state().printerGroup.has_value(); }
};

}  // namespace kds
