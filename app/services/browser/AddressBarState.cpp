// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddressBarState.h"

#include "SearchEngines.h"
#include "SuggestionReply.h"
#include "UrlHost.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Log.h"
#include "services/api/PmHttpClient.h"
#include "services/settings/SettingsStore.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace pm {

namespace {

QString currentEngineId() { return SettingsStore::instance().get(settings::browserSearchEngine); }

/// The body in the character set its content type names; UTF-8 when it names none or one unknown.
QString decodeBody(const HttpResponse &response)
{
    static const QRegularExpression charset(QStringLiteral(R"(charset\s*=\s*"?([^\s";]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = charset.match(QString::fromLatin1(response.header("Content-Type")));
    if (m.hasMatch()) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(response.body);
    }
    return QString::fromUtf8(response.body);
}

/// A failure's text names the request address, and with it the typed query: the log keeps neither.
QString withoutQueries(QString text)
{
    static const QRegularExpression address(QStringLiteral(R"(\bhttps?://\S+)"));
    QRegularExpressionMatchIterator it = address.globalMatch(text);
    QList<QRegularExpressionMatch> matches;
    while (it.hasNext())
        matches.prepend(it.next());
    for (const QRegularExpressionMatch &m : matches)
        text.replace(m.capturedStart(), m.capturedLength(), browser::loggableUrl(m.captured()));
    return text;
}

} // namespace

SuggestionListModel::SuggestionListModel(QObject *parent)
    : RecordListModel({{TextRole, "text", [](const QString &s) { return QVariant(s); }}}, {}, parent)
{}

AddressBarState::AddressBarState(QObject *parent) : QObject(parent) {}

AddressBarState::~AddressBarState() = default;

HttpClient &AddressBarState::http()
{
    if (!m_http) {
        // The engines are no server of ours: the server's connection override does not apply.
        m_http = std::make_unique<HttpClient>(std::nullopt);
        m_http->setMaxBodyBytes(kMaxReplyBytes);
    }
    return *m_http;
}

void AddressBarState::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    emit editingChanged();
}

void AddressBarState::endEditing()
{
    if (m_debounce)
        m_debounce->stop();
    ++m_latestRequest;
    setEditing(false);
    showSuggestions({});
}

void AddressBarState::submitAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        emit loadRequested(
            looksLikeAddress(trimmed) ? trimmed : SearchEngines::instance().searchUrlFor(currentEngineId(), trimmed));
    }
    endEditing();
}

void AddressBarState::onAddressChanged(const QString &text)
{
    if (m_debounce)
        m_debounce->stop();
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && !looksLikeAddress(trimmed)) {
        if (!m_debounce) {
            m_debounce = new Timer(this);
            m_debounce->setSingleShot(true);
        }
        m_debounce->disconnect(this);
        connect(m_debounce, &Timer::timeout, this, [this, trimmed] {
            runDetached(fetchSuggestions(trimmed), QStringLiteral("AddressBarState.fetchSuggestions"));
        });
        m_debounce->start(kSuggestDelayMs);
        return;
    }
    ++m_latestRequest; // a reply still on its way belongs to a search no longer typed
    if (!m_suggestions.rows().isEmpty())
        showSuggestions({});
}

void AddressBarState::chooseSuggestion(const QString &suggestion)
{
    emit loadRequested(SearchEngines::instance().searchUrlFor(currentEngineId(), suggestion));
    endEditing();
}

QCoro::Task<void> AddressBarState::fetchSuggestions(QString query)
{
    const std::optional<SearchEngine> engine = SearchEngines::instance().byId(currentEngineId());
    if (!engine)
        co_return; // an unknown engine turns suggestions off
    const QString address = engine->suggestUrlPrefix + encodeQueryComponent(query);
    const quint64 request = ++m_latestRequest;
    QPointer self(this);
    HttpResponse response;
    QString failure;
    try {
        response = co_await http().send(QByteArrayLiteral("GET"), QUrl(address), {}, {}, kSuggestTimeoutMs);
    } catch (const std::exception &e) {
        failure = withoutQueries(QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    // The typed text is the query: the log keeps the address without it.
    const QString logged = QStringLiteral("Autocomplete failed for ") + browser::loggableUrl(QUrl(address));
    if (!failure.isEmpty()) {
        appLogger().debug(logged, failure);
        co_return;
    }
    if (response.status != 200)
        co_return;
    const std::optional<QStringList> items = parseSuggestionReply(decodeBody(response));
    if (!items) {
        appLogger().debug(logged, QStringLiteral("unexpected reply"));
        co_return;
    }
    if (!m_editing || request != m_latestRequest)
        co_return;
    showSuggestions(*items);
}

} // namespace pm
