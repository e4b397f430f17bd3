// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerSettingsState.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "screens/admin/common/AdminSession.h"
#include "services/admin/AdminApi.h"
#include "services/api/info/FeatureFlags.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"
#include "views/forum/ResponsiveSheets.h"

#include <QPointer>

namespace pm {

namespace {

// Backs the page where the root account edits the server's configuration. A load puts the server's
// answer both into the form, which holds the edits, and into m_info, the copy that Undo and the
// save check go back to; rebuildLines then turns the descriptor table into the lines shown. Edits
// pass through setValue and toggleUnlimited, which refresh the dirty flag by comparing the form
// with its baseline. A save runs its requests one after another, stops at the first that fails,
// and loads again after the last. Load, save, refresh and leave are coroutines that may outlive
// the page, so after a wait they check that the object is alive and not closed before they touch
// members. Everything outside the editor is reached through m_ports.
const LocalizedText kTexts[] = {
    {"title", "Server Settings", "服务器设置", "服器設置"},
    {"retry", "Retry", "重试", "重試"},
    {"cancel", "Cancel", "取消", "罷"},
    {"onlyRoot", "Only the root account can manage server settings.", "只有 root 账户可以管理服务器配置。",
     "惟 root 之賬戶可治服器之配置。"},
    {"loadFailed", "Failed to load server settings", "加载服务器设置失败", "載服器設置未成"},
    {"searchHint", "Search settings", "搜索设置项", "檢索設置"},
    {"noResults", "No matching settings found", "未找到匹配的设置项", "未得相應之設置"},
    {"unsaved", "You have unsaved changes", "有未保存的更改", "有未存之更改"},
    {"undo", "Undo changes", "撤销更改", "復其改易"},
    {"save", "Save", "保存", "存"},
    {"unlimited", "Unlimited", "不限", "無限"},
    {"discardTitle", "Discard unsaved changes?", "放弃未保存的更改？", "欲棄未存之改乎？"},
    {"discardMessage", "Your current edits will be lost.", "当前编辑的内容将丢失。", "今所改易將盡失。"},
    {"discardChanges", "Discard changes", "放弃更改", "棄改"},
    {"discardRefresh", "Discard & refresh", "放弃并刷新", "棄改而重載"},
    {"formInvalid", "Please check the server settings form and try again.", "请检查服务器设置表单后重试。",
     "請檢服器設置之表而後重試。"},
    {"rateLimitsInvalid", "Rate limits must be valid JSON", "速率限制必须是合法 JSON", "限速須為合法之 JSON"},
    {"emailNeedsCredentials", "Enabling email verification requires a verification email and an email password.",
     "启用邮箱验证需要填写验证邮箱和邮箱密码。", "啟郵箱驗證須填驗證郵箱與郵箱密碼。"},
    {"updateFailed", "Failed to update server settings", "更新服务器设置失败", "更新服器設置未成"},
    {"captchaFailed", "Failed to update captcha settings", "验证码设置更新失败", "驗證碼之設更而未成"},
    {"rateLimitsFailed", "Failed to update rate limits", "速率限制更新失败", "限速更而未成"},
    {"updated", "Server settings updated", "服务器设置已更新", "服器設置已更"},
    {"tokenNotSet", "Not configured yet", "尚未配置", "尚未設"},
    {"tokenSet", "Configured. Leave blank to keep it unchanged.", "已配置，留空表示不修改", "已設，空則不改"},
    {"tokenClear", "Clear the configured token", "清除已配置的令牌", "清除已設之符"},
};

// Gives the text that rowMap stores under "kind". The texts are a contract with the view and need
// not match the enumerator: toggle becomes "switch", which C++ reserves as a keyword.
QString editorName(SettingEditor editor)
{
    switch (editor) {
    case SettingEditor::text: return QStringLiteral("text");
    case SettingEditor::number: return QStringLiteral("number");
    case SettingEditor::limit: return QStringLiteral("limit");
    case SettingEditor::toggle: return QStringLiteral("switch");
    case SettingEditor::choice: return QStringLiteral("choice");
    case SettingEditor::segmented: return QStringLiteral("segmented");
    case SettingEditor::readOnly: return QStringLiteral("readOnly");
    case SettingEditor::sharedToken: return QStringLiteral("sharedToken");
    }
    // Reached only by a value outside the cases above; such a row falls back to the plain text
    // editor.
    return QStringLiteral("text");
}

} // namespace

// Binds each port to the running application. The lambdas look up the singletons when they are
// called, so a port uses the language and services of that moment and not those of construction.
ServerSettingsPorts ServerSettingsPorts::live()
{
    ServerSettingsPorts p;
    p.canManage = &admin::canManageServer;
    p.signer = &admin::signedInCredentials;
    p.query = [](qint64 uid, QString password) { return api::queryServerSettings(uid, std::move(password)); };
    p.update = [](qint64 uid, QString password, Json body) {
        return api::updateServerSettings(uid, std::move(password), std::move(body));
    };
    p.changeEmail = [](qint64 uid, QString password, ServerSettingsSavePlan::EmailStep step) {
        return api::changeEmailVerify(uid, std::move(password), step.enable, step.verifyEmail, step.emailPassword);
    };
    // Takes the whole plan by reference and picks the four captcha fields out of it, so the plan
    // has to live until this call has read them.
    p.changeCaptcha = [](qint64 uid, QString password, const ServerSettingsSavePlan &plan) {
        return api::changeCaptcha(uid, std::move(password), plan.captchaEnabled, plan.captchaProvider,
                                  plan.captchaSiteKey, plan.captchaSecret);
    };
    p.changeRateLimits = [](qint64 uid, QString password, std::optional<Json> limits) {
        return api::changeRateLimits(uid, std::move(password), std::move(limits));
    };
    p.updateFeatures = [](const ServerFeatures &features) { FeatureFlags::instance().update(features); };
    p.confirmDiscard = [](QString confirmLabel) -> QCoro::Task<bool> {
        const QString language = L10n::instance().language();
        // Cancel carries an empty QVariant and the confirm button carries true; the answer check
        // below tells them apart by type.
        QList<AlertAction> actions{{lookupText(kTexts, QStringLiteral("cancel"), language), QVariant(), false, false},
                                   {std::move(confirmLabel), true, true, true}};
        QCoro::Task<QVariant> asking = AlertService::instance().showInfoAlert(
            lookupText(kTexts, QStringLiteral("discardMessage"), language),
            lookupText(kTexts, QStringLiteral("discardTitle"), language), std::move(actions));
        const QVariant answer = co_await std::move(asking);
        // Only a bool that is true counts as consent. Cancel's empty QVariant has no bool type and
        // gives false, as does an answer of another type.
        co_return answer.typeId() == QMetaType::Bool &&answer.toBool();
    };
    p.notify = [](QString text) { SnackbarService::instance().show(text); };
    return p;
}

// Maps a line to its two roles and names its id as the record's key. rebuildLines builds that id
// from the row keys, so it depends on which rows share a line and not on their values.
ServerSettingsLineModel::ServerSettingsLineModel(QObject *parent)
    : RecordListModel(
        {{IdRole, "lineId", [](const ServerSettingsLine &l) { return QVariant(l.id); }},
         {RowsRole, "rows", [](const ServerSettingsLine &l) { return QVariant(l.rows); }}},
        [](const ServerSettingsLine &l) { return l.id; }, parent)
{}

ServerSettingsState::ServerSettingsState(QObject *parent) : ServerSettingsState(ServerSettingsPorts::live(), parent) {}

ServerSettingsState::ServerSettingsState(ServerSettingsPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports))
{
    // Row titles and help are stored in the line maps already translated, so a language change has
    // to build the lines anew; textsChanged alone would leave them in the old language. With
    // `this` as context the connection ends with the object.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        rebuildLines();
    });
}

