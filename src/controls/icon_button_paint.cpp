// The icon button's paint: background, image, label, frame and grey-out, in
// that order, on the context BeginPaint gives.
#include "controls/drawing_kit.h"
#include "controls/icon_button.h"
#include "controls/icon_button_state.h"

// The image centre of a labelled control lies this far left of its right edge.
static const int kLabelledImageInset = 16;
// Shown down, the image and the label move this far right and down.
static const int kDownShift = 2;
// An icon is drawn with its top-left corner this far up and left of the centre.
static const int kIconHalfSize = 16;
// The icon every control with an identifier tries first.
static const WORD kDefaultIcon = 1;
static const int kLabelX = 6;
static const int kLabelCapacity = 260;

// The variable holding the instance icons come from; set by the module.
static const HINSTANCE* IconInstanceSource = nullptr;

void SetIconInstanceSource(const HINSTANCE* source)
{
    IconInstanceSource = source;
}

// What the paint decides once and every step reads.
struct PaintLook {
    DWORD style;
    bool active;
    bool focused;
    bool shownDown;
    bool iconDrawn;
};

static PaintLook DecideLook(HWND window)
{
    PaintLook look = {};
    look.style = (DWORD)GetWindowLongA(window, GWL_STYLE);
    look.active = (look.style & kInactiveMask) == 0;
    look.focused = GetFocus() == window;
    const WORD state = GetButtonState(window);
    const bool heldInside = (state & kStateHeld) && (state & kStateInside);
    look.shownDown = GetButtonValue(window) != 0 || (heldInside && look.focused);
    return look;
}

// Shown down with the checked face (and shifted image): active, not outlined.
static bool ShowsSunkenFace(const PaintLook& look)
{
    return look.shownDown && look.active && !(look.style & kOutlineStyle);
}

static void PaintBackground(HWND window, HDC dc, const RECT& client, const PaintLook& look)
{
    if (look.style & kNoFaceStyle) {
        if (look.active)
            FillFromParent(window, dc, &client, kButtonColourKind);
    } else if (ShowsSunkenFace(look)) {
        FillChecked(dc, &client, ControlPalette.highlightBrush);
    } else {
        FillRect(dc, &client, ControlPalette.faceBrush);
    }
}

static POINT ImageCentre(const RECT& client, const PaintLook& look)
{
    POINT centre;
    centre.x = (look.style & kLabelledStyle) ? client.right - kLabelledImageInset
                                             : (client.left + client.right + 1) / 2;
    centre.y = (client.top + client.bottom + 1) / 2;
    if (ShowsSunkenFace(look)) {
        centre.x += kDownShift;
        centre.y += kDownShift;
    }
    return centre;
}

static void PaintBitmap(HWND window, HDC dc, POINT centre)
{
    HINSTANCE instance = (HINSTANCE)GetWindowLongA(window, GWL_HINSTANCE);
    const WORD id = (WORD)GetDlgCtrlID(window);
    HBITMAP bitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(id));
    if (!bitmap)
        return;
    BlitCentered(dc, centre.x, centre.y, bitmap);
    DeleteObject(bitmap);
}

// Icon 1 for a control with an identifier, else the owner's icon number.
static HICON LoadButtonIcon(HWND window)
{
    const HINSTANCE instance = IconInstanceSource ? *IconInstanceSource : nullptr;
    if (!instance)
        return nullptr;
    HICON icon = nullptr;
    if (GetDlgCtrlID(window) != 0)
        icon = LoadIconA(instance, MAKEINTRESOURCEA(kDefaultIcon));
    const WORD number = GetIconNumber(window);
    if (!icon && number != 0)
        icon = LoadIconA(instance, MAKEINTRESOURCEA(number));
    return icon;
}

static void PaintImage(HWND window, HDC dc, POINT centre, PaintLook* look)
{
    if (look->style & kBitmapStyle) {
        PaintBitmap(window, dc, centre);
        return;
    }
    HICON icon = LoadButtonIcon(window);
    if (!icon)
        return;
    DrawIcon(dc, centre.x - kIconHalfSize, centre.y - kIconHalfSize, icon);
    look->iconDrawn = true;
}

// An inactive label is drawn in the shadow colour, unless an icon was drawn
// (the grey-out then marks the control as inactive).
static COLORREF LabelColour(const PaintLook& look)
{
    if (!look.active && !look.iconDrawn)
        return GetSysColor(COLOR_BTNSHADOW);
    return GetSysColor(COLOR_WINDOWTEXT);
}

static void PaintLabel(HWND window, HDC dc, const RECT& client, const PaintLook& look)
{
    HFONT font = GetButtonFont(window);
    // The font stays selected until EndPaint releases the context.
    if (font)
        SelectObject(dc, font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    char text[kLabelCapacity];
    const int length = GetWindowTextA(window, text, kLabelCapacity);
    int x = kLabelX;
    int y = (client.bottom - client.top - metrics.tmInternalLeading - metrics.tmHeight + 1) / 2;
    if (look.shownDown) {
        x += kDownShift;
        y += kDownShift;
    }
    DrawLabel(dc, x, y, text, length, LabelColour(look));
}

static void PaintFrame(HDC dc, const RECT& client, const PaintLook& look)
{
    if (look.style & kOutlineStyle) {
        DrawOutline(dc, &client);
        if (look.shownDown) {
            RECT inner = client;
            InflateRect(&inner, -1, -1);
            InvertRect(dc, &inner);
        }
    } else if (!(look.style & kNoFaceStyle)) {
        const BOOL focusBorder = look.focused && (look.style & WS_TABSTOP);
        DrawButtonFrame(dc, &client, focusBorder, look.shownDown && look.active);
    }
}

static void Paint(HWND window, HDC dc, const RECT& client)
{
    PaintLook look = DecideLook(window);
    PaintBackground(window, dc, client, look);
    PaintImage(window, dc, ImageCentre(client, look), &look);
    if (look.style & kLabelledStyle)
        PaintLabel(window, dc, client, look);
    PaintFrame(dc, client, look);
    if (look.iconDrawn && !look.active && !(look.style & kNoFaceStyle))
        GreyOut(dc, window, kInactiveMask);
}

LRESULT PaintIconButton(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    if (dc)
        Paint(window, dc, client);
    EndPaint(window, &paint);
    return 0;
}
