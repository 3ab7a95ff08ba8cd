#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>

namespace kds {

// The order domain's enumerations. Values are stored and sent by name (enumName), never by
// position; the declaration order still matters where noted.

// Label order, and looked up by name in board snapshots.
enum class OrderType {
    delivery,
    dinein,
    takeaway,
    deliveryOnline,
    dineinOnline,
    takeawayOnline,
    tableOrder,
    kioskOrder,
    kioskDineIn,
    kioskTakeAway,
    general,
};

enum class OrderAction { cook, ready, done, hold, voidNoticed, revertCook, revertReady, revertHold };

enum class OrderStatus { process, ready, cook, done, hold, voidNoticed, voided };

enum class OrderBistroGroupAction { cook, ready, done, hold, voidNoticed, revertCook, revertReady, revertHold };

enum class OrderBistroGroupStatus { process, ready, cook, done, hold, voidNoticed, voided };

enum class PickUpStage { preparing, ready, closed };

enum class OrderItemStatus { done, loading, notdone, ready, cook, voidNoticed, hold, preparing };

enum class OrderSelectionType { order, orderItem, bistroGroup, bistroGroupItem, flatItem, multiItem, fineDiningCourse };

enum class SelectedCategoryType { currentOrders, menu, hold, recentOrders };

// Stored by name in preferences; the sort menu offers defaultOrder and category only.
enum class OrderSortMode { defaultOrder, nameAscending, nameDescending, category, mostOrdered };

// The filters of the customer pick-up display.
enum class CustomerServiceFilter { dineIn, takeAway, delivery, general };

// "delete" is a keyword, hence delete_; its name is still "delete".
enum class APIMethodType { get, post, put, delete_ };

// One table per enumeration: its name and its values' names in declaration order, and for
// some the labels shown to people. Everything below works from these tables.
template <class E>
struct EnumTable;

template <>
struct EnumTable<OrderType> {
    static constexpr std::string_view typeName = "OrderType";
    static constexpr std::array<std::string_view, 11> names{
        "delivery",   "dinein",     "takeaway",    "deliveryOnline", "dineinOnline", "takeawayOnline",
        "tableOrder", "kioskOrder", "kioskDineIn", "kioskTakeAway",  "general",
    };
};

template <>
struct EnumTable<OrderAction> {
    static constexpr std::string_view typeName = "OrderAction";
    static constexpr std::array<std::string_view, 8> names{
        "cook", "ready", "done", "hold", "voidNoticed", "revertCook", "revertReady", "revertHold",
    };
};

template <>
struct EnumTable<OrderStatus> {
    static constexpr std::string_view typeName = "OrderStatus";
    static constexpr std::array<std::string_view, 7> names{
        "process", "ready", "cook", "done", "hold", "voidNoticed", "voided",
    };
};

template <>
struct EnumTable<OrderBistroGroupAction> {
    static constexpr std::string_view typeName = "OrderBistroGroupAction";
    static constexpr std::array<std::string_view, 8> names{
        "cook", "ready", "done", "hold", "voidNoticed", "revertCook", "revertReady", "revertHold",
    };
};

template <>
struct EnumTable<OrderBistroGroupStatus> {
    static constexpr std::string_view typeName = "OrderBistroGroupStatus";
    static constexpr std::array<std::string_view, 7> names{
        "process", "ready", "cook", "done", "hold", "voidNoticed", "voided",
    };
};

template <>
struct EnumTable<PickUpStage> {
    static constexpr std::string_view typeName = "PickUpStage";
    static constexpr std::array<std::string_view, 3> names{"preparing", "ready", "closed"};
    static constexpr std::array<std::string_view, 3> labels{"PREPARING", "READY TO PICKUP", "CLOSED"};
};

template <>
struct EnumTable<OrderItemStatus> {
    static constexpr std::string_view typeName = "OrderItemStatus";
    static constexpr std::array<std::string_view, 8> names{
        "done", "loading", "notdone", "ready", "cook", "voidNoticed", "hold", "preparing",
    };
};

template <>
struct EnumTable<OrderSelectionType> {
    static constexpr std::string_view typeName = "OrderSelectionType";
    static constexpr std::array<std::string_view, 7> names{
        "order", "orderItem", "bistroGroup", "bistroGroupItem", "flatItem", "multiItem", "fineDiningCourse",
    };
};

template <>
struct EnumTable<SelectedCategoryType> {
    static constexpr std::string_view typeName = "SelectedCategoryType";
    static constexpr std::array<std::string_view, 4> names{"currentOrders", "menu", "hold", "recentOrders"};
};

template <>
struct EnumTable<OrderSortMode> {
    static constexpr std::string_view typeName = "OrderSortMode";
    static constexpr std::array<std::string_view, 5> names{
        "defaultOrder", "nameAscending", "nameDescending", "category", "mostOrdered",
    };
    // UTF-8; the dashes are en dashes.
    static constexpr std::array<std::string_view, 5> labels{
        "Default", "Name A\u2013Z", "Name Z\u2013A", "Category", "Most ordered",
    };
};

template <>
struct EnumTable<CustomerServiceFilter> {
    static constexpr std::string_view typeName = "CustomerServiceFilter";
    static constexpr std::array<std::string_view, 4> names{"dineIn", "takeAway", "delivery", "general"};
    static constexpr std::array<std::string_view, 4> labels{"Dine In", "Take Away", "Delivery", "General"};
};

template <>
struct EnumTable<APIMethodType> {
    static constexpr std::string_view typeName = "APIMethodType";
    static constexpr std::array<std::string_view, 4> names{"get", "post", "put", "delete"};
};

template <class E>
concept TabledEnum = std::is_enum_v<E> && requires {
    { EnumTable<E>::typeName } -> std::convertible_to<std::string_view>;
    EnumTable<E>::names;
};

template <class E>
concept LabelledEnum = TabledEnum<E> && requires {
    EnumTable<E>::labels;
    requires EnumTable<E>::labels.size() == EnumTable<E>::names.size();
};

template <TabledEnum E>
inline constexpr std::size_t enumCount = EnumTable<E>::names.size();

// Every value in declaration order.
template <TabledEnum E>
constexpr std::array<E, enumCount<E>> enumValues() {
    std::array<E, enumCount<E>> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<E>(i);
    return values;
}

// The value's name, e.g. "dinein"; empty for a value outside the enumeration.
template <TabledEnum E>
constexpr std::string_view enumNameView(E value) {
    const auto index = static_cast<std::size_t>(value);
    return index < enumCount<E> ? EnumTable<E>::names[index] : std::string_view();
}

template <TabledEnum E>
QString enumName(E value) {
    const std::string_view name = enumNameView(value);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The text form for log lines, e.g. "OrderType.dinein".
template <TabledEnum E>
QString enumText(E value) {
    const std::string_view type = EnumTable<E>::typeName;
    return QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size())) + QLatin1Char('.') + enumName(value);
}

