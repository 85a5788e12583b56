// fxhost edit's window at its smallest: every host button, the parameter
// line, the module's dialog and the preview stay inside the client area,
// clear of the status line and of one another, however small the user makes
// the window; the status line then shortens its text at a word and keeps
// the render time.
#include <windows.h>

#include <gtest/gtest.h>

#include "edit/status_fit.h"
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

int CALLBACK CountFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM count)
{
    ++*(int*)count;
    return 1;
}

// A caption draws its buttons with the symbol font Marlett: without Wine's
// own fonts (scripts/setup installs them) the title bar shows "0 1 r".
TEST(CaptionFonts, TheCaptionButtonsFontIsThere)
{
    LOGFONTW font = {};
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpyW(font.lfFaceName, L"Marlett");
    HDC screen = GetDC(nullptr);
    int count = 0;
    EnumFontFamiliesExW(screen, &font, CountFace, (LPARAM)&count, 0);
    ReleaseDC(nullptr, screen);
    EXPECT_GT(count, 0) << "no Marlett font: run scripts/setup";
}

TEST(FitStatusText, CutsAfterAWordAndKeepsItsLastPart)
{
    struct Case {
        const wchar_t* text;
        size_t keepFrom; // npos: nothing kept
        int width;       // in characters
        const wchar_t* shown;
    };
    const size_t all = std::wstring::npos;
    const Case cases[] = {
        {L"alpha beta gamma", all, 16, L"alpha beta gamma"},
        {L"alpha beta gamma", all, 12, L"alpha beta\x2026"},
        {L"alpha betagamma", all, 12, L"alpha\x2026"},
        {L"alpha beta gamma: render 1 ms", 16, 25, L"alpha beta\x2026: render 1 ms"},
        {L"alpha beta gamma: render 1 ms", 16, 20, L"alpha\x2026: render 1 ms"},
        // A cut after a separator drops it.
        {L"one two   |   three four: render 2 ms", 24, 21, L"one two\x2026: render 2 ms"},
        {L"alpha: render 2 ms", 5, 14, L"\x2026: render 2 ms"},
        // Not even the kept part fits: it is shortened in turn.
        {L"alpha: render 2 ms", 5, 9, L": render\x2026"},
        {L"alpha", all, 0, L"\x2026"},
    };
    const TextMeasure characters = [](const std::wstring& text) { return (int)text.size(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text) + " in " + std::to_string(c.width));
        const std::wstring shown = FitStatusText(c.text, c.keepFrom, c.width, characters);
        EXPECT_EQ(Narrow(shown), Narrow(c.shown));
        EXPECT_TRUE(shown.size() <= (size_t)c.width || c.width < 1);
    }
}

// The width of a text in a control's font.
int TextWidth(HWND control, const std::wstring& text)
{
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageW(control, WM_GETFONT, 0, 0));
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

// The status line shows its whole text where it fits; in a narrower window
// the start of it up to a whole word, an ellipsis and the render time, and
// the whole text again once the window is wide again.
TEST_F(EditWindowTest, TheStatusLineShortensAtAWordAndKeepsTheRenderTime)
{
    Open(640, 480);
    Show();
    m_window->RefreshPreview(false);
    const std::wstring whole = m_window->StatusText();
    const size_t render = whole.find(L": render ");
    ASSERT_NE(render, std::wstring::npos) << Narrow(whole);
    const std::wstring renderTime = whole.substr(render);
    HWND status = HostControl(kIdStatus);
    RECT window;
    GetWindowRect(m_window->Window(), &window);
    const SIZE opened = {window.right - window.left, window.bottom - window.top};
    const SIZE sizes[] = {opened, {420, 400}, {1, 1}, opened};
    int shortened = 0, wholeShown = 0;
    for (const SIZE& size : sizes) {
        SCOPED_TRACE(std::to_string(size.cx) + " x " + std::to_string(size.cy));
        SetWindowPos(m_window->Window(), nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Drain();
        EXPECT_EQ(m_window->StatusText(), whole);
        wchar_t text[1024];
        GetWindowTextW(status, text, 1024);
        const std::wstring shown = text;
        RECT line;
        GetClientRect(status, &line);
        EXPECT_LE(TextWidth(status, shown), line.right) << Narrow(shown);
        if (TextWidth(status, whole) <= line.right) {
            EXPECT_EQ(shown, whole);
            ++wholeShown;
            continue;
        }
        ++shortened;
        const size_t ellipsis = shown.find(L'\x2026');
        ASSERT_NE(ellipsis, std::wstring::npos) << Narrow(shown);
        EXPECT_EQ(shown.substr(ellipsis + 1), renderTime) << Narrow(shown);
        const std::wstring head = shown.substr(0, ellipsis);
        ASSERT_FALSE(head.empty());
        EXPECT_EQ(whole.compare(0, head.size(), head), 0) << Narrow(shown);
        EXPECT_TRUE(whole[head.size()] == L' ') << "cut inside a word: " << Narrow(shown);
    }
    EXPECT_GE(shortened, 2) << "the smaller windows held the whole text";
    EXPECT_GE(wholeShown, 1) << "the widest window did not show the whole text";

    // Apply's line keeps its render time the same way.
    SetWindowPos(m_window->Window(), nullptr, 0, 0, 1, 1,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_window->Apply();
    const std::wstring wrote = m_window->StatusText();
    ASSERT_EQ(wrote.find(L"Wrote "), 0u) << Narrow(wrote);
    const std::wstring time = wrote.substr(wrote.rfind(L" (render "));
    wchar_t text[1024];
    GetWindowTextW(status, text, 1024);
    const std::wstring shown = text;
    ASSERT_NE(shown, wrote) << "the smallest window held the whole text";
    ASSERT_GT(shown.size(), time.size()) << Narrow(shown);
    EXPECT_EQ(shown.substr(shown.size() - time.size()), time) << Narrow(shown);
}

} // namespace
