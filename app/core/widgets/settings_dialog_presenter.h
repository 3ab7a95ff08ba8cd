#pragma once

// SettingsDialog's presenter: this device's overrides of two display flags of the branch's
// kitchen configuration. Each switch shows the override when one is set, otherwise the
// configuration's flag, otherwise off; toggling stores an override at once (there is no
// cancel). "Use default" is enabled only while an override is stored and then removes both.
//
// QML reads title, useDefaultLabel, useDefaultEnabled, rows (maps: "title", "description",
// "on") and doneLabel, and calls setRow(index, on) and useDefault().

#include "core/state/state_holder.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QObject>
#include <QVariantList>

namespace kds {

class KdsSettingsCubit;

class SettingsDialogPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString useDefaultLabel READ useDefaultLabel CONSTANT)
    Q_PROPERTY(QString doneLabel READ doneLabel CONSTANT)
    Q_PROPERTY(bool useDefaultEnabled READ useDefaultEnabled NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY settingsChanged)
    Q_PROPERTY(bool showService READ showService NOTIFY settingsChanged)
    Q_PROPERTY(bool showDetailButton READ showDetailButton NOTIFY settingsChanged)

public:
    SettingsDialogPresenter(KdsSettingsCubit& settings, StateHolder<UserInformationState>& session,
                            QObject* parent = nullptr);

    [[nodiscard]] static QString title() { return QStringLiteral("Settings"); }
    [[nodiscard]] static QString useDefaultLabel() { return QStringLiteral("Use default"); }
    [[nodiscard]] static QString doneLabel() { return QStringLiteral("Done"); }
    [[nodiscard]] bool useDefaultEnabled() const;
    [[nodiscard]] bool showService() const;
    [[nodiscard]] bool showDetailButton() const;
    [[nodiscard]] QVariantList rows() const;

    // Row 0 "Show details", row 1 "Show ticket detail button".
    Q_INVOKABLE void setRow(int index, bool on);
    // Nothing while "Use default" is disabled.
    Q_INVOKABLE void useDefault();

Q_SIGNALS:
    void settingsChanged();

private:
    KdsSettingsCubit& m_settings;
    StateHolder<UserInformationState>& m_session;
    Subscription m_sessionStates;
};

}  // namespace kds
