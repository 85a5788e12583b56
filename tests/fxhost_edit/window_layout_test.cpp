// fxhost edit's window at its smallest: every host button, the parameter
// line, the module's dialog and the preview stay inside the client area,
// clear of the status line and of one another, however small the user makes
// the window.
#include <windows.h>

#include <gtest/gtest.h>

#include "edit_window_fixture.h"

namespace
{

// Where a child window stands in its parent's client area.
RECT ChildRect(HWND child)
{
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), (POINT*)&rect, 2);
    return rect;
}

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom && inner.right > inner.left && inner.bottom > inner.top;
}

TEST_F(EditWindowTest, TheSmallestWindowKeepsEveryControlInSight)
{
    Open(640, 480);
    Show();
    const SIZE asked[] = {{420, 260}, {200, 100}, {1, 1}};
    for (const SIZE& size : asked) {
        SCOPED_TRACE(std::to_string(size.cx) + " x " + std::to_string(size.cy));
        SetWindowPos(m_window->Window(), nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Drain();
        RECT client;
        GetClientRect(m_window->Window(), &client);
        const RECT status = ChildRect(HostControl(kIdStatus));
        ASSERT_TRUE(Inside(status, client));
        RECT above = client;
        above.bottom = status.top;
        const int ids[] = {kIdParameterLabel, kIdParameterLine, kIdApply,      kIdBeforeAfter,
                           kIdSplit,          kIdFit,           kIdActualSize, kIdClose,
                           kIdPreview,        kIdPanel};
        for (int id : ids)
            EXPECT_TRUE(Inside(ChildRect(HostControl(id)), above)) << "control " << id;
        for (int a : ids)
            for (int b : ids) {
                RECT overlap;
                const RECT ra = ChildRect(HostControl(a)), rb = ChildRect(HostControl(b));
                EXPECT_TRUE(a == b || !IntersectRect(&overlap, &ra, &rb))
                    << "controls " << a << " and " << b << " overlap";
            }
        EXPECT_TRUE(Inside(ChildRect(m_window->Panel()), above)) << "the dialog's panel";
        RECT dialog;
        GetWindowRect(Dialog(), &dialog);
        MapWindowPoints(nullptr, m_window->Window(), (POINT*)&dialog, 2);
        EXPECT_TRUE(Inside(dialog, above)) << "the module's dialog";
    }
}

} // namespace
