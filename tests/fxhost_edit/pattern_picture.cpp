// Writes a pattern picture whose every pixel differs from its neighbours,
// for the screenshot test's 100 % view, where a region shifted by one pixel
// must show:
//   edit_pattern_picture.exe OUT.png WIDTH HEIGHT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "test_images.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: edit_pattern_picture OUT.png WIDTH HEIGHT\n");
        return 2;
    }
    const int width = _wtoi(argv[2]), height = _wtoi(argv[3]);
    if (width <= 0 || height <= 0) {
        fprintf(stderr, "edit_pattern_picture: the size must be positive\n");
        return 2;
    }
    WritePng(argv[1], PatternPicture(width, height, 3));
    return 0;
}
