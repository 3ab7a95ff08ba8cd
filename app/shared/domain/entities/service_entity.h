#pragma once

#include <QString>

#include "shared/domain/entities/value_kind.h"

namespace kds {

// A kind of order the branch offers (dine-in, take-away and the like).
struct ServiceEntity {
    qint64 id = 0;
    QString name{};
    QString icon{};
    qint64 ordinal = 0;
    qint64 pos = 0;
    qint64 onlineOrder = 0;
    qint64 tableOrder = 0;
    qint64 active = 0;
    ValueKind kind = ValueKind::entity;

    bool operator==(const ServiceEntity&) const = default;
};

}  // namespace kds
