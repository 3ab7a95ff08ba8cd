#pragma once

// The presenters of the change-table dialog (ChangeTableDialogContent.qml) and the
// table-stick dialog (ChangeTableStickDialogContent.qml), made by the board's modal
// contents from what ModalUtils gives them. They decide through table_dialog_rules.h,
// hand Apply to the opener's submit callback and ask their view to close
// (closeRequested) only when it answered true or nothing changed.
//
// Change table, QML reads:
//   areas          {name, selected} per floor area, in order
//   tables         {name, selected} per visible table
//   tableArea      TableArea: Loading, Failed, Tiles or Empty
//   emptyText      what Empty says
//   showingSaved   the offline notice is shown (offlineNotice)
//   submitting     Apply reads "Updating..." with a spinner and ignores taps
//   applyLabel
// and calls selectArea(i), toggleTable(i), setQuery(text), retry(), apply().
//
// Table stick, QML reads:
//   areas, submitting, removing, applyLabel, removeLabel
//   removeShown    Remove Stick is offered (a lone ticket on a stick)
//   textMode       the name field instead of the keypad
//   codeSlots      the three keypad slots ("1", "2", "_")
//   name           the name typed so far
// and calls selectArea(i), digit(d), backspace(), clearCode(), toggleMode(),
// setName(text) (it answers the filtered text), apply(), remove().

#include "core/errors/failures.h"
#include "core/widgets/modal_utils.h"
#include "features/orders/presentation/widgets/table_dialog_rules.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <expected>
#include <functional>

namespace kds {

using AvailableTablesFetch = std::function<QCoro::Task<std::expected<QList<TableEntity>, Failure>>()>;

struct TableDialogServices {
    std::function<bool()> isOffline{};
    AvailableTablesFetch fetchAvailableTables{};
    // The red snack bar above the dialog.
    std::function<void(const QString&)> showRefusal{};
};

class ChangeTableDialogPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList areas READ areas NOTIFY changed)
    Q_PROPERTY(QVariantList tables READ tables NOTIFY changed)
    Q_PROPERTY(TableArea tableArea READ tableArea NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool showingSaved READ showingSaved NOTIFY changed)
    Q_PROPERTY(QString offlineNotice READ offlineNotice CONSTANT)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(QString applyLabel READ applyLabel NOTIFY changed)

public:
    // What the table area shows: the spinner, the failure with "Retry", the tiles or the
    // grey line of emptyText.
    enum class TableArea { Loading, Failed, Tiles, Empty };
    Q_ENUM(TableArea)

    // Loads the tables at once.
    ChangeTableDialogPresenter(ChangeTableDialogInput input, TableDialogServices services, QObject* parent = nullptr);

    [[nodiscard]] QVariantList areas() const;
    [[nodiscard]] QVariantList tables() const;
    [[nodiscard]] TableArea tableArea() const;
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] bool showingSaved() const { return m_showingSaved; }
    [[nodiscard]] static QString offlineNotice() {
        return QStringLiteral(
            "Offline \u2014 showing every table. Tables already in use can't be checked until the connection is back.");
    }
    [[nodiscard]] bool submitting() const { return m_submitting; }
    [[nodiscard]] QString applyLabel() const {
        return m_submitting ? QStringLiteral("Updating...") : QStringLiteral("Apply");
    }
    [[nodiscard]] std::optional<qint64> selectedTable() const { return m_selectedTable; }

    Q_INVOKABLE void selectArea(int index);
    Q_INVOKABLE void toggleTable(int index);
    Q_INVOKABLE void setQuery(const QString& text);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void apply();

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    void load();
    void showSavedTables();
    [[nodiscard]] QList<TableEntity> visible() const;
    static QCoro::Task<void> fetch(QPointer<ChangeTableDialogPresenter> self, AvailableTablesFetch fetch);

    ChangeTableDialogInput m_input;
    TableDialogServices m_services;
    std::optional<QString> m_selectedArea;
    std::optional<qint64> m_selectedTable;
    QString m_query;
    QList<TableEntity> m_tables;
    bool m_loading = true;
    bool m_loadFailed = false;
    bool m_showingSaved = false;
    bool m_submitting = false;
};

class ChangeTableStickDialogPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList areas READ areas NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(bool removing READ removing NOTIFY changed)
    Q_PROPERTY(QString applyLabel READ applyLabel NOTIFY changed)
    Q_PROPERTY(QString removeLabel READ removeLabel NOTIFY changed)
    Q_PROPERTY(bool removeShown READ removeShown CONSTANT)
    Q_PROPERTY(bool textMode READ textMode NOTIFY changed)
    Q_PROPERTY(QStringList codeSlots READ codeSlots NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)

public:
    ChangeTableStickDialogPresenter(ChangeTableStickDialogInput input, TableDialogServices services,
                                    QObject* parent = nullptr);

    [[nodiscard]] QVariantList areas() const;
    [[nodiscard]] bool submitting() const { return m_submitting; }
    [[nodiscard]] bool removing() const { return m_removing; }
    [[nodiscard]] QString applyLabel() const {
        return m_submitting ? QStringLiteral("Updating...") : QStringLiteral("Apply");
    }
    [[nodiscard]] QString removeLabel() const {
        return m_removing ? QStringLiteral("Removing...") : QStringLiteral("Remove Stick");
    }
    [[nodiscard]] bool removeShown() const { return offersStickRemoval(m_input.order); }
    [[nodiscard]] bool textMode() const { return m_textMode; }
    [[nodiscard]] QStringList codeSlots() const { return stickSlots(m_code); }
    [[nodiscard]] QString name() const { return m_name; }
    [[nodiscard]] QString code() const { return m_code; }

    Q_INVOKABLE void selectArea(int index);
    Q_INVOKABLE void digit(int value);
    Q_INVOKABLE void backspace();
    Q_INVOKABLE void clearCode();
    Q_INVOKABLE void toggleMode();
    Q_INVOKABLE QString setName(const QString& text);
    Q_INVOKABLE void apply();
    Q_INVOKABLE void remove();

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    void run(const StickApplyDecision& decision, bool removal);

    ChangeTableStickDialogInput m_input;
    TableDialogServices m_services;
    std::optional<QString> m_selectedArea;
    QString m_code;
    QString m_name;
    bool m_textMode = false;
    bool m_submitting = false;
    bool m_removing = false;
};

// The areas as {name, selected} for the tabs.
[[nodiscard]] QVariantList areaTabs(const QList<AreaEntity>& areas, const std::optional<QString>& selected);

}  // namespace kds
