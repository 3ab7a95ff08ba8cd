#include "ticket_samples.h"

#include "ticket_store.h"

#include <QDateTime>

#include <algorithm>
#include <iterator>

namespace kds::backoffice {

namespace {

constexpr qint64 kMinute = 60'000;

// The branch's reference data numbers its records per branch (branch 12's printer group 1
// is 12001); the sample lines point at them the same way.
enum PrinterGroup : qint64 { hotKitchen = 1, coldLarder = 2, pastry = 3, bar = 4 };
enum KdsCategory : qint64 {
    grill = 11,
    fryer = 12,
    steaks = 111,
    seafood = 112,
    salads = 21,
    rawBar = 22,
    pastryKds = 3,
    barKds = 4
};
enum MenuCategory : qint64 {
    starters = 1,
    rawBarMenu = 2,
    fromTheGrill = 3,
    mains = 4,
    sides = 5,
    desserts = 6,
    drinks = 7
};

struct Dish {
    const char* name;  // as the till sends it, HTML references included
    PrinterGroup printer;
    KdsCategory kds;
    MenuCategory category;
    int cookMinutes;
};

constexpr Dish kScotchFillet{"Scotch Fillet 300g", hotKitchen, steaks, fromTheGrill, 18};
constexpr Dish kBarramundi{"Pan-fried Barramundi", hotKitchen, seafood, mains, 14};
constexpr Dish kFishAndChips{"Beer-battered Fish &amp; Chips", hotKitchen, fryer, mains, 12};
constexpr Dish kCalamari{"Salt &amp; Pepper Calamari", hotKitchen, fryer, starters, 8};
constexpr Dish kOysters{"Sydney Rock Oysters (&frac12; doz)", coldLarder, rawBar, rawBarMenu, 4};
constexpr Dish kCaesar{"Caesar Salad", coldLarder, salads, starters, 6};
constexpr Dish kKingfish{"Kingfish Crudo", coldLarder, rawBar, rawBarMenu, 6};
constexpr Dish kLamb{"Lamb Rump", hotKitchen, grill, mains, 16};
constexpr Dish kPavlova{"Pavlova", pastry, pastryKds, desserts, 5};
constexpr Dish kStickyDate{"Sticky Date Pudding", pastry, pastryKds, desserts, 7};
constexpr Dish kCremeBrulee{"Cr&egrave;me Br&ucirc;l&eacute;e", pastry, pastryKds, desserts, 4};
constexpr Dish kFries{"Shoestring Fries", hotKitchen, fryer, sides, 5};
constexpr Dish kKidsBurger{"Kids Burger", hotKitchen, grill, mains, 9};
constexpr Dish kSnapper{"Whole Snapper (market price)", hotKitchen, seafood, mains, 20};
constexpr Dish kEspressoMartini{"Espresso Martini", bar, barKds, drinks, 3};
constexpr Dish kTasting{"Chef&#039;s Tasting Menu", hotKitchen, grill, mains, 0};

class Samples {
public:
    explicit Samples(TicketStore& store) : m_store(store), m_branch(store.branch().id), m_now(store.now()) {}

    [[nodiscard]] qint64 ago(int minutes) const { return m_now - minutes * kMinute; }
    [[nodiscard]] QString clockIn(int minutes) const {
        return QDateTime::fromMSecsSinceEpoch(m_now + minutes * kMinute).toString(QStringLiteral("HH:mm"));
    }

    [[nodiscard]] StoredItem line(const Dish& dish, int qty, int course = 0) const {
        StoredItem item;
        item.menuName = QString::fromUtf8(dish.name);
        item.qty = qty;
        item.course = course;
        item.printerGroupId = scoped(dish.printer);
        item.kdsCategoryIds = {scoped(dish.kds)};
        // A grilled or fried line also shows on the hot section's overview.
        if (dish.kds == steaks || dish.kds == seafood || dish.kds == grill || dish.kds == fryer) {
            item.kdsCategoryIds.append(scoped(1));
        }
        item.menuCategoryId = scoped(dish.category);
        if (dish.cookMinutes > 0) {
            item.estimatedCookTime = dish.cookMinutes;
        }
        return item;
    }

