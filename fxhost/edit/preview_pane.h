// The preview of fxhost edit: a child window showing a scaled copy of the
// image with the effect rendered over it at the dialog's parameters, the
// effect rectangle outlined, or the untouched copy (Before/After).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "image/image.h"
#include "run/effect_run.h"

class PreviewPane
{
  public:
    // The image and the settings of the full-size render: pixel type,
    // rectangle, background. Both must outlive the pane.
    PreviewPane(const EffectExports& exports, const Image& image, const EffectSettings& settings);
    ~PreviewPane();
    PreviewPane(const PreviewPane&) = delete;
    PreviewPane& operator=(const PreviewPane&) = delete;

    // The size of a pane window that shows a picture of the given size whole.
    static SIZE WindowSizeFor(SIZE picture);
    // Creates the pane's window as a child of parent.
    HWND Create(HWND parent, int id);
    HWND Window() const { return m_window; }
    // Makes a scaled copy that fits the pane at its current size (with a
    // margin for the outline) when the size changed; true when it did, so
    // that the preview must be rendered again.
    bool FitToWindow();

    enum class RenderResult { Done, Cancelled, Failed };
    // Renders the effect over the scaled copy. A cancellable render stops as
    // soon as input waits that may change the parameters (a key, a button, a
    // drag); the picture shown changes only when a render completes.
    RenderResult Render(const std::optional<std::string>& text, bool cancellable);
    // Seconds FXApplyEffect took in the last completed render.
    double LastRenderSeconds() const { return m_lastSeconds; }

    // Before/After: the untouched copy instead of the rendered one.
    void ShowOriginal(bool original);
    bool ShowsOriginal() const { return m_showOriginal; }

    const Image& Scaled() const { return m_scaled; }
    // The picture the pane shows: the last completed render, or the scaled
    // copy before the first one and while Before/After shows the original.
    const Image& Shown() const { return m_showOriginal || !m_haveRender ? m_scaled : m_rendered; }
    // Where the scaled copy stands in the pane's client area.
    RECT ImageRect() const;
    EffectRect ScaledEffectRect() const { return m_scaledRect; }

  private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc);
    void ShowPixels(const Image& image);
    void ReleaseBitmap();

    EffectExports m_exports;
    const Image& m_image;
    EffectSettings m_settings;
    HWND m_window = nullptr;
    Image m_scaled;   // the image scaled to the pane
    Image m_work;     // the destination of the render in progress
    Image m_rendered; // the last completed render
    EffectRect m_scaledRect = {0, 0, 0, 0};
    bool m_haveRender = false;
    bool m_showOriginal = false;
    double m_lastSeconds = 0;
    HBITMAP m_bitmap = nullptr; // 32-bit top-down DIB of what is shown
    uint32_t* m_bits = nullptr;
    SIZE m_fittedFor = {-1, -1};
};
