// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pm {

class HttpClient;
class Timer;

/// The completions under the address bar, in reply order (duplicates kept).
class SuggestionListModel : public RecordListModel<QString> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("from AddressBarState.suggestions")
public:
    enum Role { TextRole = Qt::UserRole + 1 };
    explicit SuggestionListModel(QObject *parent = nullptr);
};

/// The browser's address field: what a submitted text opens (an address as it is, anything else
/// a search with the chosen engine) and the engine's completions while a search is typed. The
/// browser screen loads what loadRequested hands it.
class AddressBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool editing READ isEditing WRITE setEditing NOTIFY editingChanged)
    Q_PROPERTY(pm::ListModelBase *suggestions READ suggestions CONSTANT)

public:
    static constexpr qint64 kSuggestDelayMs = 300;    // pause in typing before asking
    static constexpr qint64 kSuggestTimeoutMs = 3000; // a later reply is given up
    static constexpr qint64 kMaxReplyBytes = 1024 * 1024;

    explicit AddressBarState(QObject *parent = nullptr);
    ~AddressBarState() override;

    [[nodiscard]] bool isEditing() const { return m_editing; }
    void setEditing(bool editing);
    [[nodiscard]] ListModelBase *suggestions() { return &m_suggestions; }
    [[nodiscard]] QStringList suggestionTexts() const { return m_suggestions.rows(); }

    Q_INVOKABLE void submitAddress(const QString &text);
    /// Every change of the field's text while editing.
    Q_INVOKABLE void onAddressChanged(const QString &text);
    /// A chosen completion always searches, even one that looks like an address.
    Q_INVOKABLE void chooseSuggestion(const QString &suggestion);

    /// One request to the chosen engine's suggestion service.
    QCoro::Task<void> fetchSuggestions(QString query);

signals:
    void editingChanged();
    void loadRequested(const QString &address);

private:
    void endEditing();
    void showSuggestions(const QStringList &texts) { m_suggestions.setRows(texts); }
    [[nodiscard]] HttpClient &http();

    bool m_editing = false;
    SuggestionListModel m_suggestions;
    QPointer<Timer> m_debounce;
    std::unique_ptr<HttpClient> m_http;
    quint64 m_latestRequest = 0; // replies to older requests are dropped
};

} // namespace pm
