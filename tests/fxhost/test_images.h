// Small pictures for fxhost's tests and their files, written and read by
// the tests' own codecs (Netpbm by hand, PNG and BMP with stb), so that
// fxhost's image code is checked against code it does not share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    int channels = 0;            // 1 grey, 3 RGB, 4 RGBA, bytes in that order
    std::vector<uint8_t> pixels; // packed rows

    uint8_t* At(int x, int y) { return pixels.data() + ((size_t)y * width + x) * channels; }
    const uint8_t* At(int x, int y) const
    {
        return pixels.data() + ((size_t)y * width + x) * channels;
    }
};

// A picture whose every byte differs from its neighbours' in a way that
// depends on the position and the channel, so that shifted, swapped or
// dropped bytes show.
Picture PatternPicture(int width, int height, int channels);

// Netpbm: P5 for grey, P6 for RGB, or P7 (PAM) for every kind.
void WriteNetpbm(const std::wstring& path, const Picture& picture, bool pam);
// Reads a P5, P6 or P7 file as fxhost writes them; a picture of width 0
// when the file is not one.
Picture ReadNetpbm(const std::wstring& path);

// PNG and BMP through stb; reading gives the channels the file holds.
void WritePng(const std::wstring& path, const Picture& picture);
void WriteBmp(const std::wstring& path, const Picture& picture);
Picture ReadPng(const std::wstring& path);

// The first place where two pictures differ, or empty when they are equal.
std::string FirstDifference(const Picture& expected, const Picture& actual);
