// The board screen drawn offscreen over holders of its own (no server), checked as a cook
// reads it: every card at the chosen text size and as tall as its content, every row and
// note inside its card, the cards of a column apart, every text the server sent drawn in
// full (wrapped where it is long), and the board scrolling when a column is taller than it,
// after each change that redraws the cards and on each of the three boards.

#include "support/dashboard_stand.h"
#include "support/log_capture.h"
#include "support/long_text_tickets.h"
#include "support/qml_stage.h"
#include "support/sample_board_cards.h"

#include "core/theme/app_theme.h"

#include <QFont>
#include <QFontMetricsF>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace kds {
namespace {

using Mode = SelectedCategoryType;

void visit(QQuickItem* scope, const std::function<void(QQuickItem*)>& each) {
    for (QQuickItem* child : scope->childItems()) {
        each(child);
        visit(child, each);
    }
}

// Visible up to (and with) the scope.
bool visibleWithin(QQuickItem* at, QQuickItem* scope) {
    for (; at != nullptr; at = at->parentItem()) {
        if (!at->isVisible()) {
            return false;
        }
        if (at == scope) {
            return true;
        }
    }
    return false;
}

QRectF sceneBox(QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

std::string boardName(Mode mode) {
    return mode == Mode::currentOrders ? "current" : mode == Mode::hold ? "held" : "history";
}

std::string nameOf(QQuickItem* item) {
    return item->objectName().isEmpty() ? std::string(item->metaObject()->className())
                                        : item->objectName().toStdString();
}

class BoardCardsWholeUi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            m_stage.show(QUrl(QStringLiteral("qrc:/Kds/Dashboard/DashboardPage.qml")),
                         {{QStringLiteral("presenter"), QVariant::fromValue<QObject*>(m_stand.controller.get())}}));
    }
    void TearDown() override {
        // A binding loop leaves a card laid out for a width it no longer has.
        for (const QString& message : m_log.messages()) {
            EXPECT_FALSE(message.contains(QStringLiteral("Binding loop"))) << message.toStdString();
        }
        m_stage.close();
        // The cards a page change removed go as they would in the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The sample branch without its services shown, so that switching them on changes the cards.
    static TicketCardSettings quietSettings() {
        TicketCardSettings settings = sample().settings;
        settings.showServiceName = false;
        return settings;
    }

    void showBoard(Mode mode, const QList<OrderEntity>& tickets) {
        m_stand.board.set(samples::boardOf(mode, tickets, sample().now));
    }

    // Lays out and draws what changed, frame after frame, and lets the cards that went go.
    void settle() const { m_stage.settle(test::QmlStage::Removed::freed); }

    [[nodiscard]] QList<QQuickItem*> shownCards() const {
        QList<QQuickItem*> cards;
        visit(m_stage.view()->contentItem(), [&](QQuickItem* at) {
            if (at->objectName().startsWith(QStringLiteral("card:"))
                && visibleWithin(at, m_stage.view()->contentItem())) {
                cards.append(at);
            }
        });
        return cards;
    }
    [[nodiscard]] QQuickItem* item(const QString& name) const {
        QQuickItem* found = nullptr;
        visit(m_stage.view()->contentItem(), [&](QQuickItem* at) {
            if (found == nullptr && at->objectName() == name && visibleWithin(at, m_stage.view()->contentItem())) {
                found = at;
            }
        });
        return found;
    }
    void click(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        m_stage.click(target);
    }
    [[nodiscard]] QQuickItem* firstShownWithPrefix(const QString& prefix) const {
        QQuickItem* found = nullptr;
        visit(m_stage.view()->contentItem(), [&](QQuickItem* at) {
            if (found == nullptr && at->objectName().startsWith(prefix)
                && visibleWithin(at, m_stage.view()->contentItem())) {
                found = at;
            }
        });
        return found;
    }

    // What a cook must be able to read on every shown card, at this ticket text scale.
    void expectCardsWhole(double textScale, const std::string& step) {
        settle();
        const QList<QQuickItem*> cards = shownCards();
        ASSERT_FALSE(cards.isEmpty()) << step;
        const double uiScale = AppTheme::scaleSize(ViewMetrics{.width = double(m_stage.view()->width())}, 1);
        const int fontSize = int(std::floor(10 * uiScale * textScale));
        for (QQuickItem* card : cards) {
            const std::string where = step + ", " + nameOf(card);
            EXPECT_DOUBLE_EQ(card->property("textScale").toDouble(), textScale) << where;
            EXPECT_NEAR(card->height(), card->implicitHeight(), 0.5)
                << where << ": the card is not as tall as its content";
            const QRectF box = sceneBox(card).adjusted(-0.5, -0.5, 0.5, 0.5);
            visit(card, [&](QQuickItem* at) {
                if (!visibleWithin(at, card)) {
                    return;
                }
                const QString name = at->objectName();
                const QRectF drawn = sceneBox(at);
                if (name == QStringLiteral("rowQuantity") || name == QStringLiteral("noteText")) {
                    EXPECT_EQ(at->property("font").value<QFont>().pixelSize(), fontSize)
                        << where << ": " << nameOf(at) << " is not drawn at the chosen text size";
                }
                // A text squeezed to nothing is cut as well as one drawn past its box.
                if (at->inherits("QQuickText") && !at->property("text").toString().isEmpty()) {
                    expectTextWhole(at, card, box, where);
                }
                if (at->width() <= 0 || at->height() <= 0) {
                    return;
                }
                if (name.startsWith(QStringLiteral("row:")) || name.startsWith(QStringLiteral("cardNote:"))) {
                    EXPECT_TRUE(box.contains(drawn)) << where << ": " << nameOf(at) << " lies outside its card";
                    expectTextsInside(at, where);
                }
            });
            expectChipRowWhole(card, textScale, where);
        }
        expectColumnsApart(step);
    }
    // A text lies inside its card and inside every box that clips it, drawn in full unless the
    // card cuts it with an ellipsis on purpose, or it is one of the header's one-line labels
    // that stop at the header's end (who sent the ticket, the pick-up time).
    static void expectTextWhole(QQuickItem* text, QQuickItem* card, const QRectF& cardBox, const std::string& where) {
        const QString name = text->objectName();
        const QRectF drawn = sceneBox(text);
        EXPECT_TRUE(drawn.left() >= cardBox.left() && drawn.right() <= cardBox.right() && drawn.top() >= cardBox.top()
                    && drawn.bottom() <= cardBox.bottom())
            << where << ": " << nameOf(text) << " \"" << text->property("text").toString().toStdString()
            << "\" lies outside its card";
        if (name.startsWith(QStringLiteral("cardSender:")) || name == QStringLiteral("pickUpTime")) {
            return;
        }
        if (text->property("elide").toInt() != int(Qt::ElideNone)) {
            return;
        }
        const std::string shown = nameOf(text) + " \"" + text->property("text").toString().toStdString() + "\"";
        EXPECT_FALSE(text->property("truncated").toBool()) << where << ": " << shown << " is cut";
        EXPECT_LE(text->property("contentWidth").toDouble(), text->width() + 0.5)
            << where << ": " << shown << " runs past its box";
        EXPECT_LE(text->property("contentHeight").toDouble(), text->height() + 0.5)
            << where << ": " << shown << " runs below its box";
        for (QQuickItem* up = text; up != card; up = up->parentItem()) {
            if (up->clip()) {
                const QRectF kept = sceneBox(up).adjusted(-0.5, -0.5, 0.5, 0.5);
                EXPECT_TRUE(kept.contains(drawn)) << where << ": " << shown << " is clipped by " << nameOf(up);
            }
        }
    }
    // The header's first row: the mark at its end (the clock, the finish time, the void mark)
    // whole at the far end and clear of the chip. The chip's title wraps only where the chip
    // has taken all the room the mark leaves it, and the mark goes under the chip only when
    // a word of the title could not stand beside it.
    void expectChipRowWhole(QQuickItem* card, double textScale, const std::string& where) {
        QQuickItem* chip = nullptr;
        QQuickItem* mark = nullptr;
        QQuickItem* title = nullptr;
        visit(card, [&](QQuickItem* at) {
            const QString name = at->objectName();
            if (!visibleWithin(at, card)) {
                return;
            }
            if (name.startsWith(QStringLiteral("cardChip:"))) {
                chip = at;
            } else if (name.startsWith(QStringLiteral("chipMark:"))) {
                mark = at;
            } else if (name == QStringLiteral("chipTitle")) {
                title = at;
            }
        });
        if (chip == nullptr) {
            return;
        }
        ASSERT_NE(title, nullptr) << where;
        const std::string shown = "\"" + title->property("text").toString().toStdString() + "\"";
        const QRectF row = sceneBox(chip->parentItem());
        const QRectF chipBox = sceneBox(chip);
        const QRectF titleBox = sceneBox(title);
        const QFontMetricsF metrics(title->property("font").value<QFont>());
        double widestWord = 0;
        for (const QString& word : title->property("text").toString().split(u' ', Qt::SkipEmptyParts)) {
            widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
        }
        double room = row.right();
        if (mark != nullptr) {
            const QRectF markBox = sceneBox(mark);
            EXPECT_NEAR(markBox.right(), row.right(), 0.5) << where << ": the mark does not stand at the row's end";
            EXPECT_FALSE(chipBox.adjusted(0.5, 0.5, -0.5, -0.5).intersects(markBox))
                << where << ": the chip " << shown << " runs into the mark";
            const double besideMark = markBox.left() - 5 * textScale;
            if (markBox.top() + 0.5 >= chipBox.bottom()) {
                m_markBelowSeen = true;
                const double rightPadding = chipBox.right() - titleBox.right();
                EXPECT_GT(titleBox.left() + widestWord + rightPadding, besideMark + 0.5)
                    << where << ": the mark stands under the chip " << shown << " though it fits beside it";
            } else {
                room = besideMark;
            }
        }
        if (title->property("lineCount").toInt() > 1) {
            m_chipWrapSeen = true;
            EXPECT_GE(chipBox.right(), room - 1)
                << where << ": the chip's title " << shown << " wraps with room left beside it";
        }
        if (title->width() + 0.5 < widestWord) {
            EXPECT_GE(chipBox.right(), row.right() - 1)
                << where << ": the chip's title " << shown << " breaks a word while the mark stands beside it";
        }
    }
    // Every text of a row lies within the row's height.
    static void expectTextsInside(QQuickItem* row, const std::string& where) {
        const QRectF box = sceneBox(row).adjusted(-0.5, -0.5, 0.5, 0.5);
        visit(row, [&](QQuickItem* at) {
            if (at->inherits("QQuickText") && visibleWithin(at, row) && at->height() > 0) {
                const QRectF drawn = sceneBox(at);
                EXPECT_TRUE(drawn.top() >= box.top() && drawn.bottom() <= box.bottom())
                    << where << ": " << nameOf(at) << " runs out of " << nameOf(row);
            }
        });
    }
    // The cards of a column one below the other, 6 apart; the board scrolls to the lowest.
    void expectColumnsApart(const std::string& step) {
        QQuickItem* flick = item(QStringLiteral("boardFlickable"));
        ASSERT_NE(flick, nullptr);
        QQuickItem* content = flick->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(content, nullptr);
        visit(m_stage.view()->contentItem(), [&](QQuickItem* column) {
            if (column->objectName() != QStringLiteral("boardColumn") || !column->isVisible()) {
                return;
            }
            QList<QQuickItem*> cards;
            visit(column, [&](QQuickItem* at) {
                if (at->objectName().startsWith(QStringLiteral("card:"))) {
                    cards.append(at);
                }
            });
            std::sort(cards.begin(), cards.end(),
                      [](QQuickItem* a, QQuickItem* b) { return sceneBox(a).top() < sceneBox(b).top(); });
            for (qsizetype i = 1; i < cards.size(); ++i) {
                EXPECT_GE(sceneBox(cards[i]).top() + 0.5, sceneBox(cards[i - 1]).bottom() + 6)
                    << step << ": " << nameOf(cards[i]) << " overlaps " << nameOf(cards[i - 1]);
            }
            if (!cards.isEmpty()) {
                const QRectF lowest = content->mapRectFromScene(sceneBox(cards.last()));
                EXPECT_LE(lowest.bottom(), flick->property("contentHeight").toDouble() + 0.5)
                    << step << ": the board does not scroll to " << nameOf(cards.last());
            }
        });
    }

    // The back office's sample tickets on the sample branch's fine-dining board.
    static const samples::SampleBoard& sample() {
        static const samples::SampleBoard board = samples::sampleBoard(true);
        return board;
    }

    test::LogCapture m_log;
    stand::DashboardStand m_stand{sample().now, quietSettings()};
    test::QmlStage m_stage;
    // Whether a chip's title wrapped, and whether a mark went under its chip, in the checks so far.
    bool m_chipWrapSeen = false;
    bool m_markBelowSeen = false;
};

