// SPDX-License-Identifier: GPL-3.0-or-later
// make_media OUT.webm WIDTH HEIGHT SECONDS [sound]: the WebM fixtures of the playback tests, in a process
// of their own (libmpv's encoder keeps one allocation for good).
#include "MediaEncode.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: make_media OUT.webm WIDTH HEIGHT SECONDS [sound]\n");
        return 2;
    }
    const bool sound = argc == 6 && std::string(argv[5]) == "sound";
    return pm::test::encodeTestPicture(argv[1], std::atoi(argv[2]), std::atoi(argv[3]), std::atof(argv[4]), sound) ? 0
                                                                                                                   : 1;
}