ServerSettingsState::~ServerSettingsState() { m_closed = true; }

QString ServerSettingsState::text(const char *key) const
{
    return lookupText(kTexts, QLatin1String(key), L10n::instance().language());
}

QVariantMap ServerSettingsState::texts() const { return L10n::instance().texts(kTexts); }

// Lists the sections in enumerator order, so a position here equals currentSectionIndex and the
// index sectionNameAt takes. This needs the enumerators to run without gaps from 0 to
// kSettingsSectionCount - 1.
QVariantList ServerSettingsState::sections() const
{
    const QString language = L10n::instance().language();
    QVariantList out;
    for (int i = 0; i < kSettingsSectionCount; ++i) {
        const auto s = SettingsSection(i);
        out.append(QVariantMap{{QStringLiteral("name"), settingsSectionName(s)},
                               {QStringLiteral("title"), settingsSectionTitle(s, language)},
                               {QStringLiteral("icon"), QString::fromLatin1(settingsSectionIcon(s))}});
    }
    return out;
}

// An index outside the list, such as -1 for no selection, gives an empty name instead of casting
// to a section that does not exist.
QString ServerSettingsState::sectionNameAt(int index) const
{
    return index >= 0 && index < kSettingsSectionCount ? settingsSectionName(SettingsSection(index)) : QString();
}

