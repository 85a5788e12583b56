// The preview of fxhost edit: a child window showing the picture with the
// effect rendered over it at the dialog's parameters, the effect rectangle
// outlined. It shows either a copy scaled to fit the pane or, at 100 %, the
// actual pixels of a full-size render around a centre that the user pans;
// and either the effect, the original (Before/After) or both at once, split
// by a divider the user drags. Dragging over the fitted picture draws a new
// effect rectangle; a double click gives back the whole picture.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "image/image.h"
#include "run/effect_run.h"

class PreviewPane
{
  public:
    enum class Shows { Effect, Original, Split };
    enum class RenderResult { Done, Cancelled, Failed };
    // What the pane tells its parent, as the notification code of a
    // WM_COMMAND from the pane's id: the user drew a new effect rectangle
    // (or reset it), is drawing one, or moved the view (divider, pan).
    enum Notification { kRectDrawn = 1, kRectDragging, kViewMoved };

    // The image and the settings of the full-size render: pixel type,
    // rectangle, background. Both must outlive the pane; the image is read
    // only (it is the module's source frame).
    PreviewPane(const EffectExports& exports, Image& image, const EffectSettings& settings);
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
    // that the fitted view must be rendered again.
    bool FitToWindow();

    // Renders the effect for the current view: over the fitted copy, or
    // over the whole picture at 100 %. A cancellable render stops as soon
    // as input waits that may change the parameters or the view (a key, a
    // button, a drag); the picture shown changes only when a render
    // completes.
    RenderResult Render(const std::optional<std::string>& text, bool cancellable);
    // Whether the current view still lacks a render at these parameters and
    // the current rectangle (a completed or a failed one).
    bool NeedsRender(const std::optional<std::string>& text) const;
    // Whether the current view's last finished render failed.
    bool RenderFailed() const;
    // Seconds FXApplyEffect took in the current view's last completed render.
    double LastRenderSeconds() const;

    // Effect, original or split.
    void SetShows(Shows shows);
    Shows Showing() const { return m_shows; }
    // Before/After: the original instead of the effect.
    void ShowOriginal(bool original) { SetShows(original ? Shows::Original : Shows::Effect); }
    bool ShowsOriginal() const { return m_shows == Shows::Original; }
    // Where the split view's divider stands, as a fraction (0 to 1) of the
    // shown picture's width; the original is left of it.
    void SetSplit(double fraction);
    double SplitFraction() const { return m_split; }
    // The divider's column in the shown picture: the first column of the effect.
    int DividerColumn() const;

    // 100 %: actual pixels of the full-size render; otherwise the fitted copy.
    void SetActualSize(bool actual);
    bool ActualSize() const { return m_actualSize; }
    // The picture pixel the 100 % view is centred on (as far as the picture allows).
    void SetCentre(PicturePoint centre);
    PicturePoint Centre() const { return m_centre; }
    // The picture pixels the 100 % view shows (right and bottom exclusive).
    RECT ActualRegion() const;

    // The effect rectangle in picture pixels (inclusive).
    void SetEffectRect(const EffectRect& rect);
    EffectRect EffectRectangle() const { return m_rect; }
    // The rectangle being drawn with the mouse, in picture pixels; none
    // when no drawing is under way.
    std::optional<EffectRect> DrawnRect() const;
    // Ends a drag of the mouse without its effect (Esc).
    bool CancelDrag();

    const Image& Scaled() const { return m_scaled; }
    // The picture the pane shows, in the image's pixels: the fitted copy
    // or the 100 % region, with the last completed render on the effect's
    // side (the untouched pixels before the first one).
    Image Shown() const;
    // Where the shown picture stands in the pane's client area.
    RECT ImageRect() const;
    // The fitted copy's pixels that show the effect rectangle (inclusive).
    EffectRect ScaledEffectRect() const { return m_fit.rect; }

  private:
    // One render target: the fitted copy or the whole picture, with a
    // destination for the render in progress and the last completed one.
    struct Slot {
        Image work;
        Image rendered;
        // The rectangles work and rendered were rendered with; none: a copy of the source.
        std::optional<EffectRect> workRect;
        std::optional<EffectRect> renderedRect;
        EffectRect rect = {0, 0, 0, 0}; // the slot's effect rectangle, in its pixels
        bool haveRender = false;
        bool finished = false; // a render completed or failed at finishedText and rect
        bool failed = false;
        std::optional<std::string> finishedText;
        double seconds = 0;
    };
    enum class Drag { None, Pending, Rect, Divider, Pan };

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc);
    void PaintOutline(HDC dc, const RECT& image);
    void PaintDivider(HDC dc, const RECT& image);
    void UpdateDisplay();
    void ReleaseBitmap();
    void ResetSlot(Slot& slot, const Image& source, const EffectRect& rect);
    RenderResult RenderSlot(Slot& slot, Image& source, const std::optional<std::string>& text,
                            bool cancellable);
    Slot& ViewSlot() { return m_actualSize ? m_full : m_fit; }
    const Slot& ViewSlot() const { return m_actualSize ? m_full : m_fit; }
    SIZE Box() const;
    void Notify(int code);

    // Mouse (preview_mouse.cpp).
    void OnButtonDown(POINT point);
    void OnMouseMove(POINT point);
    void OnButtonUp(POINT point);
    void OnDoubleClick(POINT point);
    // One wheel turn in WHEEL_DELTA units: positive pans the picture
    // right (sideways) or down (upways), as scrolling left or up does.
    void OnWheel(int sideways, int upways);
    bool OnSetCursor();
    bool NearDivider(POINT point) const;
    POINT CopyPixel(POINT client) const;

    EffectExports m_exports;
    Image& m_image;
    EffectSettings m_settings;
    HWND m_window = nullptr;
    Image m_scaled; // the image scaled to the pane
    Slot m_fit;     // renders over m_scaled
    Slot m_full;    // renders over m_image, for the 100 % view
    EffectRect m_rect;
    Shows m_shows = Shows::Effect;
    double m_split = 0.5;
    bool m_actualSize = false;
    PicturePoint m_centre = {0, 0};
    HBITMAP m_bitmap = nullptr; // 32-bit top-down DIB of what is shown
    uint32_t* m_bits = nullptr;
    SIZE m_bitmapSize = {0, 0};
    SIZE m_fittedFor = {-1, -1};

    Drag m_drag = Drag::None;
    POINT m_dragFrom = {0, 0}; // client point where the drag began
    POINT m_dragTo = {0, 0};
    PicturePoint m_panStart = {0, 0}; // the centre and the divider when the drag began
    double m_splitStart = 0.5;
};
