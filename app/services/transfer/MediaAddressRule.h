// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"
#include "services/api/session/SessionScoped.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace pm {

/// Which media addresses load without the user's tap: those of the signed-in server's own
/// origin (scheme, host and port), none while signed out. The media proxy and every media view
/// ask here.
class MediaAddressRule : public QObject, public Service<MediaAddressRule>, public SessionScoped {
    Q_OBJECT
    friend class Service<MediaAddressRule>;
    MediaAddressRule() = default;

public:
    [[nodiscard]] QString name() const override { return QStringLiteral("MediaAddressRule"); }
    void attach(const SessionContext &session) override { m_serverBase = session.baseUrl; }
    void detach() override { m_serverBase.reset(); }

    [[nodiscard]] bool allows(const QUrl &url) const;
    /// The rule for a given server base URL.
    [[nodiscard]] static bool sameOrigin(const QUrl &url, const QUrl &serverBase);

private:
    std::optional<QString> m_serverBase;
};

} // namespace pm
