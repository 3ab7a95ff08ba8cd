/*
 * Computes the dialog's switches from the settings cubit and the session state, and hands toggles
 * back to the cubit. Nothing is cached here: each read asks the sources again, and the single
 * signal settingsChanged tells QML when to do so. A toggle therefore returns to the view through
 * the cubit's stateChanged, not from setRow itself.
 */
#include "core/widgets/settings_dialog_presenter.h"

#include "core/state/detached.h"
#include "shared/presentation/bloc/kds_settings_cubit.h"
#include "shared/utils/data_util.h"

#include <QVariantMap>

namespace kds {

SettingsDialogPresenter::SettingsDialogPresenter(KdsSettingsCubit& settings, StateHolder<UserInformationState>& session,
                                                 QObject* parent)
    : QObject(parent), m_settings(settings), m_session(session) {
    connect(&m_settings, &KdsSettingsCubit::stateChanged, this, &SettingsDialogPresenter::settingsChanged);
    // The switches depend on the session as well as on the cubit, so a new session state has to
    // raise the same signal.
    m_sessionStates = m_session.listen([this](const UserInformationState&) { Q_EMIT settingsChanged(); });
}

bool SettingsDialogPresenter::useDefaultEnabled() const {
    return m_settings.hasOverrides();
}

bool SettingsDialogPresenter::showService() const {
    return DataUtil::showServiceName(m_session.state(), m_settings.state());
}

bool SettingsDialogPresenter::showDetailButton() const {
    return DataUtil::showTicketDetailButton(m_session.state(), m_settings.state());
}

QVariantList SettingsDialogPresenter::rows() const {
    // A map's position is the index that setRow expects, so reordering the rows means changing
    // setRow too.
    return {
        QVariantMap{{QStringLiteral("title"), QStringLiteral("Show details")},
                    {QStringLiteral("description"),
                     QStringLiteral("Shows the service name and the pick up time time on each ticket header")},
                    {QStringLiteral("on"), showService()}},
        QVariantMap{{QStringLiteral("title"), QStringLiteral("Show ticket detail button")},
                    {QStringLiteral("description"),
                     QStringLiteral("Adds a DETAIL button to the footer when one ticket is selected")},
                    {QStringLiteral("on"), showDetailButton()}},
    };
}

void SettingsDialogPresenter::setRow(int index, bool on) {
    if (index == 0) {
        m_settings.setShowService(on);
    } else if (index == 1) {
        m_settings.setShowDetailButton(on);
    }
}

void SettingsDialogPresenter::useDefault() {
    // QML can call this whatever state the button is in, so the condition is checked again before
    // any clearing starts.
    if (useDefaultEnabled()) {
        runDetached(m_settings.clearOverrides(), QStringLiteral("Settings: use default"));
    }
}

}  // namespace kds
