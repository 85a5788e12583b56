// Renders with random values in every parameter field, random frames from
// 1 x 1 to 64 x 64 of every pixel type (pixel steps above 1 for the one-byte
// types, padded rows) fenced by no-access pages on one side or the other,
// and random rectangles inside them. None may fault, touch a byte outside
// its rectangle's pixels, write the source, or return anything but 1; the
// pixels outside the inscribed ellipse must be copies of their own source.
#include <climits>
#include <cstdio>
#include <cstring>

#include "effect_scene.h"
#include "stress_parts.h"

namespace
{

// One draw in five takes an edge value, two a moderate angle and two any 32-bit number. INT_MIN is
// among the edges because it has no positive counterpart in 32 bits.
int32_t RandomDegrees(Random& random)
{
    static const int32_t special[] = {0, 1, -1, 359, 360, 720, -450, INT_MAX, INT_MIN};
    switch (random.Between(0, 4)) {
    case 0:
        return special[random.Between(0, 8)];
    case 1:
    case 2:
        return random.Between(-1000, 1000);
    default:
        return random.Int32();
    }
}

// Split like RandomDegrees. The moderate range of -20 to 600 passes both ends of the 10 to 500
// that the dialog's slider allows.
int32_t RandomWidth(Random& random)
{
    static const int32_t special[] = {0, 1, -1, 2, 719, INT_MAX, INT_MIN};
    switch (random.Between(0, 4)) {
    case 0:
        return special[random.Between(0, 6)];
    case 1:
    case 2:
        return random.Between(-20, 600);
    default:
        return random.Int32();
    }
}

// A quarter of the flags are any 32-bit number, so values other than 0 and 1 are tried as well.
int32_t RandomFlag(Random& random)
{
    return random.OneIn(4) ? random.Int32() : random.Between(0, 1);
}

// One draw in 40 leaves the four rendering types, half of the time for 2. The arbitrary number can
// still happen to be a rendering type, so the caller tests the value it gets.
int RandomPixelType(Random& random)
{
    static const int types[] = {0, 1, 3, 4};
    if (random.OneIn(40))
        return random.OneIn(2) ? 2 : random.Int32();
    return types[random.Between(0, 3)];
}

FrameLayout RandomLayout(Random& random, int width, int height, int k)
{
    FrameLayout layout;
    layout.width = width;
    layout.height = height;
    layout.pixelSize = k;
    layout.pixelStep = k == 1 ? random.Between(1, 4) : k;
    // Half of the frames have padded rows. With 10 pixels, a step of 3 and 4 bytes of padding, a
    // row takes 34 bytes.
    layout.rowStride = width * layout.pixelStep + (random.OneIn(2) ? 0 : random.Between(1, 5));
    return layout;
}

// Pixels outside the inscribed ellipse (well outside, so that no rounding
// question arises) that are not copies of their own source pixel.
int CornerMismatches(EffectScene& scene)
{
    const FXEffectContext& c = *scene.context();
    const int k = PixelSizeOf(c.pixelType);
    const int w = c.right - c.left + 1, h = c.bottom - c.top + 1;
    // The halves are whole-number divisions: from left 0, widths 4 and 5 both put the centre at 2.
    const double cx = c.left + w / 2, cy = c.top + h / 2;
    // Stretches the shorter axis to the longer one, so that the ellipse can be tested as a circle.
    // In an 8 x 4 rectangle dy is doubled and the radius is 4; when the height is larger, dx is
    // stretched instead.
    double xMul = 1, xDiv = 1, yMul = w, yDiv = h, extent = w;
    if (w < h) {
        xMul = h, xDiv = w, yMul = 1, yDiv = 1, extent = h;
    }
    const double radius = extent * 0.5, radius2 = radius * radius;
    int mismatches = 0;
    for (int y = c.top; y <= c.bottom; ++y) {
        const double dy = (y - cy) * yMul / yDiv;
        for (int x = c.left; x <= c.right; ++x) {
            const double dx = (x - cx) * xMul / xDiv;
            // Pixels inside or on the edge are skipped. In the 8 x 4 case at 0,0 pixel 0,0 gives
            // 16 + 16 = 32, above 16, and is compared; pixel 0,2 gives exactly 16 and is not.
            if (dx * dx + dy * dy <= radius2 * (1 + 1e-9))
                continue;
            // Compares the pixel's own bytes only; the gaps between pixels are covered by
            // ChangedOutside.
            if (memcmp(scene.destination().Pixel(x, y), scene.source().Pixel(x, y), k))
                ++mismatches;
        }
    }
    return mismatches;
}

} // namespace

