#pragma once

// How the cards of the three boards differ. One card is built for all three (the current
// orders, the held tickets, the history); everything in which they part is a field of this
// table, read by the card's builder, its taps and, for the layout numbers, by its QML. The
// held card is the current card with a quiet header; the history card is a record of
// finished work: a clock time instead of a running clock, nothing hidden, a void-noticed
// ticket taken as a voided one.
//
// The layout numbers are the ones the height estimate counts for the same variant
// (TicketHeightEstimator), so the board's columns are filled as estimated.

#include "features/orders/presentation/helpers/ticket_height_estimator.h"

namespace kds {

// When the eye that hides and shows finished courses is offered.
enum class TicketCardEyeRule {
    // A finished course by course number, or, on a fine-dining card, a finished course entry.
    finishedCourseOrEntry,
    // A finished course by course number only.
    finishedCourse,
    // Never: nothing is hidden.
    none,
};

// The key the lines of a bistro group's flat body merge by.
enum class TicketBistroFlatKey {
    // The merge key without the parent id.
    withoutParent,
    // Without the parent id and the void state: a void line merges with a live one.
    withoutParentAndVoid,
    // Without the parent id and the weight: weighed lines of one dish merge.
    withoutParentAndWeight,
};

enum class TicketCourseClocks { doneAndStopwatch, doneOnly, none };

// Where the ticket note's icon stands and how much room the note takes.
enum class TicketNoteLayout {
    // The icon at the first line, 2 units above and below, 4 at the sides.
    firstLine,
    // The icon centred on the text, the same margins.
    centred,
    // The icon centred, 10 units on every side and an empty band of 8 below.
    heldBlock,
};

struct TicketCardTraits {
    // The header's running clock, its overdue colours and its one-second tick.
    bool headerClock = true;
    // The clock time the ticket was finished at, in the branch's zone, at the header's end.
    bool headerTime = false;
    // A group card's void mark follows the group's status (void-noticed or voided); else the
    // last ticket's own status (void-noticed).
    bool groupVoidMarkByGroupStatus = true;
    // The card ignores taps while void-noticed (a lone ticket) or void (a group).
    bool cardTapOffWhenVoid = true;
    // The header takes a double tap only where the history board has something to offer
    // there (a pick-up stage of a lone ticket, or the detail button); else it takes one
    // unless the card is void.
    bool doubleTapOnlyWhenOffered = false;
    // A void-noticed ticket counts as voided when tapped: the card, its rows and its course
    // headers select the whole ticket.
    bool voidNoticedTapsAsVoided = false;
    TicketCardEyeRule eye = TicketCardEyeRule::finishedCourseOrEntry;
    // Done lines of finished courses hide while the card's completed lines are not shown.
    bool hidesCompleted = true;
    // A bistro fine-dining course whose lines are all done or void-noticed counts as
    // finished (else only all done).
    bool bistroCourseFinishedWithVoidNoticed = false;
    // One ticket's alike lines merge only when both are void or both live.
    bool mergeByVoidState = true;
    TicketBistroFlatKey bistroFlatKey = TicketBistroFlatKey::withoutParent;
    // A bistro set menu's alike course lines merge only when both are void or both live.
    bool bistroChildKeyByVoidState = true;
    TicketCourseClocks courseClocks = TicketCourseClocks::doneAndStopwatch;
    // The lines a bistro fine-dining course name takes before it is cut.
    int bistroCourseNameLines = 1;
    // Rows of the menu item the summary panel highlights stand out.
    bool menuHighlight = true;
    // A void line the kitchen has not noticed yet stays white, whatever its status.
    bool unnoticedVoidRowsWhite = true;

    // Layout, in units of the ticket text scale.
    // Between the header's rows (the current card has none), and around them at the sides.
    double headerSpacing = 0;
    double headerSidePadding = 4;
    // Above and below each row's content (left and right every card has 2).
    double rowVerticalPadding = 0;
    // Between an item's name line and its choices.
    double choicesGap = 3;
    TicketNoteLayout note = TicketNoteLayout::firstLine;
    // The item's name line takes one line, cut with an ellipsis (else it wraps).
    bool nameOneLine = false;
    // The ticket's identifier wraps over as many lines as it needs (else one, cut).
    bool identifierWraps = false;

    bool operator==(const TicketCardTraits&) const = default;
};

[[nodiscard]] const TicketCardTraits& ticketCardTraits(TicketCardVariant variant);

}  // namespace kds