// The sample board with the long-text tickets: each change that redraws the cards leaves
// every card whole, at the text size chosen.
TEST_F(BoardCardsWholeUi, EveryChangeLeavesEachCardWholeAtTheChosenTextSize) {
    QList<OrderEntity> board = samples::longTextTickets(sample().now);
    board.append(sample().tickets());
    showBoard(Mode::currentOrders, board);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("card:order-9101")) != nullptr; }, 10'000));
    expectCardsWhole(1.0, "shown");

    QQuickItem* eye = firstShownWithPrefix(QStringLiteral("eye:"));
    ASSERT_NE(eye, nullptr) << "the sample board has a card with a finished course";
    const QString eyeName = eye->objectName();
    struct Step {
        const char* name;
        double textScale;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"eye toggle", 1.0, [&] { click(eyeName); }},
        {"show completed", 1.0, [&] { click(QStringLiteral("showCompletedButton")); }},
        {"text scale 1.5", 1.5, [&] { m_stand.textScale.change(1.5); }},
        {"summary panel wider", 1.5, [&] { m_stand.summaryLayout.changeWidth(true, 400); }},
        {"service names on", 1.5, [&] { m_stand.kdsSettings.setShowService(true); }},
        {"wide screen", 1.5, [&] { m_stage.view()->resize(1920, 1080); }},
        {"text scale 1.0", 1.0, [&] { m_stand.textScale.change(1.0); }},
        {"narrow screen", 1.0, [&] { m_stage.view()->resize(1280, 800); }},
        {"text scale 0.8", 0.8, [&] { m_stand.textScale.change(0.8); }},
    };
    for (const Step& step : steps) {
        step.change();
        expectCardsWhole(step.textScale, step.name);
    }
}

