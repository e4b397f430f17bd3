// SPDX-License-Identifier: GPL-3.0-or-later
#include "CallPageState.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/info/AccountLookups.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/CallService.h"
#include "services/realtime/ChatDataService.h"
#include "shell/alerts/SnackbarService.h"

#include <QTextBoundaryFinder>

namespace pm {

namespace {

// Presents the shared CallService to QML: strings and flags are worked out at each read from the
// service, the chat data and the text tables, and one changed signal tells bindings to read them
// again. That signal follows service changes, a language change, a new peer or a loaded profile,
// and a one-second tick while a call is connected. Camera work and the profile fetch run as
// detached coroutines, which check after a wait that the page state still lives before touching
// it. dispose() ends the page's part in the call and is also reached from the destructor.
const LocalizedText kTexts[] = {
    {"noCall", "No active call", "当前没有通话", "今無通話"},
    {"close", "Close", "关闭", "閉"},
    {"incoming", "Incoming video call", "来电 · 视频通话", "來電 · 視訊通話"},
    {"decline", "Decline", "拒绝", "卻之"},
    {"accept", "Accept", "接听", "接之"},
    {"calling", "Calling…", "正在呼叫…", "方呼…"},
    {"connecting", "Connecting…", "正在连接…", "方連…"},
    {"waiting", "Waiting for the peer…", "正在等待对方…", "俟彼應…"},
    {"hangUp", "Hang up", "挂断", "掛斷"},
    {"mute", "Mute", "静音", "噤聲"},
    {"unmute", "Unmute", "取消静音", "復聲"},
    {"cameraOff", "Camera off", "关闭摄像头", "閉鏡"},
    {"cameraOn", "Camera on", "打开摄像头", "開鏡"},
    {"switchCamera", "Switch camera", "切换摄像头", "更鏡頭"},
    {"cameraListFailed", "Unable to read the camera list", "无法获取摄像头列表", "取不到鏡頭列表"},
    {"noCamera", "No camera available", "没有可用的摄像头", "冇鏡頭可用"},
    {"switchFailed", "Could not switch camera", "切换摄像头失败", "換鏡頭失敗"},
    {"cameraUnnamed", "Camera ", "摄像头 ", "鏡頭 "},
    {"callEnded", "Call ended", "通话已结束", "話終"},
    {"retry", "Retry", "重试", "重試"},
    {"invalid", "Invalid call request", "通话请求不合法", "通話之請不正"},
};

// By RtcCallEndReason, in its order.
const LocalizedText kEndTexts[] = {
    {"hangup", "Call ended", "通话已结束", "話終"},
    {"declined", "Peer declined the call", "对方拒绝了通话", "彼謝絕此話"},
    {"busy", "Peer is in another call", "对方正在通话中", "彼方在話中"},
    {"noAnswer", "No one answered", "对方无应答", "彼無回應"},
    {"offline", "Peer is offline", "对方离线", "彼等離線"},
    {"notFriends", "You are not friends with this user", "你们还不是好友，无法通话", "爾二人非友，不可通話"},
    {"rateLimited", "Too many requests, please try later", "请求过于频繁，请稍后再试", "請求過頻，請稍後再試"},
    {"invalidRequest", "Invalid call request", "通话请求不合法", "通話之請不正"},
    {"connectFailed", "Connection failed", "连接不上，请检查网络后重试", "連之不果，請查網絡"},
    {"mediaFailed", "Camera or microphone unavailable", "摄像头或麦克风不可用", "鏡頭或麥克風不可用"},
    {"cancelled", "Call cancelled", "通话已取消", "話已罷矣"},
    {"error", "Call failed", "通话出现异常", "通話有異"},
};

// For uid 42 this gives "UID 42", the name shown when neither an alias nor a profile is known.
QString uidName(qint64 uid) { return QStringLiteral("UID ") + QString::number(uid); }
// For uid 42 this gives "U42", the key under which names and profiles are looked up in
// ChatDataService.
QString roomKey(qint64 uid) { return QStringLiteral("U") + QString::number(uid); }

} // namespace

CallPageState::CallPageState(QObject *parent) : QObject(parent), m_tick(new Timer(this))
{
    CallService &calls = CallService::instance();
    // Taken once, here, and compared again in dispose(). A page created while no call exists holds
    // no id and so hangs up nothing later.
    m_pageCallId = calls.callId();
    connect(&calls, &CallService::changed, this, &CallPageState::onServiceChanged);
    connect(&L10n::instance(), &L10n::languageChanged, this, &CallPageState::changed);
    connect(m_tick, &Timer::timeout, this, &CallPageState::changed);
    // The call may already be connected when the page opens, so the tick has to be set up now and
    // not at the next service change.
    onServiceChanged();
}

CallPageState::~CallPageState() { dispose(); }

QString CallPageState::text(const QString &key) { return lookupText(kTexts, key, L10n::instance().language()); }

QString CallPageState::endReasonText(int reason, const QString &language)
{
    // The table has 12 rows, so reasons 0 to 11 index it directly. Anything else, such as the -1
    // that endText() passes when the service has no reason, gets the general "callEnded" text.
    if (reason < 0 || reason >= int(std::size(kEndTexts)))
        return lookupText(kTexts, QStringLiteral("callEnded"), language);
    return textIn(kEndTexts[reason], language);
}

void CallPageState::setPeerUid(qint64 uid)
{
    // m_peerUid starts at 0, so m_uidSet is needed to let a first call with 0 through; later calls
    // with the same uid do not load the profile again.
    if (m_uidSet && uid == m_peerUid)
        return;
    m_peerUid = uid;
    m_uidSet = true;
    // Dropped before changed is emitted, otherwise the new peer would show the previous one's name
    // and avatar until the load finishes.
    m_profile.reset();
    emit changed();
    runDetached(loadProfile(), QStringLiteral("CallPeerName.loadProfile"));
}

QVariantMap CallPageState::texts() const { return L10n::instance().texts(kTexts); }

QString CallPageState::view() const
{
    const CallService &calls = CallService::instance();
    // The service holds one call for the whole app. If it is with uid 7 and this page is for uid
    // 9, the page shows no call whatever the state is. With no peer in the service the state alone
    // decides.
    if (calls.peerUid() && *calls.peerUid() != m_peerUid)
        return QStringLiteral("none");
    switch (calls.state()) {
    case RtcCallState::incoming: return QStringLiteral("incoming");
    case RtcCallState::outgoing:
    case RtcCallState::connecting:
    case RtcCallState::connected: return QStringLiteral("active");
    case RtcCallState::ended:
    case RtcCallState::failed: return QStringLiteral("ended");
    default: return QStringLiteral("none");
    }
}

QString CallPageState::displayName() const
{
    return ChatDataService::instance().roomDisplayName(roomKey(m_peerUid), uidName(m_peerUid));
}

QString CallPageState::initial() const
{
    const QString name = displayName();
    if (name.isEmpty())
        return QStringLiteral("?");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    // Cuts after the first grapheme and not the first QChar, so an emoji or a letter with
    // combining marks stays whole.
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : 1);
}

