// Fenced frames, the effect context over them and the logging progress callback.
#include "effect_scene.h"

#include <cstring>

// Types 3 and 4 are their own size in bytes; any other type, 0 and 1 among them, takes one byte.
int PixelSizeOf(int pixelType)
{
    return pixelType == 3 || pixelType == 4 ? pixelType : 1;
}

// The frame points into the block's memory, so block_ has to be declared before frame_ in the
// class: members are initialised in declaration order, whatever the order here.
FencedFrame::FencedFrame(const FrameLayout& layout, bool atStart)
    : layout_(layout), block_(layout.Bytes(), atStart),
      frame_(layout.width, layout.height, layout.pixelSize, layout.pixelStep, layout.rowStride,
             block_.data())
{
}

// Copies as many bytes as it is given without checking them against the block, so pass only a
// snapshot of a frame with the same layout.
void FencedFrame::Restore(const std::vector<uint8_t>& bytes) const
{
    memcpy(block_.data(), bytes.data(), bytes.size());
}

// Shared by all scenes, because the callback receives no context to find its own log; renderings
// must therefore run one at a time, each after a ResetProgress.
ProgressLog progressLog;

void ResetProgress(int total, int stopAt)
{
    progressLog = ProgressLog();
    progressLog.expectedTotal = total;
    progressLog.stopAt = stopAt;
}

int __cdecl LogProgress(int done, int total, int flag)
{
    // The number of calls so far is also the row expected next, so the first call must report 0,
    // the second 1, and a skipped or repeated row is counted as out of order.
    if (done != progressLog.calls || total != progressLog.expectedTotal || flag != 1)
        ++progressLog.outOfOrder;
    ++progressLog.calls;
    return done == progressLog.stopAt ? 1 : 0;
}

EffectScene::EffectScene(int pixelType, const FrameLayout& source, const FrameLayout& destination,
                         bool sourceFenceAtStart, bool destinationFenceAtStart)
    : source_(new FencedFrame(source, sourceFenceAtStart)),
      destination_(new FencedFrame(destination, destinationFenceAtStart))
{
    context_.progress = &LogProgress;
    context_.source = source_->frame();
    context_.destination = destination_->frame();
    context_.pixelType = pixelType;
    // Bounds are inclusive, hence the - 1: a 4 by 4 source gives 0 to 3 both ways.
    SetRect(0, 0, source.width - 1, source.height - 1);
}

void EffectScene::SetRect(int left, int top, int right, int bottom)
{
    context_.left = left;
    context_.top = top;
    context_.right = right;
    context_.bottom = bottom;
}

void EffectScene::Fill(Random& random)
{
    for (FencedFrame* frame : {source_.get(), destination_.get()})
        for (size_t i = 0; i < frame->size(); ++i)
            frame->bytes()[i] = (uint8_t)random.Bits();
    for (uint8_t& b : context_.background)
        b = (uint8_t)random.Bits();
    // Reset and ChangedOutside work from these copies, so Fill must come before either, and again
    // after any deliberate change to the starting bytes.
    sourceStart_ = source_->Snapshot();
    destinationStart_ = destination_->Snapshot();
}

void EffectScene::Reset() const
{
    source_->Restore(sourceStart_);
    destination_->Restore(destinationStart_);
}

// Counts destination bytes that differ from their start, leaving out the pixels of the first rows
// of the rectangle. Only pixelSize bytes of each pixel are exempt, so gaps between pixels, row
// padding and the margins must all be unchanged. With 0 rows nothing is exempt.
size_t EffectScene::ChangedOutside(int rows) const
{
    const FencedFrame& frame = *destination_;
    std::vector<bool> covered(frame.size(), false);
    const int k = frame.layout().pixelSize;
    for (int y = context_.top; y < context_.top + rows && y <= context_.bottom; ++y)
        for (int x = context_.left; x <= context_.right; ++x) {
            const size_t offset = frame.Pixel(x, y) - frame.bytes();
            for (int c = 0; c < k; ++c)
                covered[offset + c] = true;
        }
    size_t changed = 0;
    for (size_t i = 0; i < frame.size(); ++i)
        if (!covered[i] && frame.bytes()[i] != destinationStart_[i])
            ++changed;
    return changed;
}

bool EngineAvailable(RippleModule& module)
{
    // -1 means not yet probed; the first answer is kept for the whole process, whichever module is
    // passed later.
    static int known = -1;
    if (known >= 0)
        return known == 1;
    const FrameLayout layout = {4, 4, 1, 1, 4};
    EffectScene scene(1, layout, layout, false, false);
    Random random(1);
    scene.Fill(random);
    ResetProgress(scene.Rows());
    module.beginEffect(scene.context(), nullptr);
    const int result = module.applyEffect(scene.context());
    module.endEffect(scene.context());
    // Success without a single progress call is taken to mean there is no engine. Any other
    // outcome, even a failed rendering, counts as available, so that the tests run and report it.
    known = !(result == 1 && progressLog.calls == 0) ? 1 : 0;
    return known == 1;
}