// The value with exactly this name (letter case matters), or none.
template <TabledEnum E>
constexpr std::optional<E> fromName(std::string_view name) {
    for (std::size_t i = 0; i < enumCount<E>; ++i) {
        if (EnumTable<E>::names[i] == name)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

template <TabledEnum E>
std::optional<E> fromName(QStringView name) {
    for (std::size_t i = 0; i < enumCount<E>; ++i) {
        const std::string_view candidate = EnumTable<E>::names[i];
        if (name == QLatin1String(candidate.data(), static_cast<qsizetype>(candidate.size())))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// The label people see: pick-up stages, sort modes and customer-display filters.
template <LabelledEnum E>
QString enumLabel(E value) {
    const auto index = static_cast<std::size_t>(value);
    if (index >= enumCount<E>)
        return QString();
    const std::string_view label = EnumTable<E>::labels[index];
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

struct OrderTypeString {
    OrderTypeString() = delete;
    // The ticket header's label, e.g. "O. Delivery".
    [[nodiscard]] static QString getOrderTypeShortString(OrderType type);
    // The full label, e.g. "Online Delivery", shown where there is room (the ticket detail).
    [[nodiscard]] static QString getOrderTypeLongString(OrderType type);
};

struct CustomerServiceFilterString {
    CustomerServiceFilterString() = delete;
    // The ticket types a filter shows, in declaration order; each type belongs to one filter.
    [[nodiscard]] static QList<OrderType> orderTypes(CustomerServiceFilter filter);
};

struct CustomerServiceFilterFactory {
    CustomerServiceFilterFactory() = delete;
    // The filter a branch service id falls under; unknown ids are general.
    [[nodiscard]] static CustomerServiceFilter groupForServiceId(qint64 serviceId);
    // The filters at least one of the ids falls under, in declaration order.
    [[nodiscard]] static QList<CustomerServiceFilter> availableForServiceIds(const QList<qint64>& serviceIds);
};

}  // namespace kds
