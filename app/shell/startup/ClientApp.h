// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// The root view's inputs, fixed for the life of the process; they decide the first route.
class ClientApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the start-up")
    Q_PROPERTY(bool isFirstLaunch READ isFirstLaunch CONSTANT)
    Q_PROPERTY(bool loggedIn READ loggedIn CONSTANT)
    Q_PROPERTY(bool hasSavedUser READ hasSavedUser CONSTANT)
    Q_PROPERTY(bool prefsRepaired READ prefsRepaired CONSTANT)
    Q_PROPERTY(QString firstRoute READ firstRoute CONSTANT)

public:
    ClientApp(bool isFirstLaunch, bool loggedIn, bool hasSavedUser, bool prefsRepaired, QObject *parent = nullptr)
        : QObject(parent), m_isFirstLaunch(isFirstLaunch), m_loggedIn(loggedIn), m_hasSavedUser(hasSavedUser),
          m_prefsRepaired(prefsRepaired)
    {}

    [[nodiscard]] bool isFirstLaunch() const { return m_isFirstLaunch; }
    [[nodiscard]] bool loggedIn() const { return m_loggedIn; }
    [[nodiscard]] bool hasSavedUser() const { return m_hasSavedUser; }
    [[nodiscard]] bool prefsRepaired() const { return m_prefsRepaired; }
    /// "/welcome" on first launch, else "/" with a session, else "/login".
    [[nodiscard]] QString firstRoute() const
    {
        if (m_isFirstLaunch)
            return QStringLiteral("/welcome");
        return m_loggedIn ? QStringLiteral("/") : QStringLiteral("/login");
    }

private:
    const bool m_isFirstLaunch;
    const bool m_loggedIn;
    const bool m_hasSavedUser;
    const bool m_prefsRepaired;
};

} // namespace pm
