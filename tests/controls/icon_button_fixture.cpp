// The icon button tests' fixture.
#include "icon_button_fixture.h"

#include "controls/icon_button.h"

namespace {

// Hosts the control under test in a real parent window and records what it does. A command from
// the control reaches ParentProc, which logs it and then runs the test's hook, all before the
// control's own send returns. CountingProc stands in front of the control's procedure and counts
// paints. The records are globals because window procedures cannot see the fixture; SetUp clears
// them and the static accessors hand out references.
const char kParentClass[] = "icon_button_test_parent";

std::vector<Command> commands;
int paints = 0;
std::function<void(const Command&)> onCommand;
HBRUSH answerBrush = nullptr;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const Command command = {LOWORD(wParam), HIWORD(wParam), (HWND)lParam, GetTickCount()};
        commands.push_back(command);
        if (onCommand)
            onCommand(command);
        return 0;
    }
    case WM_CTLCOLORBTN:
        return (LRESULT)answerBrush;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The control's procedure with a count of its paints in front.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
        ++paints;
    return IconButtonProc(window, message, wParam, lParam);
}

} // namespace

void IconButtonTest::SetUpTestSuite()
{
    ASSERT_NE(RegisterIconButtonClass(GetModuleHandleA(nullptr), 0), 0);
    WNDCLASSA parentClass = {};
    parentClass.lpfnWndProc = ParentProc;
    parentClass.hInstance = GetModuleHandleA(nullptr);
    parentClass.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    parentClass.lpszClassName = kParentClass;
    ASSERT_NE(RegisterClassA(&parentClass), 0);
}

void IconButtonTest::TearDownTestSuite()
{
    // A class can be unregistered only when none of its windows is left, which holds here because
    // TearDown has destroyed each test's parent and the controls in it.
    UnregisterClassA(kParentClass, GetModuleHandleA(nullptr));
    UnregisterIconButtonClass(GetModuleHandleA(nullptr));
}

void IconButtonTest::SetUp()
{
    commands.clear();
    paints = 0;
    onCommand = nullptr;
    answerBrush = parentBrush_ = CreateSolidBrush(kParentColour);
    parent_ = CreateWindowExA(0, kParentClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
    UpdateWindow(parent_);
}

void IconButtonTest::TearDown()
{
    onCommand = nullptr;
    // The window goes before the brush, so that no paint can ask for a deleted brush.
    DestroyWindow(parent_);
    answerBrush = nullptr;
    DeleteObject(parentBrush_);
}

HWND IconButtonTest::Create(DWORD style, int id, const char* text)
{
    HWND control = CreateWindowExA(0, "kvoicon", text, WS_CHILD | WS_VISIBLE | style, 10, 10,
                                   kControlWidth, kControlHeight, parent_, (HMENU)(INT_PTR)id,
                                   GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(control, nullptr);
    // CountingProc calls IconButtonProc by name, so the previous procedure need not be saved.
    SetWindowLongPtrA(control, GWLP_WNDPROC, (LONG_PTR)&CountingProc);
    UpdateWindow(control);
    // UpdateWindow has sent the first paint by now, so tests count from zero.
    paints = 0;
    return control;
}

void IconButtonTest::Down(HWND control, int x, int y)
{
    // Sent rather than posted: when the call returns, the press and any command it causes have
    // been handled.
    SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}

void IconButtonTest::Up(HWND control, int x, int y)
{
    SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void IconButtonTest::Move(HWND control, int x, int y)
{
    SendMessageA(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
}

void IconButtonTest::DoubleClick(HWND control, int x, int y)
{
    SendMessageA(control, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
}

std::vector<Command>& IconButtonTest::Commands()
{
    return commands;
}

int& IconButtonTest::Paints()
{
    return paints;
}

std::function<void(const Command&)>& IconButtonTest::OnCommand()
{
    return onCommand;
}
