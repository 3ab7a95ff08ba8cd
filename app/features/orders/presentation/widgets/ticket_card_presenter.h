#pragma once

// One ticket card of a board (current orders, held tickets, history) as QML sees it: the delegate's whole input.
// It derives the card from its tickets and the board's environment (TicketCardEnvironment)
// whenever either changes, and on the board's one-second tick only what runs against time,
// and signals only what changed: a clock tick changes the clock's text, nothing else of the
// card, and a selection elsewhere on the board leaves a card's properties untouched unless
// its own border or rows change.
//
// Taps come back as calls: tapCard() (the card outside its rows), tapHeader() (a tap on the
// header: told apart from a double tap, so a single one reaches the card after
// TicketCardEnvironment::kDoubleTapMs, at once when the header takes no double tap),
// tapRow(key) (an item row or a course header), toggleCompleted() (the eye).
//
// Properties (server text is plain text):
//   cardKey            "order-812" or "bistro-77", the board's key of the card
//   cardId             "order:812" or "order:77", the key of its show-completed choice
//   selected           the card is the single selection (border in the selected colour)
//   tapEnabled, doubleTapEnabled, lineUnderHeader
//   chipVisible, chipTitle, serviceIcon        the service chip (serviceIcon: assets/icons file)
//   pickUpVisible, pickUpTime, stageMarkerVisible, stageMarker
//   sender, identifier
//   eyeVisible, completedShown                 the eye, crossed out while completed lines show
//   voidMark, clockVisible, clockText          the trailing mark
//   timeVisible, timeText                      the history card's time group instead
//   headerColor, identifierColor               the overdue colours
//   note                                       the ticket's note, "" for none
//   rows                                       the body (TicketCardRowsModel)
// and how the card's kind lays it out (units of the ticket text scale):
//   headerSpacing, headerSidePadding           between the header's rows, at its sides
//   rowVerticalPadding, choicesGap             above and below a row, above its choices
//   noteLayout                                 NoteLayout: FirstLine, Centred or HeldBlock
//   nameOneLine, identifierWraps               the line limits of names and identifier

#include "core/time/scheduler.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/widgets/ticket_card.h"
#include "features/orders/presentation/widgets/ticket_card_rows_model.h"

#include <QColor>
#include <QObject>
#include <QString>

namespace kds {

class TicketCardEnvironment;

class TicketCardPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString cardKey READ cardKey CONSTANT)
    Q_PROPERTY(QString cardId READ cardId NOTIFY headerChanged)
    Q_PROPERTY(bool selected READ selected NOTIFY frameChanged)
    Q_PROPERTY(bool tapEnabled READ tapEnabled NOTIFY frameChanged)
    Q_PROPERTY(bool doubleTapEnabled READ doubleTapEnabled NOTIFY frameChanged)
    Q_PROPERTY(bool lineUnderHeader READ lineUnderHeader NOTIFY frameChanged)
    Q_PROPERTY(bool chipVisible READ chipVisible NOTIFY headerChanged)
    Q_PROPERTY(QString chipTitle READ chipTitle NOTIFY headerChanged)
    Q_PROPERTY(QString serviceIcon READ serviceIcon NOTIFY headerChanged)
    Q_PROPERTY(bool pickUpVisible READ pickUpVisible NOTIFY headerChanged)
    Q_PROPERTY(QString pickUpTime READ pickUpTime NOTIFY pickUpTimeChanged)
    Q_PROPERTY(bool stageMarkerVisible READ stageMarkerVisible NOTIFY headerChanged)
    Q_PROPERTY(QString stageMarker READ stageMarker NOTIFY headerChanged)
    Q_PROPERTY(QString sender READ sender NOTIFY headerChanged)
    Q_PROPERTY(QString identifier READ identifier NOTIFY headerChanged)
    Q_PROPERTY(bool eyeVisible READ eyeVisible NOTIFY headerChanged)
    Q_PROPERTY(bool completedShown READ completedShown NOTIFY headerChanged)
    Q_PROPERTY(bool voidMark READ voidMark NOTIFY headerChanged)
    Q_PROPERTY(bool clockVisible READ clockVisible NOTIFY headerChanged)
    Q_PROPERTY(QString clockText READ clockText NOTIFY timeChanged)
    Q_PROPERTY(bool timeVisible READ timeVisible NOTIFY headerChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY headerChanged)
    Q_PROPERTY(double headerSpacing READ headerSpacing NOTIFY layoutChanged)
    Q_PROPERTY(double headerSidePadding READ headerSidePadding NOTIFY layoutChanged)
    Q_PROPERTY(double rowVerticalPadding READ rowVerticalPadding NOTIFY layoutChanged)
    Q_PROPERTY(double choicesGap READ choicesGap NOTIFY layoutChanged)
    Q_PROPERTY(NoteLayout noteLayout READ noteLayout NOTIFY layoutChanged)
    Q_PROPERTY(bool nameOneLine READ nameOneLine NOTIFY layoutChanged)
    Q_PROPERTY(bool identifierWraps READ identifierWraps NOTIFY layoutChanged)
    Q_PROPERTY(QColor headerColor READ headerColor NOTIFY overdueChanged)
    Q_PROPERTY(QColor identifierColor READ identifierColor NOTIFY overdueChanged)
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    Q_PROPERTY(kds::TicketCardRowsModel* rows READ rows CONSTANT)