PartResult RunRandomRenders(const StressSizes& sizes)
{
    PartResult result("random_renders");
    FenceWatch fences;
    RippleModule module;
    if (!module.Load(result))
        return result;
    // Asked once, before the loop. Without an engine the return values, fences and untouched bytes
    // are still checked, and only the progress and ellipse checks are left out.
    const bool engine = EngineAvailable(module);
    if (!engine)
        result.Unavailable("engine");
    Random random(sizes.randomStart ^ 0x52D1);
    long long pixels = 0;
    int count = 0;
    for (; count < sizes.renders; ++count) {
        const int pixelType = RandomPixelType(random);
        const int k = PixelSizeOf(pixelType);
        const bool renders = pixelType == 0 || pixelType == 1 || pixelType == 3 || pixelType == 4;
        const int width = random.Between(1, 64), height = random.Between(1, 64);
        // Source and destination share their size but draw step, padding and fence side
        // separately, so code that uses one frame's layout for the other gets caught.
        EffectScene scene(pixelType, RandomLayout(random, width, height, k),
                          RandomLayout(random, width, height, k), random.OneIn(2), random.OneIn(2));
        scene.Fill(random);
        const int left = random.Between(0, width - 1), top = random.Between(0, height - 1);
        // Right is drawn from left upward and bottom from top, so the inclusive rectangle has at
        // least one pixel and stays in the frame: with width 10 and left 7, right is 7 to 9.
        scene.SetRect(left, top, random.Between(left, width - 1), random.Between(top, height - 1));

        char text[64];
        // Four 32-bit numbers of at most 11 characters, three blanks and the zero take 48 of the
        // 64 bytes.
        sprintf(text, "%d %d %d %d", (int)RandomDegrees(random), (int)RandomFlag(random),
                (int)RandomWidth(random), (int)RandomFlag(random));
        char where[160];
        sprintf(where, "render '%s' type %d frame %dx%d rect %d,%d-%d,%d", text, pixelType, width,
                height, scene.context()->left, scene.context()->top, scene.context()->right,
                scene.context()->bottom);

        // Clears the calls logged by the engine probe or the previous render, so the count below
        // belongs to this one.
        ResetProgress(scene.Rows());
        const int begun = module.beginEffect(scene.context(), text);
        const int applied = module.applyEffect(scene.context());
        module.endEffect(scene.context());
        // Taken after all three calls, so an access outside the frames in any of them is put down
        // to this render.
        const int touched = fences.Take();
        pixels += (long long)scene.Rows() * (scene.context()->right - scene.context()->left + 1);

        if (begun != 1 || applied != 1)
            result.Fault(std::string(where) + ": gave " + std::to_string(begun) + ", " +
                         std::to_string(applied));
        if (touched)
            result.Fault(std::string(where) + ": touched memory outside its frames");
        if (!scene.SourceUnchanged())
            result.Fault(std::string(where) + ": wrote the source");
        // For a type that doesn't render, zero rows are allowed to change, so the whole
        // destination must still be as Fill left it.
        if (const size_t changed = scene.ChangedOutside(renders ? scene.Rows() : 0))
            result.Fault(std::string(where) + ": changed " + std::to_string(changed) +
                         " destination byte(s) outside the rectangle's pixels");
        // One call per row is expected for every pixel type, including those that write nothing.
        if (engine && (progressLog.calls != scene.Rows() || progressLog.outOfOrder))
            result.Fault(std::string(where) + ": " + std::to_string(progressLog.calls) +
                         " progress call(s), " + std::to_string(progressLog.outOfOrder) +
                         " out of order");
        // The frames hold different random bytes, so a corner pixel the engine failed to copy will
        // nearly always show as a mismatch.
        if (renders && engine)
            if (const int corners = CornerMismatches(scene))
                result.Fault(std::string(where) + ": " + std::to_string(corners) +
                             " pixel(s) outside the ellipse are not their own source");
    }
    if (!module.Unload())
        result.Fault("the module stays loaded after FreeLibrary");
    result.Figure("random_renders", count);
    result.Figure("faults", result.Faults());
    result.Figure("pixels", pixels);
    return result;
}
