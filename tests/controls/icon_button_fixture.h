// The icon button tests' fixture: "kvoicon" registered for the suite, a
// visible parent window that logs the commands it receives and hands out a
// brush for WM_CTLCOLORBTN, and controls created in it with a paint counter.
#pragma once

#include <windows.h>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

// Style bits of the control.
const DWORD kInactive = 0x0001;
const DWORD kNoFace = 0x0002;
const DWORD kBitmap = 0x0004;
const DWORD kFireOnPress = 0x0008;
const DWORD kLabelled = 0x0010;
const DWORD kRepeat = 0x0040;
const DWORD kOutline = 0x0100;

// Offsets of the window extra bytes.
const int kValueAt = 0;
const int kFontAt = 2;
const int kStateAt = 6;
const int kIconNumberAt = 12;

const int kControlWidth = 48;
const int kControlHeight = 40;
// The colour the parent answers WM_CTLCOLORBTN with.
const COLORREF kParentColour = RGB(12, 140, 130);

struct Command {
    WORD id;
    WORD notification;
    HWND control;
    DWORD tick;
};

class IconButtonTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A child control of kControlWidth x kControlHeight at (10, 10) of the
    // parent, WS_CHILD | WS_VISIBLE | style, painted once before it returns.
    HWND Create(DWORD style, int id, const char* text = "");

    // Mouse messages in client coordinates of the control.
    static void Down(HWND control, int x = 5, int y = 5);
    static void Up(HWND control, int x = 5, int y = 5);
    static void Move(HWND control, int x, int y);
    static void DoubleClick(HWND control, int x = 5, int y = 5);

    static WORD State(HWND control) { return (WORD)GetWindowWord(control, kStateAt); }
    static WORD Value(HWND control) { return (WORD)GetWindowWord(control, kValueAt); }

    // Commands the parent received, and how often the control was painted.
    static std::vector<Command>& Commands();
    static int& Paints();
    // Runs in the parent's WM_COMMAND handler, before the control goes on.
    static std::function<void(const Command&)>& OnCommand();

    HWND parent_ = nullptr;
    HBRUSH parentBrush_ = nullptr;
};
