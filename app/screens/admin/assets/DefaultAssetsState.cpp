// SPDX-License-Identifier: GPL-3.0-or-later
#include "DefaultAssetsState.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "core/UrlQuery.h"
#include "platform/Channels.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"
#include "screens/admin/common/AdminSession.h"
#include "services/admin/AdminApi.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/ServerInfoFetch.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/links/DomainTrust.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>

#include <QUrl>
#include <algorithm>

namespace pm {

namespace {

// Loads the server's default images, works out a preview address for each slot and replaces an
// image with a PNG the user picks. loadNow fetches the base address and the server info, then has
// checkPreviews ask which absolute addresses are blocked; slotList joins the outcome with the
// fixed slot texts. uploadNow sends the picked file, changes the cache buster and runs loadNow
// again. The coroutines reach the outside through m_ports and test after an await whether the
// object still exists before they touch its members.
const LocalizedText kTexts[] = {
    {"title", "Default Images", "默认图片", "默認圖像"},
    {"subtitle", "Upload the logo and default avatars used by the server.", "上传服务器使用的 logo 和默认头像图片。",
     "上傳服器所用之 logo 與默認頭像圖。"},
    {"noAccess", "You do not have administrator access.", "您当前没有管理员权限。", "君今無管理之權。"},
    {"loadFailed", "Failed to load default images", "加载默认图片失败", "載默認圖像未成"},
    {"previewUnavailable", "Preview unavailable", "预览不可用", "預覽不可用"},
    {"pngOnly", "Only PNG files are accepted by the server.", "服务端只接受 PNG 文件。", "服器惟受 PNG 之文件。"},
    {"upload", "Upload PNG", "上传 PNG", "上傳 PNG"},
    {"updated", "Updated %1.", "已更新 %1。", "已更 %1。"},
    {"updateFailed", "Failed to update %1.", "更新 %1 失败。", "更 %1 未成。"},
    {"retry", "Retry", "重试", "重試"},
};

struct SlotText {
    const char *slot;
    LocalizedText title;
    LocalizedText description;
    const char *icon;
};

// The row order is the order slotList shows. The key of each LocalizedText stays empty because
// these texts are found by slot and read with textIn, not looked up by key. The slot names must
// match kSlots and the keys of default_asset_urls.
const SlotText kSlotTexts[] = {
    {"logo",
     {"", "Server Logo", "服务器 Logo", "服器 Logo"},
     {"", "Shown in the app header and server branding surfaces.", "用于应用标题区域和服务器品牌展示。",
      "用於應用之標題區與服器品牌之展示。"},
     "dns"},
    {"forum",
     {"", "Default Forum Image", "默认论坛图片", "默認論壇圖"},
     {"", "Used when a forum has no custom image.", "论坛没有自定义图片时使用。", "論壇無自定圖時用之。"},
     "forum"},
    {"user",
     {"", "Default User Avatar", "默认用户头像", "默認用戶頭像"},
     {"", "Used when a user has not uploaded an avatar.", "用户未上传头像时使用。", "用戶未上傳頭像時用之。"},
     "person"},
    {"group",
     {"", "Default Group Avatar", "默认群组头像", "默認群組頭像"},
     {"", "Used when a group has no custom avatar.", "群组没有自定义头像时使用。", "群組無自定頭像時用之。"},
     "group"},
};

// The result points into the static table, so it stays valid. Null means an unknown slot:
// slotTitle then falls back to the slot name, and uploadNow refuses to start.
const SlotText *slotText(const QString &slot)
{
    for (const SlotText &s : kSlotTexts) {
        if (slot == QLatin1String(s.slot))
            return &s;
    }
    return nullptr;
}

bool isAbsolute(const QString &address) { return address.startsWith(QLatin1String("http")); }

} // namespace

// checkPreviews walks this list while slotList walks kSlotTexts, so both must name the same slots.
// A slot missing here would get no verdict, and previewOf would hide its picture if the address is
// absolute.
const std::array<const char *, 4> DefaultAssetsState::kSlots{"logo", "forum", "user", "group"};

// Builds the address a preview is loaded from. Base and entry are joined as they stand, with no
// slash added: base B, entry /logo.png and cache buster 42 give B/logo.png?v=42. A missing base
// yields nothing even for an absolute entry, which does not otherwise need it.
std::optional<QString> defaultAssetPreviewUrl(const QString &entry, const std::optional<QString> &baseUrl,
                                              const QString &cacheBuster)
{
    if (entry.trimmed().isEmpty() || !baseUrl)
        return std::nullopt;
    const QString joined = isAbsolute(entry) ? entry : *baseUrl + entry;
    const QUrl url(joined, QUrl::StrictMode);
    // An address that strict parsing rejects is handed back as joined, without the cache buster.
    if (!url.isValid())
        return joined;
    QueryItems items = queryItemsOf(url);
    setQueryItem(items, QStringLiteral("v"), cacheBuster);
    return withQueryItems(url, items).toString(QUrl::FullyEncoded);
}

DefaultAssetsPorts DefaultAssetsPorts::live()
{
    DefaultAssetsPorts p;
    p.canUseAdminFeatures = &admin::canUseAdminFeatures;
    p.signer = &admin::signedInCredentials;
    p.baseUrl = [] { return PmApiClient::instance().baseUrl(); };
    p.fetchServerInfo = [](QString base) { return api::fetchServerInfo(std::move(base)); };
    // No picker, a cancelled dialog and an empty file all end as nullopt, which uploadNow takes as
    // a quiet stop without a message.
    p.pickPng = []() -> QCoro::Task<std::optional<QByteArray>> {
        auto *picker = platform::channel<platform::FilePickerChannel>(platform::names::kFilePicker);
        if (!picker || !picker->isAvailable()) {
            appLogger().warning(QStringLiteral("DefaultAssetsScreen._uploadAsset: no file picker"));
            co_return std::nullopt;
        }
        platform::FilePickOptions options;
        options.type = platform::PickType::Custom;
        options.extensions = {QStringLiteral("png")};
        // The upload needs the content itself, not a path; a picked file that arrives without
        // bytes counts as nothing picked.
        options.withData = true;
        QCoro::Task<std::optional<QList<platform::PickedFile>>> picking = picker->pickFiles(options);
        const std::optional<QList<platform::PickedFile>> picked = co_await std::move(picking);
        if (!picked || picked->isEmpty() || !picked->first().bytes || picked->first().bytes->isEmpty())
            co_return std::nullopt;
        co_return *picked->first().bytes;
    };
    p.upload = [](qint64 uid, QString password, QString slot, QByteArray png) {
        return api::uploadDefaultAvatar(uid, std::move(password), std::move(slot), std::move(png));
    };
    p.blocksImage = [](QString url) { return DomainTrust::instance().shouldBlockImage(QUrl(url)); };
    p.notify = [](QString text) { SnackbarService::instance().show(text); };
    return p;
}

DefaultAssetsState::DefaultAssetsState(QObject *parent) : DefaultAssetsState(DefaultAssetsPorts::live(), parent) {}

DefaultAssetsState::DefaultAssetsState(DefaultAssetsPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports)), m_cacheBuster(QString::number(nowMs()))
{
    // Both signals are needed: texts follows textsChanged, while the titles and descriptions in
    // slotList are translated too and are announced by changed.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit changed();
    });
}

