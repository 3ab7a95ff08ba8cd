/*
 * Holds one constant table of card differences per board and hands out the one that belongs to a
 * variant. Each table names only its departures from the field defaults in the header, so a
 * changed default reaches every board that does not name that field.
 */
#include "features/orders/presentation/widgets/ticket_card_traits.h"

namespace kds {

namespace {

constexpr TicketCardTraits kCurrentCard{};

// The designated initialisers must stay in the order in which the struct declares its fields, or
// the table does not compile.
constexpr TicketCardTraits kHeldCard{
    .headerClock = false,
    .groupVoidMarkByGroupStatus = false,
    .cardTapOffWhenVoid = false,
    .eye = TicketCardEyeRule::finishedCourse,
    .bistroCourseFinishedWithVoidNoticed = true,
    .mergeByVoidState = false,
    .bistroFlatKey = TicketBistroFlatKey::withoutParentAndVoid,
    .bistroChildKeyByVoidState = false,
    .courseClocks = TicketCourseClocks::doneOnly,
    .bistroCourseNameLines = 2,
    .headerSpacing = 4,
    .headerSidePadding = 2,
    .rowVerticalPadding = 2,
    .choicesGap = 5,
    .note = TicketNoteLayout::heldBlock,
};

constexpr TicketCardTraits kRecentCard{
    .headerClock = false,
    .headerTime = true,
    .groupVoidMarkByGroupStatus = false,
    .cardTapOffWhenVoid = false,
    .doubleTapOnlyWhenOffered = true,
    .voidNoticedTapsAsVoided = true,
    .eye = TicketCardEyeRule::none,
    .hidesCompleted = false,
    .bistroFlatKey = TicketBistroFlatKey::withoutParentAndWeight,
    .courseClocks = TicketCourseClocks::none,
    .bistroCourseNameLines = 2,
    .menuHighlight = false,
    .unnoticedVoidRowsWhite = false,
    .headerSpacing = 4,
    .headerSidePadding = 2,
    .rowVerticalPadding = 2,
    .choicesGap = 5,
    .note = TicketNoteLayout::centred,
    .nameOneLine = true,
    .identifierWraps = true,
};

}  // namespace

const TicketCardTraits& ticketCardTraits(TicketCardVariant variant) {
    switch (variant) {
    case TicketCardVariant::hold:
        return kHeldCard;
    case TicketCardVariant::recentOrders:
        return kRecentCard;
    case TicketCardVariant::currentOrders:
        break;
    }
    // Also reached by a value outside the enum. The reference is to a constant that lives as long
    // as the program, so callers may keep it.
    return kCurrentCard;
}

}  // namespace kds
