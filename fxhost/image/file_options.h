// What a command asks of the reading and the writing of an image file.
#pragma once

#include <optional>

struct ReadOptions {
    int frame = 1;           // of a file of several frames or pages, from 1
    bool frameAsked = false; // false: a file of several frames gets a warning
};

struct WriteOptions {
    std::optional<int> jpegQuality; // 1 to 100; default: the input JPEG's, else 92
};
