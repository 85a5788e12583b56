// Windows for the dialog tests: the host's frame with the host window the
// parameter dialog lives in, and a plain parent that records the commands it
// receives, with the extra bytes of a dialog window.
#pragma once

#include <windows.h>

#include <vector>

// Registers the trackbar class in this process, as the host does.
void RegisterTrackbars();

// A visible top-level frame and, inside it, the host window (its child).
struct HostWindows {
    HWND frame = nullptr;
    HWND host = nullptr;
    HostWindows();
    ~HostWindows();
    HostWindows(const HostWindows&) = delete;
    HostWindows& operator=(const HostWindows&) = delete;
};

struct ReceivedCommand {
    WPARAM wParam;
    LPARAM lParam;
};

// A child of a host window that records every WM_COMMAND it receives.
struct RecordingParent {
    HWND window = nullptr;
    std::vector<ReceivedCommand> commands;
    explicit RecordingParent(HWND parent);
    ~RecordingParent();
    RecordingParent(const RecordingParent&) = delete;
    RecordingParent& operator=(const RecordingParent&) = delete;
    // A child control of the given class, text and id.
    HWND AddControl(const char* className, const char* text, int id, DWORD style = 0);
};

// Pumps the thread's pending messages.
void PumpMessages();
