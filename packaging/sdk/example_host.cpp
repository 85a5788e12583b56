// A small host for effect modules: loads a module, builds two frames of the
// frame library over a 64 x 48 RGB picture of its own, runs the module's
// effect phase over the whole picture with the module's default parameters
// and prints the progress the module reports.
//
//   example_host [MODULE.dll]        (default: CircularRipple.dll)
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <fx/host_records.h>
#include <fx/module_exports.h>
#include <fx/orbfrm40.h>

namespace
{

const int kWidth = 64;
const int kHeight = 48;

// The module calls this once per row; 0 lets it go on.
int PrintProgress(int position, int range, int flag)
{
    printf("progress %d of %d (flag %d)\n", position, range, flag);
    return 0;
}

// A picture with something to twist: diagonal colour bands.
std::vector<unsigned char> MakePicture()
{
    std::vector<unsigned char> pixels(kWidth * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            unsigned char* p = &pixels[(y * kWidth + x) * 3];
            p[0] = (unsigned char)((x + y) * 8);
            p[1] = (unsigned char)(x * 4);
            p[2] = (unsigned char)(((x / 8 + y / 8) % 2) * 255);
        }
    return pixels;
}

} // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "CircularRipple.dll";
    HMODULE module = LoadLibraryA(path);
    if (!module) {
        fprintf(stderr, "example_host: cannot load %s (error %lu)\n", path, GetLastError());
        return 1;
    }
    FXBeginEffectFn begin = (FXBeginEffectFn)(void*)GetProcAddress(module, "FXBeginEffect");
    FXApplyEffectFn apply = (FXApplyEffectFn)(void*)GetProcAddress(module, "FXApplyEffect");
    FXEndEffectFn end = (FXEndEffectFn)(void*)GetProcAddress(module, "FXEndEffect");
    if (!begin || !apply || !end) {
        fprintf(stderr, "example_host: %s has no effect phase\n", path);
        FreeLibrary(module);
        return 1;
    }

    // The destination starts as a copy of the source: pixels the module does
    // not write keep their values.
    std::vector<unsigned char> source = MakePicture();
    std::vector<unsigned char> destination = source;
    CFrame sourceFrame(kWidth, kHeight, 3, 3, kWidth * 3, source.data());
    CFrame destinationFrame(kWidth, kHeight, 3, 3, kWidth * 3, destination.data());

    // The host owns the record; the module writes only its private block.
    FXEffectContext context;
    memset(&context, 0, sizeof context);
    context.progress = &PrintProgress;
    context.source = &sourceFrame;
    context.destination = &destinationFrame;
    context.pixelType = FX_PIXEL_RGB;
    context.left = 0;
    context.top = 0;
    context.right = kWidth - 1;
    context.bottom = kHeight - 1;

    int done = 0;
    if (begin(&context, nullptr)) // null text: the module's default parameters
        done = apply(&context);
    end(&context);
    FreeLibrary(module);

    int changed = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
        changed += memcmp(&source[i * 3], &destination[i * 3], 3) != 0;
    printf("%s: %d of %d pixels changed\n", done ? "done" : "failed", changed, kWidth * kHeight);
    return done ? 0 : 1;
}