QString CallPageState::peerName() const
{
    if (!m_profile)
        return uidName(m_peerUid);
    // The empty fallback makes a missing alias recognisable, so that the username can take its
    // place; displayName() passes the UID text there instead.
    const QString alias = ChatDataService::instance().roomDisplayName(roomKey(m_peerUid), QString());
    return alias.isEmpty() ? m_profile->username : alias;
}

QString CallPageState::avatarUrl() const { return m_profile ? m_profile->avatarUrl().value_or(QString()) : QString(); }

QString CallPageState::statusText() const
{
    const CallService &calls = CallService::instance();
    switch (calls.state()) {
    case RtcCallState::outgoing: return text(QStringLiteral("calling"));
    case RtcCallState::connecting: return text(QStringLiteral("connecting"));
    case RtcCallState::connected:
        // Milliseconds since the connection, times 1000, are passed on: 65 seconds give
        // 65,000,000. The value is computed at each read, so the line advances only because the
        // tick emits changed.
        return calls.connectedAt() ? formatCallDuration((nowMs() - calls.connectedAt()->toMSecsSinceEpoch()) * 1000)
                                   : QString();
    default: return {};
    }
}

QString CallPageState::endText() const
{
    const std::optional<RtcCallEndReason> reason = CallService::instance().endReason();
    return endReasonText(reason ? int(*reason) : -1, L10n::instance().language());
}

bool CallPageState::waiting() const
{
    const CallService &calls = CallService::instance();
    // Either a connected state or a remote stream is enough to end the waiting text, whichever
    // comes first.
    return calls.state() != RtcCallState::connected && !calls.hasRemoteStream();
}

void CallPageState::onServiceChanged()
{
    if (m_disposed)
        return;
    // The duration line redraws once a second while the call is connected.
    const bool counting = CallService::instance().connectedAt().has_value()
        && CallService::instance().state() == RtcCallState::connected;
    // The service can report changes in the middle of a connected call. Starting a running timer
    // again would push the next tick back, so it is left alone.
    if (counting && !m_tick->isActive()) {
        m_tick->setSingleShot(false);
        m_tick->start(1000);
    } else if (!counting) {
        m_tick->stop();
    }
    emit changed();
}

