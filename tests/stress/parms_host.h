// The parameter phase's host side: a hidden host window with the
// FXParmsContext that names it, the message pump the modeless dialog needs,
// the host's control classes and a look-up of the module's window classes.
#pragma once

#include <windows.h>

#include <fx/host_records.h>

#include "text/ripple_parms.h"

// A hidden top-level window that hosts the module's dialog, and the
// FXParmsContext that names it.
class ParmsHost
{
  public:
    ParmsHost();
    ~ParmsHost();
    ParmsHost(const ParmsHost&) = delete;
    ParmsHost& operator=(const ParmsHost&) = delete;

    FXParmsContext* context() { return &context_; }
    HWND window() const { return window_; }
    // The module's dialog: the parent's child of the system dialog class, or null.
    HWND Dialog() const;
    // Number of child windows of the parent.
    int ChildCount() const;
    const RippleParms* Record() const { return (const RippleParms*)context_.parameters; }

  private:
    HWND window_;
    FXParmsContext context_;
};

// Handles the messages waiting on this thread (the dialog is modeless).
void PumpMessages();

// Registers the trackbar class in this process, as a host does before its
// first parameter phase.
void InitHostControls();

// True when the module's window class of that name is registered for the
// instance.
bool ClassRegistered(HMODULE instance, const char* name);
