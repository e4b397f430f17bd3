// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

struct ChatWsPacket;
class Timer;

/// One peer's activity in the open room: typing, or uploading a file.
struct RemoteTypingState {
    qint64 uid = 0;
    QString scope;                  // "typing" or "uploading"; any other text of the packet as it came
    qint64 receivedAtMs = 0;        // local time of the last "typing.start"
    qint64 serverTimeMs = 0;        // the packet's ts, or the local time when it had none
    std::optional<double> progress; // 0 to 1, only for "uploading"

    /// The table's key: the uid in decimal, ":" and the scope.
    [[nodiscard]] QString key() const { return QString::number(uid) + u':' + scope; }
    bool operator==(const RemoteTypingState &) const = default;
};

/// Who is typing or uploading in the open room, from the peers' "typing.start" and "typing.stop"
/// packets. An entry goes on "typing.stop", or 5 to 6 s after its last "typing.start": a
/// repeating 1 s sweep runs for as long as the table lives, so it belongs to the mounted screen.
class RemoteTyping : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat screen's state")
    /// Raised by one on every change of the table the views show.
    Q_PROPERTY(int typingVersion READ typingVersion NOTIFY typingVersionChanged)
public:
    static constexpr qint64 kStaleAfterMs = 5'000;
    static constexpr qint64 kSweepIntervalMs = 1'000;

    explicit RemoteTyping(QObject *parent = nullptr);
    ~RemoteTyping() override;

    /// Takes a packet of the socket for the room `roomKey`; packets of other types or rooms and
    /// the user's own are left alone. A member of the wrong type ends this packet with an error
    /// for the app's error hook and changes nothing.
    void onTypingPacket(const ChatWsPacket &packet, const QString &roomKey, qint64 ownUid, qint64 nowMs);
    /// Drops the entries whose last "typing.start" came more than kStaleAfterMs before now.
    void sweep(qint64 nowMs);
    /// Empties the table; raises typingVersion only when asked to and it held entries.
    void clear(bool raiseVersion);

    [[nodiscard]] int typingVersion() const { return m_version; }
    /// Every entry in the order it was listed; a newer start keeps the entry in its place.
    [[nodiscard]] const QList<RemoteTypingState> &entries() const { return m_entries; }
    /// The entries of the scope "typing", and of the scope "uploading", in entry order.
    [[nodiscard]] QList<RemoteTypingState> typingEntries() const;
    [[nodiscard]] QList<RemoteTypingState> uploadingEntries() const;

signals:
    void typingVersionChanged();

private:
    void apply(const ChatWsPacket &packet, const QString &roomKey, qint64 ownUid, qint64 nowMs);
    void raiseVersion();
    [[nodiscard]] qsizetype indexOf(const QString &key) const;
    [[nodiscard]] QList<RemoteTypingState> entriesOfScope(const QString &scope) const;

    QList<RemoteTypingState> m_entries;
    int m_version = 0;
    Timer *m_sweepTimer = nullptr;
};

} // namespace pm
