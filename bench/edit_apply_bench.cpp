// edit_apply_bench MODULE INPUT OUTPUT: fxhost edit's Apply measured as a
// person meets it. Reads the input, opens edit's window (hidden) over it with
// the module's default parameters over the whole picture, presses Apply once
// and prints its wall time and the process's peak memory, for the file
// benchmark to set beside fxhost apply of the same files.
#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "base/host_error.h"
#include "base/text_util.h"
#include "edit/edit_window.h"
#if __has_include("image/codecs/wic_io.h")
#include "image/codecs/wic_io.h"
#else
#include "image/wic_io.h" // the folders of earlier versions, for a measurement beside them
#endif
#include "image/image_io.h"
#include "run/effect_module.h"

static double Now()
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return (double)count.QuadPart / (double)frequency.QuadPart;
}

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: edit_apply_bench MODULE INPUT OUTPUT\n");
        return 2;
    }
    try {
        INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&classes);
        ComSession com;
        EffectModule module(argv[1]);
        EditOptions options;
        options.apply.input = argv[2];
        options.apply.output = argv[3];
        Image image = ReadImage(options.apply.input);
        EffectSettings settings;
        settings.pixelType = image.channels;
        settings.rect = EffectRect{0, 0, image.width - 1, image.height - 1};
        EditWindow window(RequireEffectExports(module), RequireParmsExports(module), image,
                          settings, options);
        window.Create(SIZE{800, 600});
        const double start = Now();
        window.Apply();
        const double seconds = Now() - start;
        PROCESS_MEMORY_COUNTERS memory = {sizeof memory};
        GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
        printf("edit_apply_s=%.3f peak_working_set_mb=%.1f peak_committed_mb=%.1f status=%s\n",
               seconds, memory.PeakWorkingSetSize / 1e6, memory.PeakPagefileUsage / 1e6,
               Utf8(window.StatusText()).c_str());
        window.Close();
        return 0;
    } catch (const HostError& error) {
        fprintf(stderr, "edit_apply_bench: %s\n", error.what());
        return error.ExitCode();
    }
}
