// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "screens/chat/ChatDetailState.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// The "@" suggestions of a composer text field: while the caret stands right after an "@" that
/// starts a word, the candidates whose name holds what follows it (at most 8); choosing one puts
/// "@" + name + " " in place of the "@" and the query.
class MentionAutocomplete : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Maps of "uid", "name" and "avatarUrl", in the order they are offered.
    Q_PROPERTY(QVariantList candidates READ candidateList WRITE setCandidateList NOTIFY candidatesChanged)
    Q_PROPERTY(QVariantList suggestions READ suggestionList NOTIFY suggestionsChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY suggestionsChanged)
public:
    static constexpr int kMaxSuggestions = 8;
    /// How long the list stays after the field lost focus (a tap on it still lands).
    static constexpr qint64 kHideAfterBlurMs = 150;

    explicit MentionAutocomplete(QObject *parent = nullptr);

    /// The index of the "@" that starts a mention ending at the end of textBeforeCaret, or -1:
    /// walking back, a space or line break ends the search; the first "@" counts when it is at
    /// the start or follows a space or line break.
    [[nodiscard]] static int mentionTriggerIndex(QStringView textBeforeCaret);
    /// Candidates whose lower-cased name contains the lower-cased query, in order, at most 8.
    [[nodiscard]] QList<MentionCandidate> filterCandidates(const QString &query) const;

    void setCandidates(QList<MentionCandidate> candidates);
    [[nodiscard]] const QList<MentionCandidate> &candidates() const { return m_candidates; }
    [[nodiscard]] QVariantList candidateList() const;
    void setCandidateList(const QVariantList &list);
    [[nodiscard]] const QList<MentionCandidate> &suggestions() const { return m_suggestions; }
    [[nodiscard]] QVariantList suggestionList() const;
    [[nodiscard]] bool isOpen() const { return !m_suggestions.isEmpty(); }

    /// Every change of the field's text or caret; selectionStart/End are -1 without a selection.
    Q_INVOKABLE void onTextChanged(const QString &text, int selectionStart, int selectionEnd, int caret, bool focused);
    Q_INVOKABLE void onFocusChanged(bool focused);
    /// The text with the suggestion at index put in, as {"text", "caret"}; empty when the caret
    /// no longer stands in a mention.
    Q_INVOKABLE QVariantMap insertMention(int index, const QString &text, int caret);
    Q_INVOKABLE void hideSuggestions();
    /// The field goes: late callbacks do nothing.
    Q_INVOKABLE void dispose();

signals:
    void candidatesChanged();
    void suggestionsChanged();

private:
    void setSuggestions(QList<MentionCandidate> list);

    QList<MentionCandidate> m_candidates;
    QList<MentionCandidate> m_suggestions;
    Timer m_blurTimer;
    bool m_disposed = false;
};

} // namespace pm