public:
    // Where the note's icon stands and how much room the note has (TicketNoteLayout).
    enum class NoteLayout { FirstLine, Centred, HeldBlock };
    Q_ENUM(NoteLayout)

    // The board's key of a card: "bistro-" and the group id, else "order-" and the id of the
    // card's last ticket ("order-" alone for a ticket without one).
    [[nodiscard]] static QString cardKeyOf(const OrderGroupEntity& group);

    TicketCardPresenter(TicketCardEnvironment& environment, OrderGroupEntity group, QObject* parent = nullptr);
    ~TicketCardPresenter() override;

    // New tickets for the card (the key stays the card's).
    void setGroup(OrderGroupEntity group);
    [[nodiscard]] const OrderGroupEntity& group() const { return m_group; }
    [[nodiscard]] const TicketCard& card() const { return m_card; }

    [[nodiscard]] QString cardKey() const { return m_key; }
    [[nodiscard]] QString cardId() const { return m_cardId; }
    [[nodiscard]] bool selected() const { return m_card.frame.selected; }
    [[nodiscard]] bool tapEnabled() const { return m_card.frame.tapEnabled; }
    [[nodiscard]] bool doubleTapEnabled() const { return m_card.frame.doubleTapEnabled; }
    [[nodiscard]] bool lineUnderHeader() const { return m_card.frame.lineUnderHeader; }
    [[nodiscard]] bool chipVisible() const { return m_card.header.chipVisible; }
    [[nodiscard]] QString chipTitle() const { return m_card.header.chipTitle; }
    [[nodiscard]] QString serviceIcon() const { return m_card.header.serviceIcon; }
    [[nodiscard]] bool pickUpVisible() const { return m_card.header.pickUpVisible; }
    [[nodiscard]] QString pickUpTime() const { return m_card.header.pickUpTime; }
    [[nodiscard]] bool stageMarkerVisible() const { return m_card.header.stageMarkerVisible; }
    [[nodiscard]] QString stageMarker() const { return m_card.header.stageMarker; }
    [[nodiscard]] QString sender() const { return m_card.header.sender; }
    [[nodiscard]] QString identifier() const { return m_card.header.identifier; }
    [[nodiscard]] bool eyeVisible() const { return m_card.header.eyeVisible; }
    [[nodiscard]] bool completedShown() const { return m_card.header.completedShown; }
    [[nodiscard]] bool voidMark() const { return m_card.header.voidMark; }
    [[nodiscard]] bool clockVisible() const { return m_card.header.clockVisible; }
    [[nodiscard]] QString clockText() const { return m_card.header.clockText; }
    [[nodiscard]] bool timeVisible() const { return m_card.header.timeVisible; }
    [[nodiscard]] QString timeText() const { return m_card.header.timeText; }
    [[nodiscard]] double headerSpacing() const { return m_card.traits.headerSpacing; }
    [[nodiscard]] double headerSidePadding() const { return m_card.traits.headerSidePadding; }
    [[nodiscard]] double rowVerticalPadding() const { return m_card.traits.rowVerticalPadding; }
    [[nodiscard]] double choicesGap() const { return m_card.traits.choicesGap; }
    [[nodiscard]] NoteLayout noteLayout() const;
    [[nodiscard]] bool nameOneLine() const { return m_card.traits.nameOneLine; }
    [[nodiscard]] bool identifierWraps() const { return m_card.traits.identifierWraps; }
    [[nodiscard]] QColor headerColor() const { return m_card.header.background; }
    [[nodiscard]] QColor identifierColor() const { return m_card.header.identifierColor; }
    [[nodiscard]] QString note() const { return m_card.note; }
    [[nodiscard]] TicketCardRowsModel* rows() { return &m_rows; }

    Q_INVOKABLE void tapCard();
    Q_INVOKABLE void tapHeader();
    Q_INVOKABLE void tapRow(const QString& rowKey);
    Q_INVOKABLE void toggleCompleted();

Q_SIGNALS:
    void frameChanged();
    void headerChanged();
    // The clock's text, every second on a ticking card.
    void timeChanged();
    // The pick-up time and the overdue colours, which turn far less often than the clock:
    // apart from it, so that a tick does not make the header read them again (each reading
    // of a text makes a string for the QML engine's collector).
    void pickUpTimeChanged();
    void overdueChanged();
    void noteChanged();
    void layoutChanged();

private:
    void rebuild();
    void onShowCompletedChanged();
    void onTick(const DateTime& now);
    // Makes `next` the card, signalling what differs from the card shown.
    void show(TicketCard next);
    void doubleTapHeader();

    TicketCardEnvironment& m_environment;
    // Kept by the card itself: its pending header tap is cancelled on it when the card goes.
    SchedulerPtr m_scheduler;
    OrderGroupEntity m_group;
    QString m_key;
    QString m_cardId;
    bool m_showCompleted = false;
    TicketCard m_card;
    TicketCardRowsModel m_rows;
    ScopedTimer m_pendingHeaderTap;
};

}  // namespace kds
