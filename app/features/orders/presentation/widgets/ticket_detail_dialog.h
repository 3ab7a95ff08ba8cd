#pragma once

// The presenter of the ticket detail dialog (TicketDetailDialogContent.qml): the view of
// ticket_detail_presenter.h as QML reads it, built once when the dialog opens. The dialog
// sends nothing and changes nothing; its only control is the close button.
//
// QML reads (all constant):
//   title, serviceBadge ("" for none), subtitle, note ("" for no note box)
//   summary          {label, value} per row
//   timeline         {label, time, sincePrevious} per row, earliest first
//   emptyTimeline    what stands in place of an empty timeline
//   itemCountLabel
//   items            one map per entry of the items section:
//                      kind      EntryKind: Ticket, Course, Empty or Item
//                      text      a heading's or the grey line's text
//                      quantity, name, weight ("" for no pill), voided
//                      bullets   {text, kind: BulletKind: Choice, Note or Information}
//                      steps     {label, color, reached, number, time, solidConnector,
//                                 connectorDuration}; the first step's connector is unused

#include "features/orders/presentation/widgets/ticket_detail_presenter.h"

#include <QObject>
#include <QVariantList>

namespace kds {

class TicketDetailDialogPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString serviceBadge READ serviceBadge CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QVariantList summary READ summary CONSTANT)
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(QVariantList timeline READ timeline CONSTANT)
    Q_PROPERTY(QString emptyTimeline READ emptyTimeline CONSTANT)
    Q_PROPERTY(QString itemCountLabel READ itemCountLabel CONSTANT)
    Q_PROPERTY(QVariantList items READ items CONSTANT)

public:
    // TicketDetailEntryKind and TicketDetailBulletKind as QML compares them.
    enum class EntryKind { Ticket, Course, Empty, Item };
    Q_ENUM(EntryKind)
    enum class BulletKind { Choice, Note, Information };
    Q_ENUM(BulletKind)

    explicit TicketDetailDialogPresenter(TicketDetailView view, QObject* parent = nullptr);

    [[nodiscard]] const TicketDetailView& view() const { return m_view; }
    [[nodiscard]] QString title() const { return m_view.title; }
    [[nodiscard]] QString serviceBadge() const { return m_view.serviceBadge; }
    [[nodiscard]] QString subtitle() const { return m_view.subtitle; }
    [[nodiscard]] QVariantList summary() const;
    [[nodiscard]] QString note() const { return m_view.note; }
    [[nodiscard]] QVariantList timeline() const;
    [[nodiscard]] static QString emptyTimeline() { return TicketDetailTexts::emptyTimeline; }
    [[nodiscard]] QString itemCountLabel() const { return m_view.itemCountLabel; }
    [[nodiscard]] QVariantList items() const;

private:
    TicketDetailView m_view;
};

}  // namespace kds