// A long modifier wraps over the lines it needs on each board; a guest name that wraps and a
// ticket at 40 tables leave the history card whole.
TEST_F(BoardCardsWholeUi, LongTextsWrapOnEachBoard) {
    for (const Mode mode : {Mode::currentOrders, Mode::hold, Mode::recentOrders}) {
        const std::string board = boardName(mode);
        showBoard(mode, samples::longTextTickets(sample().now));
        ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("card:order-9101")) != nullptr; }, 10'000))
            << board;
        expectCardsWhole(1.0, board);

        QQuickItem* modifier = nullptr;
        visit(item(QStringLiteral("card:order-9101")), [&](QQuickItem* at) {
            if (modifier == nullptr && at->objectName() == QStringLiteral("rowChoice")) {
                modifier = at;
            }
        });
        ASSERT_NE(modifier, nullptr) << board;
        EXPECT_TRUE(modifier->property("text").toString().contains(samples::longModifier())) << board;
        EXPECT_GT(modifier->property("lineCount").toInt(), 1) << board << ": the modifier does not wrap";
        EXPECT_FALSE(modifier->property("truncated").toBool()) << board;

        if (mode == Mode::recentOrders) {
            // The history card wraps its identifier instead of cutting it.
            for (const char* name : {"cardIdentifier:order-9102", "cardIdentifier:order-9103"}) {
                QQuickItem* identifier = item(QString::fromLatin1(name));
                ASSERT_NE(identifier, nullptr) << name;
                EXPECT_GT(identifier->property("lineCount").toInt(), 1) << name;
                EXPECT_FALSE(identifier->property("truncated").toBool()) << name;
            }
        }
    }
}

