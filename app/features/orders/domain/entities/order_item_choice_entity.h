#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/time/date_time.h"
#include "shared/domain/entities/value_kind.h"

namespace kds {

// One modifier choice of an item line.
struct OrderItemChoiceEntity {
    std::optional<qint64> id{};
    std::optional<qint64> fkChoiceGroup{};
    std::optional<qint64> fkChoice{};
    QString choiceGroupName{};
    QString choiceName{};
    std::optional<QString> choicePrintName{};
    double choiceGst = 0.0;
    double choicePrice = 0.0;
    qint64 choiceOpen = 0;
    // None counts as 0 wherever a default quantity is compared.
    std::optional<qint64> choiceDefaultQty{};
    qint64 qty = 0;
    double total = 0.0;
    double gst = 0.0;
    std::optional<QString> note{};
    std::optional<QString> information{};
    DateTime created{};
    std::optional<DateTime> updated{};
    ValueKind kind = ValueKind::entity;

    bool operator==(const OrderItemChoiceEntity&) const = default;

    // The texts of the choices that differ from their defaults, joined with ", " or with
    // line breaks; choices at their default quantity are left out.
    [[nodiscard]] static QString getConcatenatedChoicesString(const QList<OrderItemChoiceEntity>& choices);
    [[nodiscard]] static QString getMultilineChoicesString(const QList<OrderItemChoiceEntity>& choices);

private:
    [[nodiscard]] static QList<QString> choiceStrings(const QList<OrderItemChoiceEntity>& choices);
    // "• Name" or "• 2x Name" above the default, "-1x Name" below it, empty at it.
    [[nodiscard]] static QString getChoiceString(const OrderItemChoiceEntity& choice);
};

[[nodiscard]] size_t qHash(const OrderItemChoiceEntity& choice, size_t seed = 0) noexcept;

}  // namespace kds
