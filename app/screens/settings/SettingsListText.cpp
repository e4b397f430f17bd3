// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsListText.h"

#include "services/links/DomainTrust.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace pm::settingsschema {

namespace {

// Turns typed override addresses into entries and entries back into text. The list parser splits
// the text and gives each piece to the single-entry parser, which picks a shape by a leading
// bracket and the number of colons, then leaves the address to plainAddress and the port to
// portOf. A failure in either helper travels up as an empty optional, and the list parser turns
// the first one into a refusal naming that piece.
std::optional<QString> plainAddress(const QString &text, QAbstractSocket::NetworkLayerProtocol wanted)
{
    // QHostAddress also takes scope ids and odd IPv4 forms ("1", "0x7f.1"); only the dotted quad counts.
    static const QRegularExpression dottedQuad(QStringLiteral(R"(^\d{1,3}(\.\d{1,3}){3}$)"));
    QHostAddress address;
    if (text.contains(u'%') || !address.setAddress(text) || address.protocol() != wanted)
        return std::nullopt;
    if (wanted == QAbstractSocket::IPv4Protocol && !dottedQuad.match(text).hasMatch())
        return std::nullopt;
    // Returning the parsed address rather than the typed text gives one spelling per address:
    // "0:0:0:0:0:0:0:1" becomes "::1".
    return address.toString();
}

std::optional<int> portOf(const QString &text)
{
    // Five characters hold every valid port and keep toInt far from overflow; "00443" still reads
    // as 443.
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int port = text.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

} // namespace

QStringList splitListText(const QString &text) { return DomainTrust::splitPatterns(text); }

std::optional<IpOverrideEntry> parseIpOverrideEntry(const QString &piece)
{
    const QString text = piece.trimmed();
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        const std::optional<QString> ip = plainAddress(text.mid(1, close - 1), QAbstractSocket::IPv6Protocol);
        if (!ip)
            return std::nullopt;
        const QString rest = text.mid(close + 1);
        if (rest.isEmpty())
            return IpOverrideEntry{*ip, std::nullopt};
        if (!rest.startsWith(u':'))
            return std::nullopt;
        const std::optional<int> port = portOf(rest.mid(1));
        if (!port)
            return std::nullopt;
        return IpOverrideEntry{*ip, port};
    }
    if (text.count(u':') > 1) {
        const std::optional<QString> ip = plainAddress(text, QAbstractSocket::IPv6Protocol);
        if (!ip)
            return std::nullopt;
        return IpOverrideEntry{*ip, std::nullopt};
    }
    const qsizetype colon = text.indexOf(u':');
    const std::optional<QString> ip = plainAddress(colon < 0 ? text : text.left(colon), QAbstractSocket::IPv4Protocol);
    if (!ip)
        return std::nullopt;
    if (colon < 0)
        return IpOverrideEntry{*ip, std::nullopt};
    const std::optional<int> port = portOf(text.mid(colon + 1));
    if (!port)
        return std::nullopt;
    return IpOverrideEntry{*ip, port};
}

QString formatIpOverrideEntry(const IpOverrideEntry &entry)
{
    const bool v6 = entry.ip.contains(u':');
    if (!entry.port)
        return entry.ip;
    // Without the brackets, "::1" with port 443 would become "::1:443", which parses back as a
    // single address with no port.
    return (v6 ? u'[' + entry.ip + u']' : entry.ip) + u':' + QString::number(*entry.port);
}

IpOverrideEntriesText parseIpOverrideEntries(const QString &text)
{
    IpOverrideEntriesText out;
    for (const QString &piece : splitListText(text)) {
        const std::optional<IpOverrideEntry> entry = parseIpOverrideEntry(piece);
        // Entries already collected are dropped, so a caller never gets part of a list.
        if (!entry)
            return IpOverrideEntriesText{{}, piece};
        out.entries.append(*entry);
    }
    return out;
}

} // namespace pm::settingsschema
