#include "features/orders/presentation/widgets/ticket_detail_dialog.h"

#include <QVariantMap>

namespace kds {

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::ticket_detail_dialog {

QString entryKindName(TicketDetailEntryKind kind) {
    switch (kind) {
    case TicketDetailEntryKind::ticketHeading: return QStringLiteral("ticket");
    case TicketDetailEntryKind::courseHeading: return QStringLiteral("course");
    case TicketDetailEntryKind::emptyTicket: return QStringLiteral("empty");
    case TicketDetailEntryKind::item: return QStringLiteral("item");
    }
    return QStringLiteral("item");
}

QString bulletKindName(TicketDetailBulletKind kind) {
    switch (kind) {
    case TicketDetailBulletKind::choice: return QStringLiteral("choice");
    case TicketDetailBulletKind::note: return QStringLiteral("note");
    case TicketDetailBulletKind::information: return QStringLiteral("information");
    }
    return QStringLiteral("choice");
}

QVariantMap itemMap(const TicketDetailItemRow& row) {
    QVariantList bullets;
    for (const TicketDetailBullet& bullet : row.bullets) {
        bullets.append(QVariantMap{{QStringLiteral("text"), bullet.text},
                                   {QStringLiteral("kind"), bulletKindName(bullet.kind)}});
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
        {QStringLiteral("quantity"), row.quantityText},
        {QStringLiteral("name"), row.name},
        {QStringLiteral("weight"), row.weightText},
        {QStringLiteral("voided"), row.voided},
        {QStringLiteral("bullets"), bullets},
        {QStringLiteral("steps"), steps},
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
        QVariantMap map = entry.kind == TicketDetailEntryKind::item ? itemMap(entry.item) : QVariantMap{};
        map.insert(QStringLiteral("kind"), entryKindName(entry.kind));
        map.insert(QStringLiteral("text"), entry.text);
        entries.append(map);
    }
    return entries;
}

}  // namespace kds
