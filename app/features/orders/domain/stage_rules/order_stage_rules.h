#pragma once

// How a kitchen stage action changes a ticket: the server's rules, written once.
//
// Two parts of the system apply them. The board predicts an action it could not send
// (OfflineOrderPredictor, over the tickets it shows), and the local back office, standing in
// for the server, applies every action it is sent (tools/backoffice, over its stored
// tickets). Both hold tickets their own way (the board keeps statuses and stamps, the back
// office only stamps), so each turns its tickets into the plain trees below, lets these
// rules change the trees, and writes the result back in its own form. Because the rules
// live here alone, what the board predicts and what the server answers cannot drift apart.
//
// The model: a ticket and each of its item lines carry a set of reached stages (cook,
// ready, hold, done, void notice). An action marks or reverts one stage:
// - on a ticket, the stage is passed down to every line first (a void notice is not),
//   skipping voided lines and lines already done or void-noticed;
// - on item lines, the lines change and their set menu and ticket roll up: done (or void
//   notice on a voided ticket) once every leaf line is resolved, held once every live line
//   is held; cooking and ready never roll up; a revert takes the rolled-up stage away;
// - a bistro group takes its status from the stage (a group action) or rolls up over the
//   lines of all its tickets (an item action), and keeps it as its record can hold it
//   (groupStatusAsServed).
// Statuses follow from the sets: for an item void notice, done, hold, ready, cook, else
// preparing once it has a preparing time, else not done; for a ticket void notice, hold
// unless done, voided, done, ready, cook, else process.
//
//     OrderStageRules::Ticket ticket = ...;                   // from a ticket, rewritten=false
//     OrderStageRules::markItems(ticket, {81, 82}, OrderStage::done, false);
//     // Lines and ticket with rewritten=true get their stamps and status written back:
//     // for each stage in the set its old stamp, or now; the other stamps cleared.

#include "core/enums/enums.h"

#include <QSet>
#include <QtGlobal>

#include <initializer_list>
#include <optional>
#include <vector>

namespace kds {

// A kitchen stage, as the offline actions and the server name them.
enum class OrderStage { cook, ready, hold, done, voidNotice };

inline constexpr OrderStage kOrderStages[] = {OrderStage::cook, OrderStage::ready, OrderStage::hold, OrderStage::done,
                                              OrderStage::voidNotice};

// A set of reached stages.
class StageSet {
public:
    constexpr StageSet() = default;
    constexpr StageSet(std::initializer_list<OrderStage> stages) {
        for (const OrderStage stage : stages)
            add(stage);
    }

    [[nodiscard]] constexpr bool has(OrderStage stage) const { return (m_bits & bit(stage)) != 0; }
    constexpr void add(OrderStage stage) { m_bits |= bit(stage); }
    constexpr void remove(OrderStage stage) { m_bits &= static_cast<quint8>(~bit(stage)); }
    constexpr void set(OrderStage stage, bool reached) { reached ? add(stage) : remove(stage); }

    constexpr bool operator==(const StageSet&) const = default;

private:
    static constexpr quint8 bit(OrderStage stage) { return static_cast<quint8>(1U << static_cast<unsigned>(stage)); }

    quint8 m_bits = 0;
};

namespace OrderStageRules {

// One item line.
struct Line {
    std::optional<qint64> id{};
    StageSet stages;
    OrderItemStatus status = OrderItemStatus::notdone;
    bool hasPreparingTime = false;
    bool isVoid = false;
    bool isOrderVoided = false;
    // The lines of every course of its package, course after course.
    std::vector<Line> children{};
    // Set by the rules: write the stages and status back to the line.
    bool rewritten = false;
};

// One ticket.
struct Ticket {
    StageSet stages;
    // Absent reads as process where a group combines its tickets.
    std::optional<OrderStatus> status{};
    // As it was before the action: status voided, or a line of a voided ticket.
    bool voided = false;
    std::vector<Line> lines{};
    // Set by the rules: write the stages and status back to the ticket.
    bool rewritten = false;
};

[[nodiscard]] OrderItemStatus itemStatusOf(StageSet stages, bool preparing);
[[nodiscard]] OrderStatus ticketStatusOf(StageSet stages, bool voided);
// cook → cook, ready → ready, hold → hold, done → done, void notice → voidNoticed.
[[nodiscard]] OrderBistroGroupStatus groupStatusOf(OrderStage stage);

// The stage on a ticket, passed down to its lines.
void markTicket(Ticket& ticket, OrderStage stage, bool revert);

// Whether a line with one of the ids is on the ticket, at any depth of the set menus.
[[nodiscard]] bool containsAnyItem(const Ticket& ticket, const QSet<qint64>& ids);

// The stage on the lines with these ids (a set menu line passes it to its own course lines),
// then rolled up to the set menus and the ticket.
void markItems(Ticket& ticket, const QSet<qint64>& ids, OrderStage stage, bool revert);

// What becomes of a bistro group's done stamp.
enum class GroupDoneStamp { keep, clear, stampIfMissing };

struct GroupChange {
    std::optional<OrderBistroGroupStatus> status{};
    GroupDoneStamp done = GroupDoneStamp::keep;

    bool operator==(const GroupChange&) const = default;
};

// A group action, after markTicket on each of its tickets (as they are now): the higher of
// the group's status and the stage's; a revert of the group's own status falls back to its
// least advanced ticket.
[[nodiscard]] GroupChange markGroup(std::optional<OrderBistroGroupStatus> current,
                                    const std::vector<const Ticket*>& members, OrderStage stage, bool revert);

// After an item action on tickets of the group: the group rolled up over the leaf lines of
// all its tickets (as they are now); none when the group stays as it is.
[[nodiscard]] std::optional<GroupChange> rollUpGroup(std::optional<OrderBistroGroupStatus> current,
                                                     const std::vector<const Ticket*>& members, OrderStage stage,
                                                     bool revert);

// As advanced as the least advanced ticket, voided when any is; process for none.
[[nodiscard]] OrderBistroGroupStatus groupStatusFromTickets(const std::vector<const Ticket*>& members);

// The status as a group read from the server has it. A group's record holds its stage stamps
// and nothing that says "voided": such a group is stored without stamps, and so reads as in
// process; every other status reads as itself.
[[nodiscard]] OrderBistroGroupStatus groupStatusAsServed(OrderBistroGroupStatus status);

// The more advanced of the two in the order process, cook, ready, done, void noticed, hold,
// except that done wins over hold; the target wins a tie, and voided loses to any other.
[[nodiscard]] OrderBistroGroupStatus higherGroupStatus(std::optional<OrderBistroGroupStatus> current,
                                                       OrderBistroGroupStatus target);

}  // namespace OrderStageRules

}  // namespace kds
