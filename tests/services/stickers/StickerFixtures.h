// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sticker files of each kind the tile draws, made in memory.
#include "../transfer/intake/IntakeFixtures.h"

#include <QImage>

namespace pm::test {

/// A Lottie animation: a square moving across w x h over the given number of frames at 30 fps.
inline QByteArray lottieJson(int frames = 30, int w = 100, int h = 100)
{
    return QStringLiteral(
               R"({"v":"5.5.2","fr":30,"ip":0,"op":%1,"w":%2,"h":%3,"nm":"t","ddd":0,"assets":[],"layers":[)"
               R"({"ddd":0,"ind":1,"ty":4,"nm":"s","sr":1,"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},)"
               R"("p":{"a":1,"k":[{"t":0,"s":[10,50,0],"e":[90,50,0],"i":{"x":[0.5],"y":[0.5]},"o":{"x":[0.5],"y":[0.5]}},{"t":%4}]},)"
               R"("a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},"ao":0,"shapes":[{"ty":"gr","it":[)"
               R"({"ty":"rc","d":1,"s":{"a":0,"k":[30,30]},"p":{"a":0,"k":[0,0]},"r":{"a":0,"k":0}},)"
               R"({"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100}},)"
               R"({"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}}]}],)"
               R"("ip":0,"op":%1,"st":0,"bm":0}]})")
        .arg(frames)
        .arg(w)
        .arg(h)
        .arg(std::max(1, frames - 1))
        .toUtf8();
}

inline QByteArray tgsSticker(int frames = 30, int w = 100, int h = 100) { return gzipped(lottieJson(frames, w, h)); }

inline QByteArray pngSticker(int w = 64, int h = 32)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30));
    return encodeImage(image, "png");
}

inline QByteArray svgSticker()
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="100"><rect width="50" height="100" fill="blue"/></svg>)";
}

} // namespace pm::test
