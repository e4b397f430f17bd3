// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/MessageParts.h"
#include "models/UserProfile.h"
#include "services/realtime/ChatDataListeners.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

class ChatDataService;

/// What a forward card and the merged history page show of a bundle (its stored JSON form):
/// the inline card's sender and source, the merged card's title and count, the page's rows.
/// Missing sender profiles are fetched once the bundle is set, and the texts follow the
/// profile cache and the language.
class ForwardCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant bundle READ bundleValue WRITE setBundle NOTIFY bundleChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY bundleChanged)
    Q_PROPERTY(bool inlineCard READ inlineCard NOTIFY bundleChanged)
    Q_PROPERTY(QString sourceName READ sourceName NOTIFY changed)
    Q_PROPERTY(bool hasFirst READ hasFirst NOTIFY bundleChanged)
    Q_PROPERTY(QString firstSender READ firstSender NOTIFY changed)
    Q_PROPERTY(QString firstAvatarUrl READ firstAvatarUrl NOTIFY changed)
    Q_PROPERTY(QString firstContent READ firstContent NOTIFY bundleChanged)
    Q_PROPERTY(QString fromText READ fromText NOTIFY changed)
    Q_PROPERTY(QString mergedTitle READ mergedTitle NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY changed)
    Q_PROPERTY(QString noContentText READ noContentText NOTIFY changed)
    /// {name, avatarUrl, content, fileLine} of every carried message, in order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
public:
    explicit ForwardCardState(QObject *parent = nullptr);
    ~ForwardCardState() override;

    [[nodiscard]] QVariant bundleValue() const { return m_value; }
    void setBundle(const QVariant &value);
    [[nodiscard]] const std::optional<MergedForwardBundle> &bundle() const { return m_bundle; }
    [[nodiscard]] bool valid() const { return m_bundle.has_value(); }
    [[nodiscard]] bool inlineCard() const;
    [[nodiscard]] QString sourceName() const;
    [[nodiscard]] bool hasFirst() const { return m_bundle && !m_bundle->messages.isEmpty(); }
    [[nodiscard]] QString firstSender() const;
    [[nodiscard]] QString firstAvatarUrl() const;
    [[nodiscard]] QString firstContent() const;
    [[nodiscard]] QString fromText() const;
    [[nodiscard]] QString mergedTitle() const;
    [[nodiscard]] QString countText() const;
    [[nodiscard]] QString pageTitle() const;
    [[nodiscard]] QString noContentText() const;
    [[nodiscard]] QVariantList rows() const;

    /// The name and avatar of a uid from the profile cache (the user's own profile for the own uid).
    [[nodiscard]] static std::optional<UserProfile> cachedProfile(qint64 uid);
    /// Fetches the profiles of the items' senders that are not cached, without waiting.
    static void prefetchSenderProfiles(const QList<MergedForwardItem> &items);

signals:
    void bundleChanged();
    void changed();

private:
    [[nodiscard]] QString nameOf(const MergedForwardItem &item) const;
    [[nodiscard]] static QString avatarOf(std::optional<qint64> uid);

    QVariant m_value;
    std::optional<MergedForwardBundle> m_bundle;
    std::optional<ListenerId> m_listener;
    QPointer<ChatDataService> m_data;
};

} // namespace pm
