// Rendering into the preview: the fitted copy, or the whole picture for the
// 100 % view, each with a destination of its own, cancelled by waiting input.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "base/host_error.h"
#include "edit/preview/preview_pane.h"

// The preview's progress callback carries no context: whether the render in
// progress may be cancelled, and whether it was, are process-wide.
static bool s_cancellable = false;
static bool s_cancelled = false;

// Input that may change the parameters or the view waits in the queue: a
// key, a mouse button, a posted message, or a mouse move while a window
// holds the capture (a slider's thumb, a pan or the divider being dragged).
// Plain mouse moves do not count, so that moving the pointer never starves
// the preview.
static bool ParameterInputWaiting()
{
    const DWORD waiting =
        HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_MOUSEMOVE));
    if (waiting & (QS_KEY | QS_MOUSEBUTTON | QS_POSTMESSAGE))
        return true;
    return (waiting & QS_MOUSEMOVE) && GetCapture();
}

static int __cdecl PreviewProgress(int, int, int)
{
    if (s_cancellable && ParameterInputWaiting())
        s_cancelled = true;
    return s_cancelled ? 1 : 0;
}

static bool SameRect(const EffectRect& a, const EffectRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void PreviewPane::ResetSlot(Slot& slot, const Image& source, const EffectRect& rect)
{
    slot.work = CopyImage(source);
    slot.rendered = Image();
    slot.workRect.reset();
    slot.renderedRect.reset();
    slot.rect = rect;
    slot.haveRender = slot.finished = slot.failed = false;
}

// The destination must hold the source wherever the module does not write:
// outside the slot's rectangle. A buffer last rendered with another
// rectangle, or not yet made, becomes a copy of the source again.
static void PrepareDestination(Image& work, std::optional<EffectRect>& workRect,
                               const Image& source, const EffectRect& rect)
{
    if (work.width == source.width && work.height == source.height &&
        (!workRect || SameRect(*workRect, rect)))
        return;
    if (work.width == source.width && work.height == source.height)
        memcpy(work.pixels.get(), source.pixels.get(), source.Bytes());
    else
        work = CopyImage(source);
    workRect.reset();
}

PreviewPane::RenderResult PreviewPane::RenderSlot(Slot& slot, Image& source,
                                                  const std::optional<std::string>& text,
                                                  bool cancellable)
{
    EffectOutcome outcome;
    try {
        PrepareDestination(slot.work, slot.workRect, source, slot.rect);
        EffectSettings settings = m_settings;
        settings.parameterText = text;
        settings.rect = slot.rect;
        settings.progress = &PreviewProgress;
        s_cancellable = cancellable;
        s_cancelled = false;
        outcome = RunEffect(m_exports, source, slot.work, settings);
        s_cancellable = false;
        slot.workRect = slot.rect;
    } catch (const HostError&) {
        outcome.result = EffectResult::ApplyFailed;
    } catch (const std::bad_alloc&) {
        outcome.result = EffectResult::ApplyFailed;
    }
    if (outcome.result != EffectResult::Done && s_cancelled)
        return RenderResult::Cancelled;
    slot.finished = true;
    slot.finishedText = text;
    slot.failed = outcome.result != EffectResult::Done;
    if (slot.failed)
        return RenderResult::Failed;
    // Each buffer's rectangle goes with it.
    std::swap(slot.work, slot.rendered);
    std::swap(slot.workRect, slot.renderedRect);
    slot.haveRender = true;
    slot.seconds = outcome.applySeconds;
    return RenderResult::Done;
}

PreviewPane::RenderResult PreviewPane::Render(const std::optional<std::string>& text,
                                              bool cancellable)
{
    if (m_fittedFor.cx < 0)
        FitToWindow();
    const RenderResult result = m_actualSize ? RenderSlot(m_full, m_image, text, cancellable)
                                             : RenderSlot(m_fit, m_scaled, text, cancellable);
    if (result == RenderResult::Done)
        UpdateDisplay();
    return result;
}

bool PreviewPane::NeedsRender(const std::optional<std::string>& text) const
{
    const Slot& slot = ViewSlot();
    return !slot.finished || slot.finishedText != text;
}

bool PreviewPane::RenderFailed() const
{
    return ViewSlot().finished && ViewSlot().failed;
}

double PreviewPane::LastRenderSeconds() const
{
    return ViewSlot().seconds;
}