// The first row of each board's header: the service chip and the mark at its end (the clock,
// the finish time) both whole at every text size, on narrow columns and on a wide screen; a
// chip that cannot stand on one line beside its mark wraps its title, and one whose word
// cannot stand beside it puts the mark under it.
TEST_F(BoardCardsWholeUi, ChipRowKeepsTitleAndMarkWhole) {
    m_stand.kdsSettings.setShowService(true);
    m_stand.summaryLayout.changeWidth(true, 400);
    // The sample board's first page has the overdue clock and chips with an eta; the long-text
    // tickets are take-aways with a running clock.
    const QList<OrderEntity> boards[] = {sample().tickets(), samples::longTextTickets(sample().now)};
    for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
        m_stage.view()->resize(size);
        for (const Mode mode : {Mode::currentOrders, Mode::hold, Mode::recentOrders}) {
            for (const QList<OrderEntity>& tickets : boards) {
                showBoard(mode, tickets);
                for (const double textScale : {0.8, 1.0, 1.5}) {
                    m_stand.textScale.change(textScale);
                    const std::string step = boardName(mode) + " at " + std::to_string(textScale) + ", "
                                             + std::to_string(size.width()) + " wide, "
                                             + std::to_string(tickets.first()->id.value_or(0));
                    ASSERT_TRUE(
                        QTest::qWaitFor([&] { return firstShownWithPrefix(QStringLiteral("cardChip:")); }, 10'000))
                        << step;
                    expectCardsWhole(textScale, step);
                }
            }
        }
    }
    EXPECT_TRUE(m_chipWrapSeen) << "no chip title had to wrap: the steps do not narrow the header enough";
    EXPECT_TRUE(m_markBelowSeen) << "no mark had to go under its chip: the steps do not narrow the header enough";
}

// Input that pushes the layout draws whole on every board, at a small and the largest text
// size: a 500-character modifier, a note of 40 lines, a guest name of 200 characters, 160
// tables, names in right-to-left and combining scripts; the column grows and the board scrolls.
TEST_F(BoardCardsWholeUi, OutsizedInputDrawsWholeAndTheBoardScrolls) {
    for (const double textScale : {0.8, 1.5}) {
        m_stand.textScale.change(textScale);
        for (const Mode mode : {Mode::currentOrders, Mode::hold, Mode::recentOrders}) {
            const std::string step = boardName(mode) + " at " + std::to_string(textScale);
            showBoard(mode, samples::outsizedTickets(sample().now));
            ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("card:order-9201")) != nullptr; }, 10'000))
                << step;
            expectCardsWhole(textScale, step);
            QQuickItem* flick = item(QStringLiteral("boardFlickable"));
            ASSERT_NE(flick, nullptr);
            EXPECT_GT(flick->property("contentHeight").toDouble(), flick->height())
                << step << ": a column taller than the board must scroll";
        }
    }
}

}  // namespace
}  // namespace kds