QVariantMap ServerSettingsState::sectionHeader() const
{
    const QString language = L10n::instance().language();
    const std::optional<QString> description = settingsSectionDescription(m_section, language);
    return {{QStringLiteral("title"), settingsSectionTitle(m_section, language)},
            {QStringLiteral("description"), description.value_or(QString())},
            {QStringLiteral("icon"), QString::fromLatin1(settingsSectionIcon(m_section))}};
}

void ServerSettingsState::setSearchText(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    rebuildLines();
    emit changed();
}

void ServerSettingsState::setCardWidth(double width)
{
    // qFuzzyCompare compares relative to the size of its operands and is no use when one is 0,
    // which is where m_cardWidth starts. Adding 1 to both avoids that: 0 against 0 becomes 1
    // against 1 and returns early, while 0 against 600 becomes 1 against 601 and goes on.
    if (qFuzzyCompare(width + 1, m_cardWidth + 1))
        return;
    m_cardWidth = width;
    rebuildLines();
    emit changed();
}

// Collects the values apart from the line maps, so typing into a field changes this map and leaves
// the line model alone.
QVariantMap ServerSettingsState::values() const
{
    QVariantMap out;
    for (const ServerSettingDescriptor &row : serverSettingTable()) {
        const QString key = QLatin1String(row.key);
        const QVariant v = m_form.value(key);
        // The form returns an invalid value for a key it does not hold; such rows are left out
        // here, and the entries below are added by hand.
        if (v.isValid())
            out.insert(key, v);
    }
    out.insert(QStringLiteral("platformAuthTokenSet"), m_form.platformAuthTokenSet());
    out.insert(QStringLiteral("platformAuthTokenClear"), m_form.value(QStringLiteral("platformAuthTokenClear")));
    // The ports come from the loaded configuration, not from the form, and stay empty until a load
    // has succeeded.
    out.insert(QStringLiteral("portApi"), m_info ? QString::number(m_info->port_api) : QString());
    out.insert(QStringLiteral("portTcp"), m_info ? QString::number(m_info->port_tcp) : QString());
    // The prefix keeps a row's switch apart from its own text, which sits in the same map under
    // the bare key.
    for (const char *key : ServerSettingsForm::kLimitKeys)
        out.insert(QStringLiteral("unlimited:") + QLatin1String(key), m_form.isUnlimited(QLatin1String(key)));
    return out;
}

// Reads the keys back out of the model's lines instead of working them out again, so the result
// follows what is displayed. A line with a pair gives an inner list of two keys.
QList<QStringList> ServerSettingsState::shownKeys() const
{
    QList<QStringList> out;
    for (const ServerSettingsLine &line : m_lines.rows()) {
        QStringList keys;
        for (const QVariant &row : line.rows)
            keys.append(row.toMap().value(QStringLiteral("key")).toString());
        out.append(keys);
    }
    return out;
}

// Holds only what stays fixed while the user edits: texts, editor kind and input hints. The
// section title is added for search results, where rows of different sections stand together.
QVariantMap ServerSettingsState::rowMap(const ServerSettingDescriptor &row, bool withSection) const
{
    const QString language = L10n::instance().language();
    QVariantMap m{{QStringLiteral("key"), QString::fromLatin1(row.key)},
                  {QStringLiteral("title"), row.titleIn(language)},
                  {QStringLiteral("help"), row.helpIn(language)},
                  {QStringLiteral("kind"), editorName(row.editor)},
                  {QStringLiteral("icon"), QString::fromLatin1(row.icon ? row.icon : "settings")},
                  {QStringLiteral("options"), row.optionList()},
                  {QStringLiteral("minLines"), row.minLines},
                  {QStringLiteral("maxLines"), row.maxLines},
                  {QStringLiteral("secret"), row.secret},
                  {QStringLiteral("capitals"), row.capitals},
                  {QStringLiteral("monospace"), row.monospace}};
    if (withSection)
        m.insert(QStringLiteral("sectionTitle"), settingsSectionTitle(row.section, language));
    return m;
}

