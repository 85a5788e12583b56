// The host side of an effect phase: fenced source and destination frames of
// the stand-in frame library, an FXEffectContext over them, and a progress
// callback that logs every call and can stop the rendering at a chosen row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <fx/host_records.h>
#include <fx/orbfrm40.h>

#include "fenced_memory.h"
#include "random_source.h"
#include "ripple_module.h"

// Bytes per pixel for a pixel type: 3 and 4 are themselves, every other type
// uses one-byte frames (types 0 and 1 render, the others write nothing).
int PixelSizeOf(int pixelType);

struct FrameLayout {
    int width;
    int height;
    int pixelSize;
    int pixelStep;
    int rowStride;
    // Bytes from the first pixel's first byte to the last pixel's last byte.
    size_t Bytes() const
    {
        return (size_t)rowStride * (height - 1) + (size_t)pixelStep * (width - 1) + pixelSize;
    }
};

// A frame whose pixel memory is exactly the bytes it covers, with a no-access
// page right after the last byte (or right before the first, with atStart).
class FencedFrame
{
  public:
    FencedFrame(const FrameLayout& layout, bool atStart);
    CFrame* frame() { return &frame_; }
    const FrameLayout& layout() const { return layout_; }
    uint8_t* bytes() const { return block_.data(); }
    size_t size() const { return layout_.Bytes(); }
    uint8_t* Pixel(int x, int y) const
    {
        return block_.data() + (size_t)y * layout_.rowStride + (size_t)x * layout_.pixelStep;
    }
    std::vector<uint8_t> Snapshot() const { return {bytes(), bytes() + size()}; }
    void Restore(const std::vector<uint8_t>& bytes) const;

  private:
    FrameLayout layout_;
    FencedBlock block_;
    CFrame frame_;
};

// What the progress callback saw in the current rendering.
struct ProgressLog {
    int calls = 0;
    // Calls whose values were not (row, total, 1) in order.
    int outOfOrder = 0;
    int expectedTotal = 0;
    // The row (done value) at which the callback answers "stop"; -1 never.
    int stopAt = -1;
};
extern ProgressLog progressLog;
// Starts a new log for a rendering of total rows that stops at stopAt.
void ResetProgress(int total, int stopAt = -1);
int __cdecl LogProgress(int done, int total, int flag);

// A source and a destination frame of one layout each and a context over an
// inclusive rectangle of them.
class EffectScene
{
  public:
    EffectScene(int pixelType, const FrameLayout& source, const FrameLayout& destination,
                bool sourceFenceAtStart, bool destinationFenceAtStart);

    FXEffectContext* context() { return &context_; }
    FencedFrame& source() { return *source_; }
    FencedFrame& destination() { return *destination_; }
    void SetRect(int left, int top, int right, int bottom);
    int Rows() const { return context_.bottom - context_.top + 1; }

    // Fills both frames with random bytes (different ones) and keeps them as
    // the starting state.
    void Fill(Random& random);
    // Puts both frames back as Fill left them.
    void Reset() const;
    bool SourceUnchanged() const { return source_->Snapshot() == sourceStart_; }
    bool DestinationUnchanged() const { return destination_->Snapshot() == destinationStart_; }
    const std::vector<uint8_t>& DestinationStart() const { return destinationStart_; }
    // The destination's bytes that no pixel of rows [top, top + rows) of the
    // rectangle covers: the rest of the frame, gaps between pixels included.
    // Returns how many of them differ from the starting state.
    size_t ChangedOutside(int rows) const;

  private:
    FXEffectContext context_{};
    std::unique_ptr<FencedFrame> source_, destination_;
    std::vector<uint8_t> sourceStart_, destinationStart_;
};

// A rendering of the module's engine has been seen: a normal effect phase on
// a small scene calls the progress callback (a module whose engine is not
// there yet returns 1 without any).
bool EngineAvailable(RippleModule& module);
