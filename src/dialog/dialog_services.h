// Services of the module's dialogs: default message handling (slider moves
// become commands, the help cursor), slider set-up from the control's own
// window text, slider positions, and the effect's help message box.
#pragma once

#include <windows.h>

INT_PTR DefaultDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int SetupTrackbar(HWND dialog, int id, int position, int minimum, int maximum);
int SetTrackbarPos(HWND dialog, int id, int position);
int GetTrackbarPos(HWND dialog, int id);
int ShowEffectHelp(HWND dialog, int helpId);
