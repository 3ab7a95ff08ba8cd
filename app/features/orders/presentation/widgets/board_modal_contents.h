#pragma once

// The contents the board's modal openers (ModalUtils) show: the two note dialogs, the
// change-table and the table-stick dialogs and the ticket detail, each over its presenter.
// Start-up installs them:
//
//     ModalUtils::configure({.contents = boardModalContents(tableDialogServicesForApplication())});

#include "core/widgets/modal_utils.h"
#include "features/orders/presentation/widgets/table_dialog_presenters.h"

namespace kds {

// The connectivity service, the container's OrderFetchAvailableTables and the overlay
// snack bar.
[[nodiscard]] TableDialogServices tableDialogServicesForApplication();

[[nodiscard]] ModalContents boardModalContents(TableDialogServices services);

}  // namespace kds
