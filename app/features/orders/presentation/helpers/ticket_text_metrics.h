#pragma once

// The two properties of the ticket font that the height estimate needs, as multiples of the
// font size. The estimate itself is plain arithmetic over these, so it runs without a display.

class QFont;

namespace kds {

struct TicketTextMetrics {
    // Height of one line of text (ascent plus descent plus leading), per em. Inter's is 1.21.
    double lineBoxPerEm = 1.21;
    // Advance the layout allows for one character, per em. Not a property Qt can measure for
    // ticket text: Inter's mixed-case menu names run at 0.48 to 0.52 em a character, capitals
    // and digits at 0.60 to 0.66, and 0.55 sits between.
    double advancePerEm = 0.55;

    // The figures the card layout is written for.
    [[nodiscard]] static constexpr TicketTextMetrics reference() { return {}; }
    // The line box as Qt draws the font (without hinting, measured large for precision), with the
    // reference advance. For the font the board draws with: Inter once the asset fonts are loaded,
    // else whatever Qt falls back to.
    [[nodiscard]] static TicketTextMetrics fromFont(const QFont& font);

    bool operator==(const TicketTextMetrics&) const = default;
};

}  // namespace kds