// Works out the lines from m_info, the form's values, the search text, the section, the card width
// and the language. A method that changes one of these has to call it afterwards, or the model
// keeps the old lines.
void ServerSettingsState::rebuildLines()
{
    const QString language = L10n::instance().language();
    const QList<const ServerSettingDescriptor *> offered = rowsForServer(m_info ? &*m_info : nullptr);
    QList<const ServerSettingDescriptor *> visible;
    const bool search = searching();
    for (const ServerSettingDescriptor *row : offered) {
        if (!m_form.isVisible(*row, m_info.has_value()))
            continue;
        // A search looks through the offered rows of all sections and ignores m_section; without
        // one, only the current section's rows pass.
        if (search ? matchesSettingSearch(*row, m_search, language) : row->section == m_section)
            visible.append(row);
    }
    QList<ServerSettingsLine> lines;
    // Search results are laid out with width 0 whatever the card measures, so resizing the card
    // does not regroup them.
    const QList<QList<const ServerSettingDescriptor *>> laid = search ? layoutRows(visible, 0)
                                                                      : layoutRows(visible, m_cardWidth);
    for (const QList<const ServerSettingDescriptor *> &group : laid) {
        ServerSettingsLine line;
        QStringList keys;
        for (const ServerSettingDescriptor *row : group) {
            keys.append(QLatin1String(row->key));
            line.rows.append(rowMap(*row, search));
        }
        // Rows a and b on one line give "section:a+b", and on separate lines "section:a" and
        // "section:b". The prefix gives the same row a different id in search results than in its
        // section.
        line.id = (search ? QStringLiteral("search:") : QStringLiteral("section:")) + keys.join(u'+');
        lines.append(std::move(line));
    }
    m_lines.setRows(lines);
}

bool ServerSettingsState::useWideLayout(double width) const { return isWideLayoutWidth(width); }

// The form reports an unknown key or an equal value as no change, and then nothing is emitted.
void ServerSettingsState::setValue(const QString &key, const QVariant &value)
{
    if (!m_form.setValue(key, value))
        return;
    emit valuesChanged();
    // A switch or choice can decide whether other rows are visible, so the lines are rebuilt. Text
    // fields skip this, which spares a rebuild at each keystroke.
    if (!ServerSettingsForm::isTextKey(key))
        rebuildLines();
    onFieldChanged();
}

// Compares the whole form with its baseline, so typing a value back to what was loaded clears the
// dirty flag again. It emits only when the flag flips.
void ServerSettingsState::onFieldChanged()
{
    if (m_suppressTracking || m_saving || m_closed)
        return;
    const bool dirty = m_form.computeDirty();
    if (dirty != m_dirty) {
        m_dirty = dirty;
        emit changed();
    }
}

// Ignored during a save and for keys that are not limit rows. The dirty state is worked out once,
// after the form has finished the switch.
void ServerSettingsState::toggleUnlimited(const QString &key, bool on)
{
    if (m_saving || !ServerSettingsForm::isLimitKey(key))
        return;
    m_suppressTracking = true;
    m_form.toggleUnlimited(key, on);
    m_suppressTracking = false;
    m_dirty = m_form.computeDirty();
    emit valuesChanged();
    emit changed();
}

void ServerSettingsState::selectSection(const QString &name)
{
    const std::optional<SettingsSection> section = settingsSectionNamed(name);
    if (!section)
        return;
    m_section = *section;
    // A search overrides the section in rebuildLines, so without clearing it the chosen section
    // would not appear. An unknown name returns earlier and leaves both as they were.
    m_search.clear();
    rebuildLines();
    emit changed();
}

// Fills the form, which also takes the new baseline, and so resets the dirty flag. It neither
// rebuilds the lines nor emits changed; callers do both afterwards.
void ServerSettingsState::applySettings(const ServerInfo &info)
{
    m_suppressTracking = true;
    m_form.apply(info);
    m_dirty = false;
    m_suppressTracking = false;
    emit valuesChanged();
}

