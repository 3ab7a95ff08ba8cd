/*
 * Turns the finished ticket view into the maps and lists that QML reads. Data flows one way: the
 * constructor takes the view over, and each list getter walks its part of it and builds a fresh
 * list with the rows in the order the view gives them. The kinds pass through two mapping
 * functions, so QML sees the presenter's own enums. Nothing is sorted, merged or formatted here.
 */
#include "features/orders/presentation/widgets/ticket_detail_dialog.h"

#include <QVariantMap>

namespace kds {

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::ticket_detail_dialog {

using DetailEntryKind = TicketDetailDialogPresenter::EntryKind;
using DetailBulletKind = TicketDetailDialogPresenter::BulletKind;

// Wrapped as the presenter's registered enum rather than as a bare number, so QML can compare it
// with the named values.
QVariant entryKind(TicketDetailEntryKind kind) {
    switch (kind) {
    case TicketDetailEntryKind::ticketHeading:
        return QVariant::fromValue(DetailEntryKind::Ticket);
    case TicketDetailEntryKind::courseHeading:
        return QVariant::fromValue(DetailEntryKind::Course);
    case TicketDetailEntryKind::emptyTicket:
        return QVariant::fromValue(DetailEntryKind::Empty);
    case TicketDetailEntryKind::item:
        return QVariant::fromValue(DetailEntryKind::Item);
    }
    // A value outside the enum is shown as an item, so the function returns on every path.
    return QVariant::fromValue(DetailEntryKind::Item);
}

QVariant bulletKind(TicketDetailBulletKind kind) {
    switch (kind) {
    case TicketDetailBulletKind::choice:
        return QVariant::fromValue(DetailBulletKind::Choice);
    case TicketDetailBulletKind::note:
        return QVariant::fromValue(DetailBulletKind::Note);
    case TicketDetailBulletKind::information:
        return QVariant::fromValue(DetailBulletKind::Information);
    }
    return QVariant::fromValue(DetailBulletKind::Choice);
}

// The keys are the names QML reads, so renaming one means changing both sides: a missing key reads
// as undefined there, without a build error.
QVariantMap itemMap(const TicketDetailItemRow& row) {
    QVariantList bullets;
    for (const TicketDetailBullet& bullet : row.bullets) {
        bullets.append(
            QVariantMap{{QStringLiteral("text"), bullet.text}, {QStringLiteral("kind"), bulletKind(bullet.kind)}});
    }
    QVariantList steps;
    for (const TicketDetailStep& step : row.steps) {
        steps.append(QVariantMap{
            {QStringLiteral("label"), step.label},
            {QStringLiteral("color"), step.color},
            {QStringLiteral("reached"), step.reached},
            {QStringLiteral("number"), step.number},
            {QStringLiteral("time"), step.time},
            {QStringLiteral("solidConnector"), step.solidConnector},
            {QStringLiteral("connectorDuration"), step.connectorDuration},
        });
    }
    return QVariantMap{
        {QStringLiteral("quantity"), row.quantityText}, {QStringLiteral("name"), row.name},
        {QStringLiteral("weight"), row.weightText},     {QStringLiteral("voided"), row.voided},
        {QStringLiteral("bullets"), bullets},           {QStringLiteral("steps"), steps},
    };
}

}  // namespace detail::ticket_detail_dialog

TicketDetailDialogPresenter::TicketDetailDialogPresenter(TicketDetailView view, QObject* parent)
    : QObject(parent), m_view(std::move(view)) {}

QVariantList TicketDetailDialogPresenter::summary() const {
    QVariantList rows;
    for (const TicketDetailSummaryRow& row : m_view.summary) {
        rows.append(QVariantMap{{QStringLiteral("label"), row.label}, {QStringLiteral("value"), row.value}});
    }
    return rows;
}

QVariantList TicketDetailDialogPresenter::timeline() const {
    QVariantList rows;
    for (const TicketDetailTimelineRow& row : m_view.timeline) {
        rows.append(QVariantMap{{QStringLiteral("label"), row.label},
                                {QStringLiteral("time"), row.time},
                                {QStringLiteral("sincePrevious"), row.sincePrevious}});
    }
    return rows;
}

QVariantList TicketDetailDialogPresenter::items() const {
    using namespace detail::ticket_detail_dialog;
    QVariantList entries;
    for (const TicketDetailEntry& entry : m_view.items) {
        // Headings and the grey line start from an empty map and carry only kind and text;
        // quantity, name, bullets and the other item keys are absent from them.
        QVariantMap map = entry.kind == TicketDetailEntryKind::item ? itemMap(entry.item) : QVariantMap{};
        // The kind and text of a bullet sit in maps nested under the bullets key, so these two
        // overwrite nothing that itemMap has set.
        map.insert(QStringLiteral("kind"), entryKind(entry.kind));
        map.insert(QStringLiteral("text"), entry.text);
        entries.append(map);
    }
    return entries;
}

}  // namespace kds
