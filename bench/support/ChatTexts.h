// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Deterministic chat-like texts for the store's benchmarks.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <random>

namespace pm::bench {

// Deterministic chat-like texts: English, Chinese, or both, 20 to 200 characters.
class TextMaker {
public:
    // The seed fixes the whole sequence: each text uses up draws from m_rng, so equal seeds give
    // equal texts only when the calls come in the same order.
    explicit TextMaker(quint64 seed) : m_rng(seed)
    {
        for (const char *w : {"deploy", "server", "merge",   "review",   "lunch",  "meeting",  "update",  "release",
                              "build",  "test",   "coffee",  "tomorrow", "please", "thanks",   "branch",  "client",
                              "design", "ticket", "network", "database", "search", "message",  "weekend", "photo",
                              "video",  "call",   "later",   "today",    "quick",  "question", "answer",  "fixed",
                              "broken", "config", "window",  "screen",   "again",  "hello",    "world"})
            m_words << QString::fromLatin1(w);
        const QString han = QStringLiteral(
            "我们你他她的是了在有和不这个人中大为上们来到时要就出会可也对生能而子那得于着下自之年过发后作里用道行所然家"
            "种事成方多经么去法学如都同现当没动面起看定天分还进好小部其些主样理心本前开但因只从想实日军者意无力它与长把机"
            "十民第公此已工使情明性知全三又关点正业外将两高间由问很最重并物手应战向头文体政美相见被利什二等产或新己制身果"
            "加西斯月话合回特代内信表化老给世位次度门任常先海通教儿原东声提立及比员解水名真论处走义各入几口认条平系气题活"
            "服务器代码审查合并部署会议午饭明天周末照片视频电话问题回答修复配置窗口屏幕");
        // Each of these characters is a single UTF-16 unit, so one QChar holds it whole.
        // Characters that occur twice in the string, such as 明, are drawn twice as often.
        for (QChar c : han)
            m_han << c;
    }

    QString next()
    {
        const int target = pick(20, 200);
        const int kind = pick(0, 9); // 0..5 English, 6..8 Chinese, 9 both
        QString text;
        while (text.size() < target) {
            // Kind 9 draws again on each round, so one text can change language midway.
            const bool english = kind <= 5 || (kind == 9 && pick(0, 1) == 0);
            if (english) {
                // Only an English word puts a space before itself; Chinese runs join directly.
                if (!text.isEmpty())
                    text += QLatin1Char(' ');
                text += m_words.at(pick(0, int(m_words.size()) - 1));
                if (pick(0, 9) == 0)
                    text += QString::number(pick(0, 999));
            } else {
                for (int n = pick(2, 6); n > 0; --n)
                    text += m_han.at(pick(0, int(m_han.size()) - 1));
                if (pick(0, 5) == 0)
                    text += QStringLiteral("，");
            }
        }
        // The last piece may overshoot: with a target of 20, 18 characters plus " deploy" make 25,
        // and the cut leaves " d" of it.
        return text.left(target);
    }

    // Both ends are included, hence the size() - 1 in the callers; lo must not exceed hi.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

private:
    std::mt19937_64 m_rng;
    QStringList m_words;
    QList<QChar> m_han;
};

} // namespace pm::bench