DefaultAssetsState::~DefaultAssetsState() { m_closed = true; }

QString DefaultAssetsState::text(const char *key) const
{
    return lookupText(kTexts, QLatin1String(key), L10n::instance().language());
}

QString DefaultAssetsState::slotTitle(const QString &slot) const
{
    const SlotText *s = slotText(slot);
    return s ? textIn(s->title, L10n::instance().language()) : slot;
}

QVariantMap DefaultAssetsState::texts() const { return L10n::instance().texts(kTexts); }

// Verdicts are keyed by the full preview address, cache buster included. One stored for v=100 is
// not found once the buster is 101, so an absolute address stays hidden until checkPreviews has
// run again. The default of true makes an unchecked address count as blocked; relative entries
// skip the test.
std::optional<QString> DefaultAssetsState::previewOf(const QString &slot) const
{
    if (!m_info)
        return std::nullopt;
    const std::optional<QString> url = defaultAssetPreviewUrl(m_info->default_asset_urls.value(slot), m_baseUrl,
                                                              m_cacheBuster);
    // A picture on another site loads only where the trust rules let images through.
    if (url && isAbsolute(m_info->default_asset_urls.value(slot)) && m_blocked.value(*url, true))
        return std::nullopt;
    return url;
}

QVariantList DefaultAssetsState::slotList() const
{
    const QString language = L10n::instance().language();
    QVariantList out;
    for (const SlotText &s : kSlotTexts) {
        const QString slot = QLatin1String(s.slot);
        out.append(QVariantMap{{QStringLiteral("slot"), slot},
                               {QStringLiteral("title"), textIn(s.title, language)},
                               {QStringLiteral("description"), textIn(s.description, language)},
                               {QStringLiteral("icon"), QString::fromLatin1(s.icon)},
                               {QStringLiteral("preview"), previewOf(slot).value_or(QString())}});
    }
    return out;
}

void DefaultAssetsState::load(bool withMessage)
{
    runDetached(loadNow(withMessage), QStringLiteral("DefaultAssetsScreen._loadServerInfo"));
}

void DefaultAssetsState::upload(const QString &slot)
{
    runDetached(uploadNow(slot), QStringLiteral("DefaultAssetsScreen._uploadAsset"));
}

