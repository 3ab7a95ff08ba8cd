#pragma once

#include <QString>

#include "shared/domain/entities/value_kind.h"

namespace kds {

// The branch a device is signed in to. Its id is a text everywhere in the system; only the
// branch sign-in sends it to the server as an integer.
struct BranchEntity {
    QString companyName{};
    QString companyId{};
    QString id{};
    QString name{};
    QString country{};
    QString timezone{};  // time-zone name, e.g. "Australia/Sydney"
    ValueKind kind = ValueKind::entity;

    bool operator==(const BranchEntity&) const = default;
};

}  // namespace kds