    [[nodiscard]] static StoredChoice choice(const char* group, const char* name, double price, int qty = 1,
                                             std::optional<int> defaultQty = std::nullopt) {
        // The menu's own ids for its choice groups and choices, steady from run to run.
        const auto key = [](const char* text, qint64 range) {
            qint64 sum = 0;
            for (const char* c = text; *c != '\0'; ++c) {
                sum = (sum * 31 + static_cast<unsigned char>(*c)) % 1'000'003;
            }
            return sum % range;
        };
        StoredChoice made;
        made.choiceGroupId = 700 + key(group, 200);
        made.choiceId = made.choiceGroupId * 100 + key(name, 100);
        made.groupName = QString::fromUtf8(group);
        made.name = QString::fromUtf8(name);
        made.price = price;
        made.qty = qty;
        made.defaultQty = defaultQty;
        return made;
    }

    [[nodiscard]] std::optional<qint64> table(const char* name) const {
        return m_store.tableIdByName(QString::fromLatin1(name));
    }

    [[nodiscard]] qint64 scoped(qint64 local) const { return m_branch * 1000 + local; }

    static void stage(StoredItem& item, std::optional<qint64> cooking, std::optional<qint64> ready = std::nullopt,
                      std::optional<qint64> done = std::nullopt) {
        item.stamps.cooking = cooking;
        item.stamps.ready = ready;
        item.stamps.done = done;
    }

    static void stageAll(StoredTicket& ticket, std::optional<qint64> cooking, std::optional<qint64> ready,
                         std::optional<qint64> done) {
        ticket.stamps.cooking = cooking;
        ticket.stamps.preparing = cooking;
        ticket.stamps.ready = ready;
        ticket.stamps.done = done;
        for (StoredItem& item : ticket.items) {
            if (!item.isVoid) {
                stage(item, cooking, ready, done);
            }
        }
    }

    [[nodiscard]] static StoredUser waiter() {
        return StoredUser{501, 12, QStringLiteral("liam.w"), QStringLiteral("Liam O&#039;Brien"),
                          QStringLiteral("waiter")};
    }
    [[nodiscard]] static StoredUser headWaiter() {
        return StoredUser{502, 12, QStringLiteral("sofia.r"), QStringLiteral("  Sofia  "),
                          QStringLiteral("supervisor")};
    }
    [[nodiscard]] static StoredUser till() {
        return StoredUser{509, 3, QStringLiteral("till.front"), QStringLiteral("Front Till"), QStringLiteral("device")};
    }

