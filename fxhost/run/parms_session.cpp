// The parameter phase as the host runs it.
#include "run/parms_session.h"

#include <cstring>

ParmsExports RequireParmsExports(const EffectModule& module)
{
    ParmsExports exports;
    exports.begin = module.Require<FXBeginParmsFn>("FXBeginParms");
    exports.end = module.Require<FXEndParmsFn>("FXEndParms");
    exports.get = module.Require<FXGetParmsFn>("FXGetParms");
    return exports;
}

// Points of a font height in logical units at the screen's resolution; a
// positive height is a cell height, which is close enough for a dialog font.
static uint16_t PointsOf(LONG height)
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    const int points = MulDiv(height < 0 ? -height : height, 72, dpi > 0 ? dpi : 96);
    return (uint16_t)(points > 0 && points < 100 ? points : 8);
}

HostDialogFont SystemDialogFont()
{
    HostDialogFont result;
    NONCLIENTMETRICSA metrics;
    memset(&metrics, 0, sizeof metrics);
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        result.font = metrics.lfMessageFont;
    } else {
        memset(&result.font, 0, sizeof result.font);
        result.font.lfHeight = -11;
        strcpy(result.font.lfFaceName, "MS Shell Dlg");
    }
    // LOGFONTA's face is at most 31 characters already; the copy keeps it so.
    memcpy(result.face, result.font.lfFaceName, sizeof result.face - 1);
    result.face[sizeof result.face - 1] = '\0';
    result.points = PointsOf(result.font.lfHeight);
    return result;
}

ParmsSession::ParmsSession(const ParmsExports& exports, const HostDialogFont& font)
    : m_exports(exports)
{
    memset(&m_context, 0, sizeof m_context);
    static_assert(sizeof m_context.faceName == sizeof font.face, "face fields differ");
    memcpy(m_context.faceName, font.face, sizeof m_context.faceName);
    m_context.pointSize = font.points;
}

ParmsSession::~ParmsSession()
{
    End();
}

bool ParmsSession::Begin(HWND parent, const std::optional<std::string>& text)
{
    m_context.parentWindow = parent;
    m_context.parameters = nullptr;
    m_open = true;
    if (m_exports.begin(&m_context, text ? text->c_str() : nullptr))
        return true;
    // A refused phase still holds what the module took for it.
    End();
    return false;
}

void ParmsSession::End()
{
    if (!m_open)
        return;
    m_exports.end(&m_context);
    m_open = false;
}

HWND ParmsSession::Dialog() const
{
    return m_open ? GetWindow((HWND)m_context.parentWindow, GW_CHILD) : nullptr;
}

std::optional<std::string> ParmsSession::Text()
{
    if (!m_open)
        return std::nullopt;
    char* text = m_exports.get(&m_context);
    if (!text)
        return std::nullopt;
    std::string copy = CopyModuleText(text);
    FreeModuleText(text);
    return copy;
}

void FreeModuleText(char* text)
{
    if (!text)
        return;
    HGLOBAL block = GlobalHandle(text);
    if (!block)
        return;
    GlobalUnlock(block);
    GlobalFree(block);
}

std::string CopyModuleText(const char* text)
{
    HGLOBAL block = GlobalHandle(text);
    const size_t size = block ? GlobalSize(block) : 0;
    return std::string(text, strnlen(text, size));
}