// Restores the last loaded configuration from m_info without asking the server. The lines are
// rebuilt because restored switches can show or hide rows.
void ServerSettingsState::undoChanges()
{
    if (!m_info || m_saving)
        return;
    applySettings(*m_info);
    rebuildLines();
    emit changed();
}

// The first load fails without a message and just leaves infoLoaded false; retry runs the same
// load with messages on.
void ServerSettingsState::start()
{
    runDetached(loadSettings(false), QStringLiteral("ServerSettingsScreen._loadSettings"));
}

void ServerSettingsState::retry()
{
    runDetached(loadSettings(true), QStringLiteral("ServerSettingsScreen._loadSettings"));
}

void ServerSettingsState::refresh() { runDetached(refreshNow(), QStringLiteral("ServerSettingsScreen.refresh")); }

void ServerSettingsState::save() { runDetached(saveSettings(), QStringLiteral("ServerSettingsScreen._saveSettings")); }

void ServerSettingsState::leave() { runDetached(leaveNow(), QStringLiteral("ServerSettingsScreen.leave")); }

// Does not cancel a request already sent, but the waiting coroutine stops at its next check. A
// save closed during its e-mail step therefore does not go on to send the update.
void ServerSettingsState::close() { m_closed = true; }

// Ends a save that did not get through. The form, m_info and the dirty flag are left alone, so the
// edits stay and can be saved again. Callers must have checked that the object still lives.
void ServerSettingsState::fail(const char *textKey)
{
    m_saving = false;
    emit changed();
    m_ports.notify(text(textKey));
}

QCoro::Task<void> ServerSettingsState::loadSettings(bool showErrors)
{
    QPointer self(this);
    // Without the right to manage, the loaded configuration and the baseline are dropped, so
    // nothing from an earlier load stays available to save.
    if (!canManage()) {
        m_form.clearBaseline();
        m_info.reset();
        m_loading = false;
        m_dirty = false;
        rebuildLines();
        emit changed();
        co_return;
    }
    const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
    m_loading = true;
    emit changed();
    bool failed = false;
    try {
        QCoro::Task<std::optional<ServerInfo>> asking = m_ports.query(signer->first, signer->second);
        const std::optional<ServerInfo> got = co_await std::move(asking);
        // `self` is tested first because m_closed may be read only while the object exists.
        if (!self || m_closed)
            co_return;
        if (got) {
            applySettings(*got);
            // rebuildLines reads both the form's values and m_info to choose the rows, so both
            // must be set before it runs.
            m_info = got;
            m_loading = false;
            rebuildLines();
            emit valuesChanged(); // the ports come from the new info
            emit changed();
        } else {
            failed = true;
        }
    } catch (...) {
        appLogger().error(QStringLiteral("ServerSettingsScreen._loadSettings failed"), currentFailureText());
        failed = true;
    }
    // An empty answer and an exception share the steps below. After an exception the object may be
    // gone, so this check comes before any member is touched.
    if (!failed || !self || m_closed)
        co_return;
    // No configuration to compare with or to send back: the form stays blocked until a load works.
    m_form.clearBaseline();
    m_info.reset();
    m_dirty = false;
    m_loading = false;
    rebuildLines();
    emit changed();
    if (showErrors)
        m_ports.notify(text("loadFailed"));
}

