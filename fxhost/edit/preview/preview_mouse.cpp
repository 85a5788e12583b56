// The preview under the mouse: the split view's divider dragged, the 100 %
// view panned by dragging or with the wheel, and the effect rectangle drawn
// over the fitted picture (a double click gives back the whole picture).
#include <cstdlib>

#include "edit/preview/preview_image.h"
#include "edit/preview/preview_pane.h"
#include "edit/preview/preview_view.h"

// How near the divider a press takes it, in pixels either side.
static const int kDividerReach = 5;
// One notch of the wheel pans by this fraction of the view.
static const int kWheelStepDivisor = 10;

// Subtracts the origin of ImageRect without clamping, so a pointer dragged off the picture gives
// negative or too large values. DraggedRect limits them later.
POINT PreviewPane::CopyPixel(POINT client) const
{
    const RECT image = ImageRect();
    return POINT{client.x - image.left, client.y - image.top};
}

// With the divider at client x 202, presses from 197 to 207 count. The reach may extend past the
// picture's sides, so a divider at fraction 0 or 1 can still be caught from the margin.
bool PreviewPane::NearDivider(POINT point) const
{
    const RECT image = ImageRect();
    const int x = image.left + DividerColumn();
    return m_shows == Shows::Split && std::abs(point.x - x) <= kDividerReach &&
           point.y >= image.top && point.y < image.bottom;
}

std::optional<EffectRect> PreviewPane::DrawnRect() const
{
    if (m_drag != Drag::Rect)
        return std::nullopt;
    // DraggedRect orders and clamps the two corners, then maps them to whole picture pixels. With
    // 1000 picture columns shown as 400, copy columns 10 to 19 become picture columns 25 to 49.
    return DraggedRect(CopyPixel(m_dragFrom), CopyPixel(m_dragTo),
                       SIZE{m_scaled.width, m_scaled.height}, SIZE{m_image.width, m_image.height});
}

void PreviewPane::OnButtonDown(POINT point)
{
    if (m_drag != Drag::None)
        return;
    const RECT image = ImageRect();
    // The divider is tested first because it lies over the picture, where a press would otherwise
    // start a pan or a rectangle.
    if (NearDivider(point))
        m_drag = Drag::Divider;
    else if (m_actualSize)
        m_drag = Drag::Pan;
    else if (PtInRect(&image, point))
        m_drag = Drag::Pending; // a rectangle once the pointer moves far enough
    else
        return;
    // The starting centre and split are saved whatever the drag is, since CancelDrag restores them
    // and a pan is measured from them.
    m_dragFrom = m_dragTo = point;
    m_panStart = m_centre;
    m_splitStart = m_split;
    // With the capture held, moves and the release still arrive when the pointer leaves the pane.
    SetCapture(m_window);
}

void PreviewPane::OnMouseMove(POINT point)
{
    const RECT image = ImageRect();
    switch (m_drag) {
    case Drag::None:
        return;
    case Drag::Pending:
        // The drag stays pending only while both distances are under the system's limits.
        // m_dragFrom is kept, so the rectangle starts at the press and not where the limit was
        // passed.
        if (std::abs(point.x - m_dragFrom.x) < GetSystemMetrics(SM_CXDRAG) &&
            std::abs(point.y - m_dragFrom.y) < GetSystemMetrics(SM_CYDRAG))
            return;
        m_drag = Drag::Rect;
        [[fallthrough]];
    case Drag::Rect:
        m_dragTo = point;
        InvalidateRect(m_window, nullptr, FALSE);
        Notify(kRectDragging);
        return;
    case Drag::Divider:
        // A pointer 100 pixels into a 400 pixel wide picture gives 0.25; SetSplit clamps positions
        // outside it. The lower limit of 1 avoids dividing by zero while nothing is shown yet.
        SetSplit((double)(point.x - image.left) / std::max(1L, image.right - image.left));
        Notify(kViewMoved);
        return;
    case Drag::Pan:
        // Works from the starting centre and the whole distance, not from the last move, so
        // repeated moves add up no error and returning the pointer returns the view.
        SetCentre(PannedCentre(SIZE{m_image.width, m_image.height}, Box(), m_panStart,
                               point.x - m_dragFrom.x, point.y - m_dragFrom.y));
        Notify(kViewMoved);
        return;
    }
}

void PreviewPane::OnButtonUp(POINT point)
{
    if (m_drag == Drag::None)
        return;
    // Takes in the release position first, which can still turn a pending drag into a rectangle.
    OnMouseMove(point);
    // Must be read before m_drag is cleared, because DrawnRect gives nothing outside a rectangle
    // drag. A plain click therefore leaves the effect rectangle as it was.
    const std::optional<EffectRect> drawn = DrawnRect();
    // The drag ends before the capture goes, which would cancel it.
    m_drag = Drag::None;
    if (GetCapture() == m_window)
        ReleaseCapture();
    if (drawn) {
        SetEffectRect(*drawn);
        Notify(kRectDrawn);
    }
}

void PreviewPane::OnDoubleClick(POINT point)
{
    const RECT image = ImageRect();
    if (m_actualSize || NearDivider(point) || !PtInRect(&image, point))
        return;
    // The right and bottom edges are inclusive: a 640 by 480 picture gives 0, 0, 639, 479.
    SetEffectRect(EffectRect{0, 0, m_image.width - 1, m_image.height - 1});
    Notify(kRectDrawn);
}

void PreviewPane::OnWheel(int sideways, int upways)
{
    // A wheel step during a pan would be lost at the next move, which starts again from
    // m_panStart.
    if (!m_actualSize || m_drag != Drag::None)
        return;
    const SIZE box = Box();
    // A view 500 pixels wide moves 51 per notch. Multiplying before dividing lets a partial turn
    // count: a delta of 40 gives 17. The added 1 keeps the step above zero in a tiny view.
    const int dx = sideways * (int)(box.cx / kWheelStepDivisor + 1) / WHEEL_DELTA;
    const int dy = upways * (int)(box.cy / kWheelStepDivisor + 1) / WHEEL_DELTA;
    SetCentre(PannedCentre(SIZE{m_image.width, m_image.height}, box, m_centre, dx, dy));
    Notify(kViewMoved);
}

bool PreviewPane::CancelDrag()
{
    if (m_drag == Drag::None)
        return false;
    const Drag drag = m_drag;
    // Cleared before the capture is released, since that sends WM_CAPTURECHANGED, which calls this
    // method again; the nested call then finds no drag and returns false.
    m_drag = Drag::None;
    if (GetCapture() == m_window)
        ReleaseCapture();
    // Only a pan or a divider drag has changed the view by now. A rectangle drag needs just the
    // repaint below to remove its outline.
    if (drag == Drag::Pan)
        SetCentre(m_panStart);
    else if (drag == Drag::Divider)
        SetSplit(m_splitStart);
    InvalidateRect(m_window, nullptr, FALSE);
    Notify(kViewMoved);
    return true;
}

bool PreviewPane::OnSetCursor()
{
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(m_window, &point);
    const RECT image = ImageRect();
    const wchar_t* cursor = nullptr;
    // Tests in the same order as OnButtonDown, so the cursor matches the drag that a press would
    // start.
    if (NearDivider(point))
        cursor = (const wchar_t*)IDC_SIZEWE;
    else if (m_actualSize)
        cursor = (const wchar_t*)IDC_SIZEALL;
    else if (PtInRect(&image, point))
        cursor = (const wchar_t*)IDC_CROSS;
    if (!cursor)
        return false;
    SetCursor(LoadCursorW(nullptr, cursor));
    return true;
}