// Running coroutines are not cancelled; they see the flag after their next await and leave without
// changing state or notifying.
void DefaultAssetsState::close() { m_closed = true; }

QCoro::Task<void> DefaultAssetsState::loadNow(bool withMessage)
{
    QPointer self(this);
    // Without the right to use the screen nothing is requested, and earlier results are dropped so
    // that no preview outlives the access.
    if (!canUse()) {
        m_info.reset();
        m_baseUrl.reset();
        m_loading = false;
        emit changed();
        co_return;
    }
    m_loading = true;
    emit changed();
    try {
        QCoro::Task<QString> resolving = m_ports.baseUrl();
        const QString base = co_await std::move(resolving);
        if (!self || m_closed)
            co_return;
        QCoro::Task<std::optional<ServerInfo>> fetching = m_ports.fetchServerInfo(base);
        std::optional<ServerInfo> info = co_await std::move(fetching);
        if (!self || m_closed)
            co_return;
        // Both members must be set before checkPreviews, which builds its addresses from them.
        // m_loading stays true until the verdicts are in.
        m_baseUrl = base;
        m_info = std::move(info);
        QCoro::Task<void> checking = checkPreviews();
        co_await std::move(checking);
        if (!self || m_closed)
            co_return;
        m_loading = false;
        emit changed();
        // A fetch can fail without throwing; the empty result is reported like an exception.
        if (!m_info && withMessage)
            m_ports.notify(text("loadFailed"));
    } catch (...) {
        // Logging comes before the check because it uses no member and should happen even when the
        // object is gone.
        appLogger().error(QStringLiteral("DefaultAssetsScreen._loadServerInfo failed"), currentFailureText());
        if (!self || m_closed)
            co_return;
        m_info.reset();
        m_baseUrl.reset();
        m_loading = false;
        emit changed();
        if (withMessage)
            m_ports.notify(text("loadFailed"));
    }
}

QCoro::Task<void> DefaultAssetsState::checkPreviews()
{
    QPointer self(this);
    m_blocked.clear();
    if (!m_info)
        co_return;
    for (const char *slot : kSlots) {
        const QString entry = m_info->default_asset_urls.value(QLatin1String(slot));
        // previewOf asks for a verdict only on absolute entries, so the relative ones need none.
        if (!isAbsolute(entry))
            continue;
        const std::optional<QString> url = defaultAssetPreviewUrl(entry, m_baseUrl, m_cacheBuster);
        if (!url)
            continue;
        QCoro::Task<bool> asking = m_ports.blocksImage(*url);
        const bool blocked = co_await std::move(asking);
        // Only the object's existence matters for the insert below; loadNow tests m_closed itself
        // once this returns.
        if (!self)
            co_return;
        m_blocked.insert(*url, blocked);
    }
}

QCoro::Task<void> DefaultAssetsState::uploadNow(QString slot)
{
    QPointer self(this);
    if (!canUse() || m_uploading || !slotText(slot))
        co_return;
    const QString title = slotTitle(slot);
    try {
        QCoro::Task<std::optional<QByteArray>> picking = m_ports.pickPng();
        const std::optional<QByteArray> png = co_await std::move(picking);
        // m_uploading is tested again because it is set only after the picker returns. Two pickers
        // can be open at once, and the later result is dropped while the first is being sent.
        if (!png || png->isEmpty() || !self || m_closed || m_uploading)
            co_return;
        const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
        if (!signer)
            co_return;
        m_uploading = slot;
        emit changed();
        QCoro::Task<bool> sending = m_ports.upload(signer->first, signer->second, slot, *png);
        const bool ok = co_await std::move(sending);
        if (!self || m_closed)
            co_return;
        m_uploading.reset();
        emit changed();
        if (!ok) {
            m_ports.notify(text("updateFailed").arg(title));
            co_return;
        }
        // Every preview is fetched again, also when the clock has not moved on since the last one.
        m_cacheBuster = QString::number(std::max(nowMs(), m_cacheBuster.toLongLong() + 1));
        // Loading with false keeps a failed reload silent, so a finished upload is followed by the
        // success message alone.
        QCoro::Task<void> reloading = loadNow(false);
        co_await std::move(reloading);
        if (!self || m_closed)
            co_return;
        m_ports.notify(text("updated").arg(title));
    } catch (...) {
        appLogger().error(QStringLiteral("DefaultAssetsScreen._uploadAsset failed"), currentFailureText());
        if (!self || m_closed)
            co_return;
        // Clearing the slot lets a new upload start after a failure, since uploadNow refuses while
        // it is set.
        m_uploading.reset();
        emit changed();
        m_ports.notify(text("updateFailed").arg(title));
    }
}

} // namespace pm