void CallPageState::closeEnded() { CallService::instance().resetToIdle(); }

void CallPageState::dispose()
{
    // QML may call this before the destructor does; the flag makes the second run do nothing and
    // also silences coroutines still waiting.
    if (m_disposed)
        return;
    m_disposed = true;
    m_tick->stop();
    // Checked first because the destructor can get here when there is no service, and then there
    // is nothing to disconnect or hang up.
    if (!CallService::exists())
        return;
    CallService &calls = CallService::instance();
    // Done before hangUp(), so changes the hang-up causes do not come back to a page that is
    // leaving.
    disconnect(&calls, nullptr, this, nullptr);
    const RtcCallState state = calls.state();
    // Only this page's own call: a page that showed "No active call" for another peer leaves that call.
    if (m_pageCallId && calls.callId() == m_pageCallId && calls.peerUid() == m_peerUid && state != RtcCallState::idle
        && state != RtcCallState::ended && state != RtcCallState::failed)
        calls.hangUp();
}

void CallPageState::pickCamera() { runDetached(listCameras(), QStringLiteral("CallControls.pickCamera")); }

QCoro::Task<void> CallPageState::listCameras()
{
    QPointer self(this);
    QList<platform::CameraDevice> cameras;
    try {
        cameras = co_await CallService::instance().listCameras();
    } catch (...) {
        appLogger().error(QStringLiteral("Failed to list cameras"), currentFailureText());
        // self must be tested before m_disposed: after the wait the object may be gone, and
        // reading a member would then touch freed memory.
        if (self && !m_disposed)
            SnackbarService::instance().show(text(QStringLiteral("cameraListFailed")));
        co_return;
    }
    if (!self || m_disposed)
        co_return;
    if (cameras.isEmpty()) {
        SnackbarService::instance().show(text(QStringLiteral("noCamera")));
        co_return;
    }
    QVariantList rows;
    for (int i = 0; i < cameras.size(); ++i) {
        // Unnamed cameras are numbered by their place in the list, counted from 1: the one at
        // index 1 becomes "Camera 2" in English, even if the first has its own name.
        const QString label = cameras[i].label.isEmpty()
            ? text(QStringLiteral("cameraUnnamed")) + QString::number(i + 1)
            : cameras[i].label;
        rows.append(QVariantMap{{QStringLiteral("deviceId"), cameras[i].deviceId}, {QStringLiteral("label"), label}});
    }
    emit camerasListed(rows);
}

void CallPageState::chooseCamera(const QString &deviceId)
{
    runDetached(switchTo(deviceId), QStringLiteral("CallControls.switchCamera"));
}

// The id is taken by value because the coroutine outlives the caller's string, which
// chooseCamera() only has by reference.
QCoro::Task<void> CallPageState::switchTo(QString deviceId)
{
    QPointer self(this);
    try {
        co_await CallService::instance().switchCamera(std::move(deviceId));
    } catch (...) {
        appLogger().error(QStringLiteral("Failed to switch camera"), currentFailureText());
        if (self && !m_disposed)
            SnackbarService::instance().show(text(QStringLiteral("switchFailed")));
    }
}

QCoro::Task<void> CallPageState::loadProfile()
{
    // Remembered for the comparison after the request, since setPeerUid() can change m_peerUid
    // while it runs.
    const qint64 uid = m_peerUid;
    ChatDataService &data = ChatDataService::instance();
    std::optional<UserProfile> cached = data.profileFor(roomKey(uid));
    // A profile may be stored under the plain uid as well as under the room key, so both are tried
    // before the server is asked.
    if (!cached)
        cached = data.profileFor(QString::number(uid));
    if (cached) {
        m_profile = cached;
        emit changed();
        co_return;
    }
    const std::optional<SessionContext> session = AuthState::exists() ? AuthState::instance().sessionContext()
                                                                      : std::nullopt;
    if (!session)
        co_return;
    QPointer self(this);
    std::optional<UserProfile> loaded;
    try {
        loaded = co_await api::getUserByUid(session->baseUrl, uid);
    } catch (...) {
        co_return; // the name stays "UID <uid>"
    }
    // An answer for an earlier peer is dropped here: if the page moved from uid 7 to uid 9 during
    // the request, 7's profile must not be shown for 9.
    if (!self || m_disposed || !loaded || uid != m_peerUid)
        co_return;
    ChatDataService::instance().cacheProfile(*loaded);
    m_profile = loaded;
    emit changed();
}

} // namespace pm
