// fxhost edit's status line: the parameters and the effect rectangle as the
// command line writes them, notes on values the sliders cannot show, what
// the preview shows and how long its render took, shortened at a word to
// the line's width.
#include <cstdio>

#include "base/text_util.h"
#include "edit/edit_window.h"
#include "edit/window/control_text.h"
#include "edit/slider_note.h"
#include "edit/status_fit.h"

static const wchar_t kSeparator[] = L"   |   ";

void EditWindow::SetStatus(const std::wstring& text, size_t keepFrom)
{
    m_statusText = text;
    m_statusKeep = keepFrom;
    ShowFittedStatus();
}

void EditWindow::ShowFittedStatus()
{
    if (!m_status)
        return;
    RECT line;
    GetClientRect(m_status, &line);
    const std::wstring shown =
        FitStatusText(m_statusText, m_statusKeep, line.right - line.left,
                      [&](const std::wstring& text) { return ControlTextWidth(m_status, text); });
    SetWindowTextW(m_status, shown.c_str());
}

std::wstring RectOption(const EffectRect& rect)
{
    return L"--rect " + std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L"," +
           std::to_wstring(rect.right) + L"," + std::to_wstring(rect.bottom);
}

// The rectangle being drawn while the mouse draws one.
std::wstring EditWindow::ParametersStatus() const
{
    const std::optional<EffectRect> drawn = m_preview.DrawnRect();
    return L"--params \"" + Wide(m_previewText.value_or("")) + L"\" " +
           RectOption(drawn ? *drawn : m_preview.EffectRectangle());
}

// "preview 800 x 600 of 4000 x 3000" or "100 % 800 x 600 at 1600,1200 of 4000 x 3000".
static std::wstring ViewFigures(const PreviewPane& preview, const Image& image)
{
    wchar_t text[160];
    if (preview.ActualSize()) {
        const RECT region = preview.ActualRegion();
        swprintf(text, 160, L"100 %% %ld x %ld at %ld,%ld of %d x %d", region.right - region.left,
                 region.bottom - region.top, region.left, region.top, image.width, image.height);
    } else {
        swprintf(text, 160, L"preview %d x %d of %d x %d", preview.Scaled().width,
                 preview.Scaled().height, image.width, image.height);
    }
    return text;
}

void EditWindow::ShowPreviewStatus()
{
    std::wstring text = ParametersStatus();
    const std::wstring note = SliderRangeNote(m_parms.Dialog(), m_previewText.value_or(""));
    if (!note.empty())
        text += kSeparator + note;
    text += kSeparator + ViewFigures(m_preview, m_image);
    // What the preview is doing, its render time, stays whole in a short line.
    const size_t keepFrom = text.size();
    if (m_preview.NeedsRender(m_previewText)) {
        text += L": rendering";
    } else if (m_preview.RenderFailed()) {
        text += L": the effect failed";
    } else {
        wchar_t figures[48];
        swprintf(figures, 48, L": render %.1f ms", m_preview.LastRenderSeconds() * 1000);
        text += figures;
    }
    if (m_preview.ShowsOriginal())
        text += std::wstring(kSeparator) + L"showing the original";
    else if (m_preview.Showing() == PreviewPane::Shows::Split)
        text += std::wstring(kSeparator) + L"split: the original left, the effect right";
    SetStatus(text, keepFrom);
}
