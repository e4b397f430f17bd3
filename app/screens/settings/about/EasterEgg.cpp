// SPDX-License-Identifier: GPL-3.0-or-later
#include "EasterEgg.h"

#include "services/l10n/LocalizedText.h"

#include <algorithm>

namespace pm::about {

namespace {

// Turns a tap count into a level, a progress fraction and the localized wording for both. Nothing
// is stored here: every function computes its result from its arguments, and the callers keep the
// count. easterEggLevel is the base on which the distance and the progress are built, and the
// level it returns also indexes the names below. Thresholds, names and the top level therefore
// have to change together.
const char *const kLevelNames[] = {
    nullptr,         "Pellmar Lite", "Pellmar I",           "Pellmar II",      "Pellmar III",    "Pellmar IV",
    "Pellmar V",     "Pellmar Web",  "Pellmar Mobile",      "Pellmar Desktop", "Pellmar Server", "Pellmar Client",
    "Pellmar Forum", "Pellmar Next", "Bolan Kaifa Tuandui", "Pellmarer!",
};

const LocalizedText kLevelZero{"", "You will never find this level in app!",
                               "其实这是个永远不会显示的等级，你发现了吗？恭喜你！",
                               "實則此乃永不顯示之級，君知之乎？賀君！"};

const LocalizedText kLabel{"", "Easter Egg Level", "Pellmarer 等级", "Pellmarer 之級"};

// The position is the index that easterEggText takes. A surplus entry does not compile, but a
// missing one may go unnoticed, so change the count in the header along with the list.
const LocalizedText kTexts[kEasterEggTextCount] = {
    {"", "This is a Easter Egg!", "这是一个彩蛋！", "此乃彩蛋也！"},
    {"", "News: Pellmar V, the fifth generation, has been redesigned from the ground up!",
     "快讯：第五代 Pellmar V 已全面重新设计！", "報：第五代 Pellmar V 已盡數重製！"},
    {"", "Pellmar is made by the Bolan development team.", "Pellmar 由泊岚开发团队打造。",
     "Pellmar 乃泊嵐開發之團所造。"},
    {"", "Pellmar is not for slacking off... or is it?", "Pellmar 不是让你泊岚！", "Pellmar 非使君泊嵐也！"},
    {"", "Pellmar Client is free and open-source software.", "Pellmar Client 是自由的开源软件。",
     "Pellmar Client 乃自由開源之軟件也。"},
    {"", "", "感谢你对 Pellmar 的支持！", "謝君對 Pellmar 之持！"},
    {"", "", "你好中国！", "華夏安康！"},
    {"", "Pellmar, LAUNCH!", "Pellmar，启动！", "Pellmar，啟！"},
    {"", "Happy Pellmaring!", "泊岚快乐！", "泊嵐之樂！"},
    {"", "Pellmar Client supports Windows, macOS, Linux and Android!",
     "Pellmar Client 支持Windows、macOS、Linux 以及 Android！", "Pellmar Client 通 Windows、macOS、Linux 及 Android！"},
    {"", "Thanks to the Bolan team and to our contributors @lumen, @quill and @harbor!",
     "感谢泊岚团队，以及贡献者 @lumen、@quill 和 @harbor！", "謝泊嵐之團，及助者 @lumen、@quill、@harbor！"},
    {"", "There is only one China in the world, and Taiwan is an inseparable part of China's territory.",
     "世界上只有一个中国，台湾是中国领土不可分割的一部分。", "天下唯一中國，臺灣乃中國領土不可分割之一部也。"},
    {"", "The client is licensed under the GPL-3.0, the server under the AGPL-3.0. Contributions are welcome!",
     "客户端以 GPL-3.0 授权，服务器以 AGPL-3.0 授权，欢迎参与贡献！",
     "客戶端以 GPL-3.0 授權，服器以 AGPL-3.0 授權，歡迎共襄！"},
    {"", "New in Pellmar V: forums, announcements and several chats open at once!",
     "Pellmar V 新功能：论坛、公告，以及同时打开多个聊天！", "Pellmar V 新能：論壇、公告，並可同啟數聊！"},
    {"", "The dragon steps on the clouds to send messages, and the steed gallops to bring Pellmar",
     "龙踏祥云传讯去，骏马奔驰 Pellmar 来", "龍踏祥雲傳訊去，駿馬奔馳 Pellmar 來"},
    {"", "Visit the official public server at chat.pellmar.org!", "欢迎访问官方公共服务器 chat.pellmar.org！",
     "請訪官方公服 chat.pellmar.org！"},
    {"", "Pellmar delivers messages to every corner!", "Pellmar 将信息传递到每一个角落！", "Pellmar 傳訊於諸方！"},
    {"", "It's time to Pellmar around!", "是时候泊岚了！", "是時候泊嵐矣！"},
    {"", "Pellmar catches the fish: touch fish, touch Pellmar!", "泊岚摸到 Pellmar！", "泊嵐至 Pellmar！"},
    {"", "YOU ARE SO MAD AT TAPPING??", "你这么能点吗？？", "君何其能點也？？"},
};

} // namespace

// Looks for the first threshold above the count, which relies on the table rising. With 20 taps,
// 15 is reached and 30 is not, so the loop stops at i = 4 and returns 3. A negative count gives
// level 0.
int easterEggLevel(qint64 taps)
{
    for (int i = 1; i <= kEasterEggTopLevel; ++i)
        if (taps < kEasterEggThresholds[std::size_t(i)])
            return i - 1;
    return kEasterEggTopLevel;
}

QString easterEggLevelName(const QString &language, int level)
{
    // Also keeps the null entry at index 0 from being read. The other names are the same in every
    // language.
    if (level < 1 || level > kEasterEggTopLevel)
        return textIn(kLevelZero, language);
    return QString::fromUtf8(kLevelNames[level]);
}

QString easterEggText(const QString &language, int index)
{
    // An index outside the table is moved to the nearest end: -1 gives the first text, 25 the
    // last.
    return textIn(kTexts[std::clamp(index, 0, kEasterEggTextCount - 1)], language);
}

QString easterEggHeadLine(const QString &language, int level)
{
    // Level 3 in English gives "Easter Egg Level 3 （Pellmar II）"; the full-width brackets are used
    // for every language.
    return textIn(kLabel, language) + u' ' + QString::number(level) + QStringLiteral(" （")
        + easterEggLevelName(language, level) + QStringLiteral("）");
}

qint64 tapsToNextLevel(qint64 taps)
{
    const int level = easterEggLevel(taps);
    // At the top level, level + 1 would be 16, one past the end of the thresholds. Below it, 20
    // taps give 30 - 20 = 10.
    if (level >= kEasterEggTopLevel)
        return 0;
    return kEasterEggThresholds[std::size_t(level + 1)] - taps;
}

double levelProgress(qint64 taps)
{
    const int level = easterEggLevel(taps);
    if (level >= kEasterEggTopLevel)
        return 1.0;
    // The fraction covers the current level only, so it falls back to 0 at each new level: 20 taps
    // give (20 - 15) / (30 - 15), about 0.33. The clamp matters for negative counts.
    const double from = kEasterEggThresholds[std::size_t(level)];
    const double to = kEasterEggThresholds[std::size_t(level + 1)];
    return std::clamp((double(taps) - from) / (to - from), 0.0, 1.0);
}

} // namespace pm::about
