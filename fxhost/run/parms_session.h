// The host's side of a parameter phase: the FXParmsContext with the window
// the module's dialog lives in and the host's dialog font, FXBeginParms and
// FXEndParms around it, and the parameter text read through FXGetParms.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "run/effect_module.h"

// The three exports of the parameter phase.
struct ParmsExports {
    FXBeginParmsFn begin;
    FXEndParmsFn end;
    FXGetParmsFn get;
};
// Finds the parameter phase's exports; throws when one is missing.
ParmsExports RequireParmsExports(const EffectModule& module);

// The font the host's own dialogs use: the system's message font.
struct HostDialogFont {
    LOGFONTA font;   // for the host's own controls
    char face[32];   // its face name, at most 31 characters
    uint16_t points; // its point size
};
HostDialogFont SystemDialogFont();

// One parameter phase. The module keeps a pointer to the context while the
// phase is open, so a session never moves.
class ParmsSession
{
  public:
    ParmsSession(const ParmsExports& exports, const HostDialogFont& font);
    ~ParmsSession();
    ParmsSession(const ParmsSession&) = delete;
    ParmsSession& operator=(const ParmsSession&) = delete;

    // Opens the phase with the module's dialog as a child of parent; false
    // when FXBeginParms refuses (the phase is then ended again at once).
    bool Begin(HWND parent, const std::optional<std::string>& text);
    // FXEndParms, once; the dialog is gone afterwards.
    void End();
    bool IsOpen() const { return m_open; }
    // The dialog the module created in the parent, or null.
    HWND Dialog() const;
    // The parameters the dialog shows, through FXGetParms; none when the
    // module gives no text. The module's block is released here.
    std::optional<std::string> Text();

  private:
    ParmsExports m_exports;
    FXParmsContext m_context;
    bool m_open = false;
};

// Releases a text the module handed over: a locked moveable global block,
// known only by its locked pointer. Does nothing for null.
void FreeModuleText(char* text);
// The zero-terminated text in a module's block, read no further than the
// block's own size.
std::string CopyModuleText(const char* text);
