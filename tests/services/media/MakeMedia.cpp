// SPDX-License-Identifier: GPL-3.0-or-later
// make_media OUT.webm WIDTH HEIGHT SECONDS: the WebM fixtures of the playback tests, in a process
// of their own (libmpv's encoder keeps one allocation for good).
#include "MediaEncode.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_media OUT.webm WIDTH HEIGHT SECONDS\n");
        return 2;
    }
    return pm::test::encodeTestPicture(argv[1], std::atoi(argv[2]), std::atoi(argv[3]), std::atof(argv[4])) ? 0 : 1;
}
