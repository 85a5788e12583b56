// A rendering of a 50-row rectangle stopped by the host at row k, for every
// k: rows top to top + k - 1 must be exactly what a full rendering writes,
// every other byte of the destination exactly what it was, the result 0, the
// work memory released and the progress calls those of rows 0 to k.
#include <cstring>

#include "effect_scene.h"
#include "iat_patch.h"
#include "stress_parts.h"

namespace
{

// Height of the rendered rectangle, and so the number of stops tried for each variant. The frame
// is 10 rows taller, which leaves 5 rows above and 5 below where a stray write shows.
const int kRows = 50;

// One pixel layout and quality to test. The step is the distance from one pixel to the next and
// may exceed the pixel's size, as with type 1 at step 2, which leaves a gap byte after each pixel.
// The quality ends up as the last number of the parameter text.
struct Variant {
    int pixelType;
    int pixelStep;
    int highQuality;
};

// Rows whose cancelled rendering was exact, as a mask over k.
std::vector<bool> CancelEveryRow(RippleModule& module, GlobalMemoryWatch& watch, FenceWatch& fences,
                                 const Variant& v, PartResult& result)
{
    const int k = PixelSizeOf(v.pixelType);
    const FrameLayout layout = {40, kRows + 10, k, v.pixelStep, 40 * v.pixelStep + 2};
    EffectScene scene(v.pixelType, layout, layout, false, false);
    Random random(v.pixelType * 7 + v.highQuality);
    scene.Fill(random);
    scene.SetRect(3, 5, 36, 5 + kRows - 1);
    const char* text = v.highQuality ? "200 1 30 1" : "200 1 30 0";
    const std::string label = "type " + std::to_string(v.pixelType) + " step " +
                              std::to_string(v.pixelStep) + " quality " +
                              std::to_string(v.highQuality);

    // Starts all false, so a variant whose full rendering fails returns a mask that clears every
    // row of the final count.
    std::vector<bool> exact(kRows, false);
    module.beginEffect(scene.context(), text);
    ResetProgress(kRows);
    if (module.applyEffect(scene.context()) != 1 || progressLog.calls != kRows) {
        result.Fault(label + ": the full rendering failed");
        module.endEffect(scene.context());
        return exact;
    }
    // The reference for every stopped run. It must be copied now, because Reset in the loop puts
    // the starting bytes back over the destination.
    const std::vector<uint8_t> full = scene.destination().Snapshot();
    const FencedFrame& destination = scene.destination();
    // Blocks still held between beginEffect and endEffect are not leaks, so the baseline is
    // counted here, after one complete rendering, and not taken as zero.
    const size_t heldBlocks = watch.Outstanding().size();

    for (int stop = 0; stop < kRows; ++stop) {
        const std::string where = label + ", stopped at row " + std::to_string(stop);
        scene.Reset();
        ResetProgress(kRows, stop);
        const int applied = module.applyEffect(scene.context());
        bool ok = true;
        auto fault = [&](const std::string& what) {
            result.Fault(where + ": " + what);
            ok = false;
        };
        if (applied != 0)
            fault("result " + std::to_string(applied));
        // The callback runs before its row is written, so stopping at row k takes k + 1 calls: for
        // k = 3 the calls are 0, 1, 2 and 3, and only rows 5, 6 and 7 of the frame are written.
        if (progressLog.calls != stop + 1 || progressLog.outOfOrder)
            fault(std::to_string(progressLog.calls) + " progress call(s)");
        if (watch.Outstanding().size() != heldBlocks)
            fault("work memory not released");
        if (fences.Take())
            fault("touched memory outside its frames");
        if (scene.ChangedOutside(stop))
            fault("bytes beyond the written rows changed");
        // Testing ok skips the comparison once a check has failed, and ends it after the first
        // differing row, since the break below leaves only the inner loop.
        for (int y = 5; y < 5 + stop && ok; ++y)
            for (int x = 3; x <= 36; ++x) {
                const size_t offset = destination.Pixel(x, y) - destination.bytes();
                if (memcmp(destination.bytes() + offset, full.data() + offset, k)) {
                    fault("row " + std::to_string(y) + " differs from the full rendering");
                    break;
                }
            }
        exact[stop] = ok;
    }
    module.endEffect(scene.context());
    return exact;
}

} // namespace

PartResult RunCancelRows(const StressSizes&)
{
    PartResult result("cancel_rows");
    FenceWatch fences;
    RippleModule module;
    if (!module.Load(result))
        return result;
    if (!EngineAvailable(module)) {
        result.Unavailable("engine");
        result.Figure("cancel_rows", "unavailable");
        module.Unload();
        return result;
    }
    const Variant variants[] = {{1, 2, 0}, {1, 2, 1}, {0, 1, 0}, {3, 3, 0},
                                {3, 3, 1}, {4, 4, 0}, {4, 4, 1}};
    // A row stays true only if each variant was exact when stopped there; one failing variant is
    // enough to clear it.
    std::vector<bool> exact(kRows, true);
    {
        // The inner scope ends the watch before the module whose handle it was given is unloaded.
        GlobalMemoryWatch watch(module.handle);
        for (const Variant& v : variants) {
            const std::vector<bool> mask = CancelEveryRow(module, watch, fences, v, result);
            for (int k = 0; k < kRows; ++k)
                exact[k] = exact[k] && mask[k];
        }
        if (!watch.Outstanding().empty())
            result.Fault("blocks left after the effect phases ended");
    }
    if (!module.Unload())
        result.Fault("the module stays loaded after FreeLibrary");
    int exactRows = 0;
    for (bool e : exact)
        exactRows += e ? 1 : 0;
    result.Figure("cancel_rows", kRows);
    result.Figure("exact", exactRows);
    result.Figure("variants", (long long)(sizeof variants / sizeof variants[0]));
    return result;
}
