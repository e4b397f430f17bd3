// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RootPorts.h"
#include "shell/router/AppRouter.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pm::root {

/// The four facts the start-up hands the root view.
struct ClientAppFacts {
    bool isFirstLaunch = true;
    bool loggedIn = false;
    bool hasSavedUser = false;
    bool prefsRepaired = false;
};

/// The root view's state: owns the router, drives the session lifecycle (restore after the first frame,
/// session services started and stopped in order, expiry, the server note, incoming calls) and decides
/// what the session overlay shows.
class ClientAppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the start-up")
    Q_PROPERTY(pm::router::AppRouter *router READ router CONSTANT)
    Q_PROPERTY(QString overlay READ overlay NOTIFY changed) // "", "restoring", "failed"
    Q_PROPERTY(QString overlayTitle READ overlayTitle NOTIFY changed)
    Q_PROPERTY(QString overlayText READ overlayText NOTIFY changed)
    Q_PROPERTY(bool retryOffered READ retryOffered NOTIFY changed)
    Q_PROPERTY(QString retryText READ retryText NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)

public:
    /// What the root view reads of the neighbouring services.
    struct Sources {
        /// The server's feature switches (all on when none is given).
        std::function<router::FeatureSwitches()> switches;
        /// Whether the update-setup prompt was handled already (false when none is given).
        std::function<bool()> updateSetupHandled;
    };

    /// The program's automatic update check, run once after the first frame with this state as the
    /// context of its prompt; the program's entry point sets it (the update service sits above the
    /// shell). None: no check.
    static void setAutomaticUpdateCheck(std::function<void(QObject *context)> check);
    /// Whether this build names an update server; set by the entry point beside the check. Until
    /// it is set, none is known, and the update opt-in page is never offered.
    static void setUpdatesConfigured(std::function<bool()> configured);
    [[nodiscard]] static bool updatesConfigured();

    ClientAppState(ClientAppFacts facts, SessionPort *session, SessionServicesPort *services, Sources sources = {},
                   QObject *parent = nullptr);
    ~ClientAppState() override;

    [[nodiscard]] router::AppRouter *router() const { return m_router.get(); }

    [[nodiscard]] QString overlay() const;
    [[nodiscard]] QString overlayTitle() const;
    [[nodiscard]] QString overlayText() const;
    [[nodiscard]] bool retryOffered() const;
    [[nodiscard]] QString retryText() const { return text(QStringLiteral("retry")); }
    [[nodiscard]] bool signedIn() const { return m_session && m_session->signedIn(); }

    /// After the first frame: restore, session services, the post-start prompts.
    Q_INVOKABLE void afterFirstFrame();
    QCoro::Task<void> restoreSession();
    void startSessionServices();
    Q_INVOKABLE void openCallRoute(qint64 uid);
    /// The failure card's buttons.
    Q_INVOKABLE void overlayOk();
    Q_INVOKABLE void overlayRetry();
    /// A build of the frame (every change of this state): shows the repaired-settings alert once, when
    /// no saved session is still to be restored, being restored or left failed.
    Q_INVOKABLE void checkRepairedAlert();
    void dispose();

    /// The texts of the root view by key, in the window's language (L10n's).
    [[nodiscard]] QString text(const QString &key) const;

    [[nodiscard]] static QString callRoutePath(qint64 uid) { return QStringLiteral("/call/") + QString::number(uid); }
    [[nodiscard]] bool restoreStarted() const { return m_restoreStarted; }

signals:
    void changed();
    /// An info snackbar message for the host.
    void snackbarRequested(const QString &text);
    /// An info alert for the host.
    void infoAlertRequested(const QString &text);

private:
    /// The automatic update check, once per start, and only once the user has answered the
    /// update opt-in page: nothing goes to the update server before.
    void startAutomaticUpdateCheck();
    void onSessionChanged();
    void onAuthNote();

    ClientAppFacts m_facts;
    QPointer<SessionPort> m_session;
    SessionServicesPort *m_services;
    Sources m_sources;
    std::unique_ptr<router::AppRouter> m_router;
    bool m_wasLoggedIn = false;
    bool m_restoreStarted = false;
    bool m_updateCheckStarted = false;
    bool m_firstFrameDone = false;
    bool m_restoreSettled = false; // the restore has run (or was refused) and its outcome is known
    bool m_noteShown = false;
    bool m_prefsAlertShown = false;
    bool m_disposed = false;
};

} // namespace pm::root