    TicketStore& m_store;
    qint64 m_branch;
    qint64 m_now;
};

}  // namespace

void addSampleTickets(TicketStore& store) {
    Samples s(store);

    // Settled earlier in the evening: they make the history.
    {
        StoredTicket ticket;
        ticket.service = QStringLiteral("DINE IN");
        ticket.tableId = s.table("T6");
        ticket.posStatus = QStringLiteral("PAID");
        ticket.created = s.ago(95);
        ticket.user = Samples::waiter();
        ticket.items = {s.line(kOysters, 2, 1), s.line(kBarramundi, 2, 2)};
        Samples::stageAll(ticket, s.ago(88), s.ago(60), s.ago(41));
        ticket.updated = s.ago(41);
        store.add(std::move(ticket));
    }
    {
        StoredTicket ticket;
        ticket.service = QStringLiteral("TAKE AWAY");
        ticket.guest = QStringLiteral("Priya");
        ticket.posStatus = QStringLiteral("PAID");
        ticket.created = s.ago(70);
        ticket.user = Samples::till();
        ticket.items = {s.line(kFishAndChips, 1), s.line(kFries, 1)};
        Samples::stageAll(ticket, s.ago(66), s.ago(52), s.ago(35));
        ticket.pickUpPreparingAt = s.ago(66);
        ticket.pickUpReadyAt = s.ago(52);
        ticket.pickUpClosedAt = s.ago(34);
        ticket.updated = s.ago(34);
        store.add(std::move(ticket));
    }
    {
        // Cancelled by the customer; the kitchen has acknowledged it.
        StoredTicket ticket;
        ticket.service = QStringLiteral("ONLINE ORDER - DELIVERY");
        ticket.customer = StoredCustomer{9104, QStringLiteral("Mr"), QStringLiteral("Tom"), QStringLiteral("Baxter"),
                                         QStringLiteral("0412 555 019")};
        ticket.isVoid = true;
        ticket.created = s.ago(62);
        ticket.items = {s.line(kKidsBurger, 2), s.line(kFries, 2)};
        ticket.stamps.voidNoticed = s.ago(50);
        for (StoredItem& item : ticket.items) {
            item.stamps.voidNoticed = s.ago(50);
        }
        ticket.updated = s.ago(50);
        store.add(std::move(ticket));
    }

    // On hold: desserts waiting for the table to finish its mains.
    {
        StoredTicket ticket;
        ticket.service = QStringLiteral("DINE IN");
        ticket.tableId = s.table("P2");
        ticket.created = s.ago(30);
        ticket.note = QStringLiteral("Hold until the table calls &lt;VIP&gt;");
        ticket.user = Samples::waiter();
        ticket.items = {s.line(kStickyDate, 2, 3), s.line(kPavlova, 1, 3)};
        ticket.stamps.hold = s.ago(15);
        for (StoredItem& item : ticket.items) {
            item.stamps.hold = s.ago(15);
        }
        ticket.updated = s.ago(15);
        store.add(std::move(ticket));
    }

    // The set menu: entrées out, mains on the pass next, desserts to come.
    {
        StoredTicket ticket;
        ticket.service = QStringLiteral("DINE IN");
        ticket.tableId = s.table("T5");
        ticket.created = s.ago(25);
        ticket.user = Samples::headWaiter();
        StoredItem tasting = s.line(kTasting, 2);
        tasting.menuPackage = 2;
        tasting.information = QStringLiteral("Matched wines &ndash; 2 guests");
        StoredItem kingfish = s.line(kKingfish, 2, 1);
        Samples::stage(kingfish, s.ago(20), s.ago(12), s.ago(9));
        StoredItem lamb = s.line(kLamb, 2, 2);
        Samples::stage(lamb, s.ago(6));
        lamb.choices = {Samples::choice("Cooking Temp", "Medium rare", 0.0)};
        StoredItem pavlova = s.line(kPavlova, 2, 3);
        tasting.courses = {StoredCourse{QStringLiteral("Entr&eacute;e"), 1, {kingfish}},
                           StoredCourse{QStringLiteral("Main"), 2, {lamb}},
                           StoredCourse{QStringLiteral("Dessert"), 3, {pavlova}}};
        tasting.stamps.cooking = s.ago(20);
        ticket.items = {tasting, s.line(kEspressoMartini, 2)};
        ticket.items.back().stamps = StageStamps{{}, s.ago(24), s.ago(22), s.ago(21), {}, {}};
        ticket.stamps.cooking = s.ago(20);
        ticket.stamps.preparing = s.ago(20);
        ticket.updated = s.ago(6);
        store.add(std::move(ticket));
    }

    // A birthday at T3, on the grill now.
    {
        StoredTicket ticket;
        ticket.service = QStringLiteral("DINE IN");
        ticket.tableId = s.table("T3");
        ticket.created = s.ago(14);
        ticket.note = QStringLiteral("Birthday &amp; anniversary &#8211; candle on the dessert, please");
        ticket.user = Samples::waiter();
        ticket.deviceLabel = QStringLiteral("Floor iPad 2");
        StoredItem caesar = s.line(kCaesar, 1, 1);
        caesar.note = QStringLiteral("No anchovies &amp; dressing on the side");
        StoredItem fillet = s.line(kScotchFillet, 2, 2);
        fillet.choices = {Samples::choice("Cooking Temp", "Medium rare", 0.0),
                          Samples::choice("Sauce", "Peppercorn", 3.5), Samples::choice("Side", "Chips", 0.0, 1, 1),
                          Samples::choice("Side", "Garden Salad", 0.0, 0, 1),
                          Samples::choice("Extras", "Garlic Butter", 2.0, 3, 1)};
        StoredItem brulee = s.line(kCremeBrulee, 2, 3);
        ticket.items = {caesar, fillet, brulee};
        ticket.items[0].stamps.cooking = s.ago(10);
        ticket.items[0].stamps.ready = s.ago(6);
        ticket.items[1].stamps.preparing = s.ago(11);
        ticket.items[1].stamps.cooking = s.ago(9);
        ticket.stamps.cooking = s.ago(10);
        ticket.stamps.preparing = s.ago(11);
        ticket.updated = s.ago(6);
        store.add(std::move(ticket));
    }

    // Take-away: the calamari was taken off the order after it was sent.
    {
        StoredTicket ticket;
        ticket.service = QStringLiteral("TAKE AWAY");
        ticket.guest = QStringLiteral("Mia");
        ticket.created = s.ago(11);
        ticket.eta = s.clockIn(10);
        ticket.user = Samples::till();
        StoredItem calamari = s.line(kCalamari, 1);
        calamari.isVoid = true;
        StoredItem fries = s.line(kFries, 1);
        fries.choices = {Samples::choice("Sauce", "Aioli", 1.5), Samples::choice("Salt", "Chicken Salt", 0.0)};
        ticket.items = {s.line(kFishAndChips, 2), calamari, fries};
        store.add(std::move(ticket));
    }

    // Online delivery: the driver comes at a set time.
    {
        StoredTicket ticket;
        ticket.service = QStringLiteral("ONLINE ORDER - DELIVERY");
        ticket.customer = StoredCustomer{9131, QStringLiteral("Ms"), QStringLiteral("Jordan Ellis"),
                                         QStringLiteral("Lee"), QStringLiteral("0433 555 207")};
        ticket.created = s.ago(8);
        ticket.eta = s.clockIn(35);
        ticket.pickupAt = s.ago(-20);
        ticket.note = QStringLiteral("Gate code 4512 &ndash; leave at the door");
        ticket.items = {s.line(kBarramundi, 1), s.line(kKidsBurger, 1), s.line(kStickyDate, 1)};
        ticket.items[1].note = QStringLiteral("Plain, no cheese");
        store.add(std::move(ticket));
    }

    // One table of four, ordered in two goes, joined as a bistro group.
    {
        StoredBistroGroup group;
        group.code = QStringLiteral("B12");
        group.person = 4;
        group.created = s.ago(6);
        const qint64 groupId = store.addBistroGroup(group);

        StoredTicket first;
        first.service = QStringLiteral("DINE IN");
        first.tableId = s.table("T1");
        first.bistroGroupId = groupId;
        first.customer = StoredCustomer{9088, QStringLiteral("Ms"), QStringLiteral("Ava"), QStringLiteral("Nguyen"),
                                        QStringLiteral("0401 555 388")};
        first.created = s.ago(6);
        first.user = Samples::headWaiter();
        StoredItem snapper = s.line(kSnapper, 1);
        snapper.weightable = true;
        snapper.perWeight = 1.0;
        snapper.weightUnit = QStringLiteral("kg");
        snapper.weight = 0.85;
        first.items = {s.line(kOysters, 1), snapper};
        store.add(std::move(first));

        StoredTicket second;
        second.service = QStringLiteral("DINE IN");
        second.tableId = s.table("T1");
        second.bistroGroupId = groupId;
        second.created = s.ago(5);
        second.user = Samples::headWaiter();
        StoredItem lamb = s.line(kLamb, 1);
        lamb.choices = {Samples::choice("Cooking Temp", "Medium", 0.0)};
        lamb.note = QStringLiteral("Sauce on the side");
        second.items = {lamb, s.line(kFries, 1)};
        store.add(std::move(second));
    }

    // Ordered at the kiosk; the guests took table stick 2 out to the terrace.
    {
        StoredTicket ticket;
        ticket.service = QStringLiteral("KIOSK - DINE IN");
        ticket.stick = StoredStick{s.table("TABLE STICK 2").value_or(0), QStringLiteral("TABLE STICK 2"),
                                   store.areaIdByName(QStringLiteral("Terrace"))};
        ticket.created = s.ago(4);
        ticket.deviceLabel = QStringLiteral("Kiosk 1");
        ticket.items = {s.line(kKidsBurger, 1), s.line(kFries, 1)};
        store.add(std::move(ticket));
    }

    // A party of ten at two joined tables, just sent.
    {
        StoredTicket ticket;
        ticket.service = QStringLiteral("DINE IN");
        ticket.tableId = s.table("T7");
        for (const char* name : {"T7", "T8"}) {
            if (const auto id = s.table(name)) {
                ticket.ticketTableIds.append(*id);
            }
        }
        ticket.created = s.ago(2);
        ticket.user = Samples::waiter();
        ticket.userAlias = Samples::headWaiter();
        ticket.items = {s.line(kCalamari, 3, 1), s.line(kOysters, 2, 1), s.line(kScotchFillet, 4, 2),
                        s.line(kBarramundi, 3, 2), s.line(kFries, 3, 2)};
        store.add(std::move(ticket));
    }
}

namespace {

// The order the till sends as its serial-th of the evening.
StoredTicket arrivingTicket(const Samples& s, const TicketStore& store, int serial) {
    static constexpr const char* kGuests[] = {"Noah", "Charlotte", "Oliver", "Isla", "Jack", "Amelia", "Leo", "Zoe"};
    static constexpr const Dish* kMenu[] = {&kFishAndChips, &kCalamari,   &kScotchFillet, &kCaesar, &kBarramundi,
                                            &kLamb,         &kKidsBurger, &kPavlova,      &kFries,  &kEspressoMartini};
    constexpr int kGuestCount = static_cast<int>(std::size(kGuests));
    constexpr int kMenuCount = static_cast<int>(std::size(kMenu));
    const int n = serial < 0 ? -serial : serial;

    // A party walks in while a table is free; otherwise someone orders to take away.
    const QList<qint64> freeTables = store.freeTableIds();
    const int kind = n % 4 == 0 && freeTables.isEmpty() ? 1 : n % 4;

    StoredTicket ticket;
    switch (kind) {
    case 0:
        ticket.service = QStringLiteral("DINE IN");
        ticket.tableId = freeTables[(n / 4) % freeTables.size()];
        ticket.user = Samples::waiter();
        break;
    case 1:
        ticket.service = QStringLiteral("TAKE AWAY");
        ticket.guest = QString::fromLatin1(kGuests[n % kGuestCount]);
        ticket.eta = s.clockIn(15 + n % 3 * 5);
        ticket.user = Samples::till();
        break;
    case 2:
        ticket.service = QStringLiteral("ONLINE ORDER - TAKE AWAY");
        ticket.customer =
            StoredCustomer{9200 + n, QStringLiteral("null"), QString::fromLatin1(kGuests[(n + 3) % kGuestCount]),
                           QStringLiteral("Smith"), QStringLiteral("0400 555 100")};
        ticket.eta = s.clockIn(25);
        break;
    default:
        ticket.service = QStringLiteral("DELIVERY");
        ticket.customer =
            StoredCustomer{9300 + n, QStringLiteral("Mr"), QString::fromLatin1(kGuests[(n + 5) % kGuestCount]),
                           QStringLiteral("Rossi"), QStringLiteral("0400 555 300")};
        ticket.eta = s.clockIn(40);
        ticket.note = QStringLiteral("Ring twice &amp; mind the dog");
        break;
    }
    const int lines = 1 + n % 3;
    for (int i = 0; i < lines; ++i) {
        StoredItem item = s.line(*kMenu[(n * 3 + i) % kMenuCount], 1 + (n + i) % 2);
        if (kMenu[(n * 3 + i) % kMenuCount] == &kScotchFillet) {
            item.choices = {Samples::choice("Cooking Temp", n % 2 ? "Medium" : "Medium rare", 0.0)};
        }
        ticket.items.push_back(std::move(item));
    }
    return ticket;
}

}  // namespace

std::optional<qint64> addArrivingTicket(TicketStore& store, int serial) {
    if (store.shelf(TicketStore::Shelf::current).size() >= kMaxOpenTickets) {
        return std::nullopt;
    }
    return addOrderFromTill(store, serial);
}

qint64 addOrderFromTill(TicketStore& store, int serial) {
    const Samples s(store);
    StoredTicket ticket = arrivingTicket(s, store, serial);
    // Stamped as a till stamps the order it sends to the kitchen: a display keeps a settled
    // ticket in its history by this time, and one without it never shows there.
    ticket.stamps.preparing = store.now();
    return store.add(std::move(ticket));
}

void addBusyBoard(TicketStore& store, int current, int history) {
    const Samples s(store);
    store.setHistoryLimit(std::max(store.historyLimit(), history));
    // Settled over the last ninety minutes, oldest first, so that even the oldest was
    // ordered and started within the two hours the board keeps.
    for (int n = 0; n < history; ++n) {
        StoredTicket ticket = arrivingTicket(s, store, n);
        const int settled = 1 + (history - n) * 89 / std::max(history, 1);
        ticket.posStatus = QStringLiteral("PAID");
        ticket.created = s.ago(settled + 25);
        Samples::stageAll(ticket, s.ago(settled + 20), s.ago(settled + 5), s.ago(settled));
        ticket.updated = s.ago(settled);
        store.add(std::move(ticket));
    }
    // Open and cooking, started over the last hour; the tables fill up first.
    for (int n = 0; n < current; ++n) {
        StoredTicket ticket = arrivingTicket(s, store, history + n);
        const int started = 1 + (current - n) * 60 / std::max(current, 1);
        ticket.created = s.ago(started + 2);
        Samples::stageAll(ticket, s.ago(started), std::nullopt, std::nullopt);
        ticket.updated = s.ago(started);
        store.add(std::move(ticket));
    }
}

}  // namespace kds::backoffice
