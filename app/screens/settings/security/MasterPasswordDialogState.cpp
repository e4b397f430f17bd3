// SPDX-License-Identifier: GPL-3.0-or-later
#include "MasterPasswordDialogState.h"

#include "services/l10n/L10n.h"

#include <algorithm>

namespace pm {

namespace {

// Holds the mode, texts and error of the master password dialog and checks what was typed, without
// judging whether the current password is right. The mode decides which fields count; submit()
// runs masterPasswordInputError() and returns either an invalid QVariant or a map of the fields in
// use. An error stays in m_error until another submit or reset() changes it.
const LocalizedText kTexts[] = {
    {"titleSet", "Set Master Password", "设置主密码", "設主密"},
    {"titleChange", "Change Master Password", "修改主密码", "易主密"},
    {"titleDisable", "Disable Master Password", "关闭主密码", "闔主密"},
    {"current", "Current Master Password", "当前主密码", "現主密"},
    {"new", "Master Password", "主密码", "主密"},
    {"confirm", "Confirm Master Password", "确认主密码", "復主密"},
    {"cancel", "Cancel", "取消", "罷"},
    {"currentMissing", "Please enter your master password", "请输入主密码", "請入主密"},
    {"tooShort", "Master password must be at least 4 characters", "主密码至少需要 4 个字符", "主密至少四字"},
    {"mismatch", "The two passwords do not match", "两次输入的主密码不一致", "兩次所入主密不符"},
};

QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key)); }

} // namespace

// In change mode, an empty current password is reported even if the new one is "abc" as well. Once
// it is filled, "abc" is too short (3 < 4), and "abcd" confirmed as "abce" is a mismatch.
std::optional<QString> masterPasswordInputError(MasterPasswordMode mode, const QString &current, const QString &next,
                                                const QString &confirmation)
{
    const bool asksCurrent = mode != MasterPasswordMode::set;
    const bool asksNew = mode != MasterPasswordMode::disable;
    if (asksCurrent && current.isEmpty())
        return text("currentMissing");
    // QString::size counts UTF-16 code units, as the rule does.
    if (asksNew && next.size() < 4)
        return text("tooShort");
    if (asksNew && confirmation != next)
        return text("mismatch");
    return std::nullopt;
}

MasterPasswordDialogState::MasterPasswordDialogState(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &MasterPasswordDialogState::textsChanged);
}

void MasterPasswordDialogState::setMode(int mode)
{
    // Clamped before the cast so the value is always one of the three modes: -1 becomes set, 7
    // becomes disable.
    const auto next = static_cast<MasterPasswordMode>(std::clamp(mode, 0, 2));
    if (next == m_mode)
        return;
    m_mode = next;
    emit modeChanged();
    // The title depends on the mode but notifies through textsChanged, so both signals are needed.
    emit textsChanged();
}

QVariantMap MasterPasswordDialogState::texts() const { return L10n::instance().texts(kTexts); }

QString MasterPasswordDialogState::modeTitle(MasterPasswordMode mode)
{
    switch (mode) {
    case MasterPasswordMode::set: return text("titleSet");
    case MasterPasswordMode::change: return text("titleChange");
    case MasterPasswordMode::disable: return text("titleDisable");
    }
    return {};
}

QString MasterPasswordDialogState::title() const { return modeTitle(m_mode); }

QVariant MasterPasswordDialogState::submit(const QString &current, const QString &next, const QString &confirmation)
{
    // The error stays until the next submit replaces it; typing does not clear it.
    const std::optional<QString> error = masterPasswordInputError(m_mode, current, next, confirmation);
    // No error becomes an empty string, so a submit that passes also clears an earlier message.
    const QString shown = error.value_or(QString());
    if (shown != m_error) {
        m_error = shown;
        emit errorTextChanged();
    }
    if (error)
        return {};
    // An absent key carries meaning: applySetOrChange() and applyDisable() test for the key they
    // need before acting.
    QVariantMap result;
    if (showsCurrent())
        result.insert(QStringLiteral("currentPassword"), current);
    if (showsNew())
        result.insert(QStringLiteral("newPassword"), next);
    return result;
}

void MasterPasswordDialogState::reset()
{
    if (m_error.isEmpty())
        return;
    m_error.clear();
    emit errorTextChanged();
}

} // namespace pm