QCoro::Task<void> ServerSettingsState::saveSettings()
{
    QPointer self(this);
    if (!canManage() || !m_info || m_saving)
        co_return;
    // Checks the form before anything is sent, so an invalid field costs no request and m_saving
    // stays false.
    const auto checked = m_form.savePlan(&*m_info);
    if (const auto *problem = std::get_if<ServerSettingsFormProblem>(&checked)) {
        switch (problem->kind) {
        case ServerSettingsFormProblem::invalidRateLimits: m_ports.notify(text("rateLimitsInvalid")); break;
        case ServerSettingsFormProblem::emailNeedsCredentials: m_ports.notify(text("emailNeedsCredentials")); break;
        case ServerSettingsFormProblem::invalidField: {
            // Name the row and show its section: a hidden row (e-mail off) cannot be found otherwise.
            const ServerSettingDescriptor *row = settingDescriptor(problem->row);
            QString message = text("formInvalid");
            if (row) {
                message += QStringLiteral(" (") + row->titleIn(L10n::instance().language()) + u')';
                selectSection(settingsSectionName(row->section));
            }
            m_ports.notify(message);
            break;
        }
        }
        co_return;
    }
    // The plan is a copy kept in the coroutine's frame, so edits made while a request is under way
    // do not slip into later steps.
    const ServerSettingsSavePlan plan = std::get<ServerSettingsSavePlan>(checked);
    m_saving = true;
    emit changed();
    const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
    try {
        // m_saving is already set here, so leaving without fail() would keep the page in its
        // saving state.
        if (!signer) {
            fail("updateFailed");
            co_return;
        }
        // Copies the signer once, so all the requests of this save go out under the same account.
        const auto [uid, password] = *signer;
        // Present only when the plan has an e-mail step, and sent first: if it fails, none of the
        // other requests go out.
        if (plan.email) {
            QCoro::Task<bool> emailing = m_ports.changeEmail(uid, password, *plan.email);
            const bool ok = co_await std::move(emailing);
            if (!self || m_closed)
                co_return;
            if (!ok) {
                fail("updateFailed");
                co_return;
            }
        }
        QCoro::Task<std::optional<ServerInfo>> updating = m_ports.update(uid, password, plan.updateBody);
        const std::optional<ServerInfo> updated = co_await std::move(updating);
        if (!self || m_closed)
            co_return;
        // From here on a failure leaves the earlier requests sent; nothing takes them back. If the
        // captcha step fails, for example, the update has already been accepted, and the message
        // names the step that failed.
        if (!updated) {
            fail("updateFailed");
            co_return;
        }
        QCoro::Task<bool> captcha = m_ports.changeCaptcha(uid, password, plan);
        const bool captchaOk = co_await std::move(captcha);
        if (!self || m_closed)
            co_return;
        if (!captchaOk) {
            fail("captchaFailed");
            co_return;
        }
        // An empty rateLimits is still sent, since that is how the limits are cleared.
        QCoro::Task<bool> limits = m_ports.changeRateLimits(uid, password, plan.rateLimits);
        const bool limitsOk = co_await std::move(limits);
        if (!self || m_closed)
            co_return;
        if (!limitsOk) {
            fail("rateLimitsFailed");
            co_return;
        }
        m_saving = false;
        emit changed();
        // Passes the saved switches to the rest of the application before the reload, so this does
        // not depend on the reload's answer.
        m_ports.updateFeatures(plan.features);
        // Loading again gives the form a new baseline from the server and empties the secret
        // fields. With false, a failing reload shows no message of its own.
        QCoro::Task<void> reloading = loadSettings(false);
        co_await std::move(reloading);
        if (!self || m_closed)
            co_return;
        m_ports.notify(text("updated"));
    } catch (...) {
        appLogger().error(QStringLiteral("ServerSettingsScreen._saveSettings failed"), currentFailureText());
        // The exception may surface after the page has gone, so the object is checked here too
        // before fail() uses it.
        if (self && !m_closed)
            fail("updateFailed");
    }
}

QCoro::Task<void> ServerSettingsState::refreshNow()
{
    QPointer self(this);
    // A reload during a save would take a baseline of a half-saved server.
    if (m_loading || m_saving)
        co_return;
    // Asks only when there are edits to lose; otherwise the reload starts at once. Declining keeps
    // the form as it is.
    if (m_dirty && m_info) {
        QCoro::Task<bool> asking = m_ports.confirmDiscard(text("discardRefresh"));
        const bool confirmed = co_await std::move(asking);
        if (!confirmed || !self || m_closed)
            co_return;
    }
    QCoro::Task<void> loading = loadSettings(true);
    co_await std::move(loading);
}

QCoro::Task<void> ServerSettingsState::leaveNow()
{
    QPointer self(this);
    if (m_dirty && m_info) {
        QCoro::Task<bool> asking = m_ports.confirmDiscard(text("discardChanges"));
        const bool confirmed = co_await std::move(asking);
        if (!confirmed || !self || m_closed)
            co_return;
    }
    // Set before the signals go out, so a handler of leaveRequested that reads allowLeave already
    // finds it true.
    m_allowLeave = true;
    emit changed();
    emit leaveRequested();
}

} // namespace pm
