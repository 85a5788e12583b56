// The effect's dialog with Wine's real trackbars, opened by FXBeginParms in a
// host window: what it shows, and how it edits the record in place.
#include <gtest/gtest.h>

#include <fx/module_exports.h>

#include "expected_texts.h"
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialog/parms_phase.h"
#include "iat_patch.h"
#include "module_library.h"
#include "resource_ids.h"
#include "test_windows.h"
#include "text/ripple_parms.h"

namespace
{

// Opens the real parameter dialog inside a host window, drives its controls with messages and
// checks that the record, the control states and the label texts agree. Open fills the context and
// calls FXBeginParms, the tests send keys, clicks and mouse moves through the fixture's helpers,
// and TearDown ends a dialog that is still open. Values is a snapshot of four record fields, so a
// test can compare the whole state with an earlier one or pick a field through a member pointer.
// ScrollLog and HelpBoxWatch use statics because window procedures and hooks are called without an
// object.
struct Values {
    int32_t degrees, clockwise, width, highQuality;
};

bool operator==(const Values& a, const Values& b)
{
    return a.degrees == b.degrees && a.clockwise == b.clockwise && a.width == b.width &&
           a.highQuality == b.highQuality;
}

// googletest prints both sides of a failed comparison through this operator.
std::ostream& operator<<(std::ostream& out, const Values& v)
{
    return out << v.degrees << " " << v.clockwise << " " << v.width << " " << v.highQuality;
}

// Every scroll code the dialog receives from its sliders, in order.
struct ScrollLog {
    static std::vector<WORD> codes;
    static WNDPROC original;
    // Stands in front of the dialog's own procedure: it notes the scroll code from the low word of
    // wParam, then forwards the message, so the dialog still reacts to it.
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_HSCROLL)
            codes.push_back(LOWORD(wParam));
        return CallWindowProcA(original, window, message, wParam, lParam);
    }
};
std::vector<WORD> ScrollLog::codes;
WNDPROC ScrollLog::original;

class RippleDialog : public testing::Test
{
  protected:
    // The trackbar class must exist before the template is turned into windows, or the sliders
    // could not be created.
    static void SetUpTestSuite() { RegisterTrackbars(); }

    // Built before Open runs and destroyed after TearDown, so the host window outlives the dialog
    // inside it.
    HostWindows windows;
    FXParmsContext context = {};
    HWND dialog = nullptr;

    // A failed ASSERT here leaves only this function, not the calling test. If FXBeginParms fails,
    // dialog keeps its null and TearDown has nothing to end.
    void Open(const char* text)
    {
        context.parentWindow = windows.host;
        strcpy(context.faceName, "Arial");
        context.pointSize = 8;
        ASSERT_EQ(FXBeginParms(&context, text), 1);
        dialog = ParmsDialog;
        ASSERT_NE(dialog, nullptr);
    }
    // Tests that call FXEndParms themselves set dialog to null afterwards, which keeps this from
    // ending the same dialog twice.
    void TearDown() override
    {
        if (dialog)
            FXEndParms(&context);
    }

    // Reads context.parameters anew at each call, so it shows the dialog's edits in place. The
    // pointer is null until Open has run.
    const RippleParms& Record() const { return *(const RippleParms*)context.parameters; }
    Values RecordValues() const
    {
        const RippleParms& r = Record();
        return {r.degrees, r.clockwise, r.width, r.highQuality};
    }
    HWND Item(int id) const { return GetDlgItem(dialog, id); }
    std::string Label(int id) const
    {
        char text[64] = "";
        GetDlgItemTextA(dialog, id, text, sizeof text);
        return text;
    }
    int SliderPos(int id) const { return (int)SendMessageA(Item(id), TBM_GETPOS, 0, 0); }
    bool Checked(int id) const { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    void Click(int id) const { SendMessageA(Item(id), BM_CLICK, 0, 0); }
    // Sent straight to the control, so neither the focus nor the message queue matters. The key-up
    // completes the stroke, and a trackbar reports the end of its tracking on it.
    void Key(int id, WPARAM key) const
    {
        SendMessageA(Item(id), WM_KEYDOWN, key, 0);
        SendMessageA(Item(id), WM_KEYUP, key, 0);
    }
    // The slider's position is the expected value for both the record field and the label, so this
    // proves that the three agree, not that they hold a particular number.
    void ExpectSliderShown(int sliderId, int labelId, int32_t Values::*field) const
    {
        const int pos = SliderPos(sliderId);
        EXPECT_EQ(RecordValues().*field, pos);
        EXPECT_EQ(Label(labelId), std::to_string(pos));
    }
};

} // namespace

TEST_F(RippleDialog, ShowsTheRecordWhenItOpens)
{
    // Null text yields the defaults. The label prints the degrees as unsigned, so -30 reads
    // 4294967296 - 30 = 4294967266, while the slider goes to its minimum of 1.
    const struct {
        const char* text;
        Values record;
        const char* degreesLabel;
        int degreesPos;
        int widthPos;
        const char* widthLabel;
    } cases[] = {
        {nullptr, {90, 1, 100, 0}, "90", 90, 100, "100"},
        {"45 0 250 1", {45, 0, 250, 1}, "45", 45, 250, "250"},
        // Values outside the sliders' ranges: the labels show the record,
        // the sliders stand at the ends of their ranges.
        {"400 1 100 0", {400, 1, 100, 0}, "400", 359, 100, "100"},
        {"0 0 5 1", {0, 0, 5, 1}, "0", 1, 10, "5"},
        {"-30 1 1000 0", {-30, 1, 1000, 0}, "4294967266", 1, 500, "1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "no text");
        Open(c.text);
        EXPECT_EQ(RecordValues(), c.record) << "opening changes nothing in the record";
        EXPECT_EQ(Label(IDC_DEGREES_LABEL), c.degreesLabel);
        EXPECT_EQ(SliderPos(IDC_DEGREES_SLIDER), c.degreesPos);
        EXPECT_EQ(Checked(IDC_CLOCKWISE), c.record.clockwise == 1);
        EXPECT_EQ(SliderPos(IDC_WIDTH_SLIDER), c.widthPos);
        EXPECT_EQ(Label(IDC_WIDTH_LABEL), c.widthLabel);
        EXPECT_EQ(Checked(IDC_HIGH_QUALITY), c.record.highQuality == 1);
        // The context is used again by the next case, so this dialog has to end before Open starts
        // another.
        FXEndParms(&context);
        dialog = nullptr;
    }
}

TEST_F(RippleDialog, SlidersAreSetUpFromTheirTemplateText)
{
    Open(nullptr);
    const struct {
        int id, minimum, maximum;
    } sliders[] = {{IDC_DEGREES_SLIDER, 1, 359}, {IDC_WIDTH_SLIDER, 10, 500}};
    for (const auto& s : sliders) {
        SCOPED_TRACE(s.id);
        HWND slider = Item(s.id);
        EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0), s.minimum);
        EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), s.maximum);
        EXPECT_EQ(SendMessageA(slider, TBM_GETLINESIZE, 0, 0), 1);
        // TBM_GETTIC leaves out the tick at the minimum, so index 0 is the first one after it: 1 +
        // 36 = 37 for degrees, 10 + 36 = 46 for width.
        EXPECT_EQ(SendMessageA(slider, TBM_GETTIC, 0, 0), s.minimum + 36) << "ticks every 36";
    }
}

TEST_F(RippleDialog, DraggingTheWidthThumbUpdatesTheRecordAtEveryStep)
{
    Open(nullptr);
    HWND slider = Item(IDC_WIDTH_SLIDER);
    ScrollLog::codes.clear();
    // A trackbar sends WM_HSCROLL to its parent, so the dialog is the window to subclass, not the
    // slider.
    ScrollLog::original =
        (WNDPROC)SetWindowLongPtrA(dialog, GWLP_WNDPROC, (LONG_PTR)ScrollLog::Proc);
    RECT thumb;
    // The rectangle is in the slider's client coordinates, the same that mouse messages carry, so
    // a press at its centre grabs the thumb.
    SendMessageA(slider, TBM_GETTHUMBRECT, 0, (LPARAM)&thumb);
    const int x = (thumb.left + thumb.right) / 2, y = (thumb.top + thumb.bottom) / 2;
    SendMessageA(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    int previous = SliderPos(IDC_WIDTH_SLIDER);
    for (int step = 1; step <= 6; ++step) {
        SCOPED_TRACE(step);
        const size_t before = ScrollLog::codes.size();
        SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 8 * step, y));
        // Without this check back() could return a code left over from the previous step, or be
        // called on an empty log.
        ASSERT_GT(ScrollLog::codes.size(), before);
        EXPECT_EQ(ScrollLog::codes.back(), TB_THUMBTRACK);
        EXPECT_GT(SliderPos(IDC_WIDTH_SLIDER), previous);
        previous = SliderPos(IDC_WIDTH_SLIDER);
        ExpectSliderShown(IDC_WIDTH_SLIDER, IDC_WIDTH_LABEL, &Values::width);
    }
    // 48 is 8 * 6, the place of the last move, so the release ends the drag without shifting the
    // thumb any further.
    SendMessageA(slider, WM_LBUTTONUP, 0, MAKELPARAM(x + 48, y));
    EXPECT_EQ(ScrollLog::codes.back(), TB_ENDTRACK);
    ExpectSliderShown(IDC_WIDTH_SLIDER, IDC_WIDTH_LABEL, &Values::width);
    EXPECT_EQ(Record().degrees, 90) << "the other slider's field is not touched";
    // Puts the dialog's own procedure back before TearDown ends the dialog.
    SetWindowLongPtrA(dialog, GWLP_WNDPROC, (LONG_PTR)ScrollLog::original);
}

TEST_F(RippleDialog, KeyboardMovesUpdateTheRecordAndTheLabel)
{
    Open("400 1 100 0");
    EXPECT_EQ(Record().degrees, 400) << "kept until the slider moves";
    // The order matters because each key has to move the slider. It opens at its maximum of 359,
    // where VK_RIGHT would do nothing, so VK_LEFT comes first and takes the record from 400 to
    // 358. VK_UP lowers the position, so it can follow VK_END.
    const WPARAM keys[] = {VK_LEFT, VK_LEFT, VK_PRIOR, VK_RIGHT, VK_NEXT, VK_HOME, VK_END, VK_UP};
    int previous = SliderPos(IDC_DEGREES_SLIDER);
    for (WPARAM key : keys) {
        SCOPED_TRACE(key);
        Key(IDC_DEGREES_SLIDER, key);
        // Were the slider to stay put, the check below would only compare the state left by the
        // key before.
        EXPECT_NE(SliderPos(IDC_DEGREES_SLIDER), previous);
        previous = SliderPos(IDC_DEGREES_SLIDER);
        ExpectSliderShown(IDC_DEGREES_SLIDER, IDC_DEGREES_LABEL, &Values::degrees);
    }
    EXPECT_EQ(Record().width, 100);
}

TEST_F(RippleDialog, CheckBoxesToggleTheirFields)
{
    // The rows with 5 and -1 show that a nonzero field counts as checked: the first click clears
    // it to 0 and the second stores 1, not the old value.
    const struct {
        const char* text;
        int id;
        int32_t Values::*field;
        int32_t afterFirst, afterSecond;
    } cases[] = {
        {"90 1 100 0", IDC_CLOCKWISE, &Values::clockwise, 0, 1},
        {"90 0 100 0", IDC_CLOCKWISE, &Values::clockwise, 1, 0},
        {"90 5 100 0", IDC_CLOCKWISE, &Values::clockwise, 0, 1},
        {"90 1 100 0", IDC_HIGH_QUALITY, &Values::highQuality, 1, 0},
        {"90 1 100 1", IDC_HIGH_QUALITY, &Values::highQuality, 0, 1},
        {"90 1 100 -1", IDC_HIGH_QUALITY, &Values::highQuality, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " box " << c.id);
        Open(c.text);
        // Starts from the record as opened and changes one field, so the comparison also proves
        // that the other three stay as they were. For "90 5 100 0" it expects 90 0 100 0, then 90
        // 1 100 0.
        Values expected = RecordValues();
        for (int32_t value : {c.afterFirst, c.afterSecond}) {
            Click(c.id);
            expected.*c.field = value;
            EXPECT_EQ(RecordValues(), expected);
            EXPECT_EQ(Checked(c.id), value == 1);
        }
        FXEndParms(&context);
        dialog = nullptr;
    }
}

// After every change the host's text carries what the dialog shows.
TEST_F(RippleDialog, TheParameterTextFollowsTheDialog)
{
    Open("45 0 250 1");
    // A row with id 0 sends no input, so the first one checks the text of a freshly opened dialog.
    const struct {
        const char* step;
        int id;
        WPARAM key; // 0: a click
    } steps[] = {
        {"opened", 0, 0},
        {"degrees one line up", IDC_DEGREES_SLIDER, VK_RIGHT},
        {"width one page down", IDC_WIDTH_SLIDER, VK_NEXT},
        {"clockwise", IDC_CLOCKWISE, 0},
        {"high quality", IDC_HIGH_QUALITY, 0},
        {"degrees to the end", IDC_DEGREES_SLIDER, VK_END},
        {"width to the start", IDC_WIDTH_SLIDER, VK_HOME},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        if (s.id && s.key)
            Key(s.id, s.key);
        else if (s.id)
            Click(s.id);
        // Each call hands over a block that the caller releases with FreeModuleBlock, once the
        // comparison is done.
        char* text = FXGetParms(&context);
        ASSERT_NE(text, nullptr);
        // Built in the order of the parameter text: degrees, clockwise, width, high quality. After
        // the first key the degrees go from 45 to 46, which gives "46 0 250 1".
        const std::string shown =
            Label(IDC_DEGREES_LABEL) + " " + (Checked(IDC_CLOCKWISE) ? "1" : "0") + " " +
            Label(IDC_WIDTH_LABEL) + " " + (Checked(IDC_HIGH_QUALITY) ? "1" : "0");
        EXPECT_EQ(text, shown);
        FreeModuleBlock(text);
    }
    // The loop only compares the text with the controls, so these two lines pin the final numbers:
    // the degrees at their maximum and the width at its minimum.
    EXPECT_EQ(Label(IDC_DEGREES_LABEL), "359");
    EXPECT_EQ(Label(IDC_WIDTH_LABEL), "10");
}

TEST_F(RippleDialog, DefaultButtonCommandsChangeNothing)
{
    Open("45 0 250 1");
    const Values before = RecordValues();
    // Called directly to see the return value, where 1 means that the command was handled.
    EXPECT_EQ(DlgProc(dialog, WM_COMMAND, IDOK, 0), 1);
    EXPECT_EQ(DlgProc(dialog, WM_COMMAND, IDCANCEL, 0), 1);
    // IsDialogMessageA turns Enter and Escape into IDOK and IDCANCEL commands for the dialog, so
    // this takes the path of real keystrokes in a control.
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        MSG message = {};
        message.hwnd = Item(IDC_CLOCKWISE);
        message.message = WM_KEYDOWN;
        message.wParam = key;
        IsDialogMessageA(dialog, &message);
    }
    EXPECT_EQ(RecordValues(), before);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(SliderPos(IDC_WIDTH_SLIDER), 250);
    EXPECT_EQ(Label(IDC_DEGREES_LABEL), "45");
    EXPECT_FALSE(Checked(IDC_CLOCKWISE));
    EXPECT_TRUE(Checked(IDC_HIGH_QUALITY));
}

TEST_F(RippleDialog, ScrollMessagesFromAScrollBarAreIgnored)
{
    Open("400 1 100 0");
    // A scroll bar with the Degrees slider's id: were its messages taken for
    // the slider's, the degrees would become the slider's 359.
    HWND scrollBar = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | SBS_HORZ, 0, 0, 50, 10, dialog,
                                     (HMENU)IDC_DEGREES_SLIDER, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(scrollBar, nullptr);
    // These codes have the same values as TB_LINEDOWN, TB_THUMBTRACK and TB_ENDTRACK, so only the
    // window in lParam tells the scroll bar from the slider.
    for (WORD code : {SB_LINEDOWN, SB_THUMBTRACK, SB_ENDSCROLL})
        SendMessageA(dialog, WM_HSCROLL, code, (LPARAM)scrollBar);
    EXPECT_EQ(Record().degrees, 400);
    EXPECT_EQ(Label(IDC_DEGREES_LABEL), "400");
    DestroyWindow(scrollBar);
}

TEST_F(RippleDialog, TheHelpButtonShowsTheBalloonCursor)
{
    Open(nullptr);
    HCURSOR arrow = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    HCURSOR balloon = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_HELP_CURSOR));
    // WM_SETCURSOR carries the hit-test code in the low word and the mouse message that caused it
    // in the high word.
    const LPARAM hit = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    // As the system delivers it: to the window under the mouse, which asks its parent first.
    for (int id : {IDC_CLOCKWISE, IDC_WIDTH_LABEL}) {
        SCOPED_TRACE(id);
        // Cleared first, so that an arrow found afterwards must have been set by this message.
        SetCursor(nullptr);
        SendMessageA(Item(id), WM_SETCURSOR, (WPARAM)Item(id), hit);
        EXPECT_EQ(GetCursor(), arrow);
    }
    SetCursor(arrow);
    // The result 1 is the parent's answer that it has set the cursor. With 0 the default handling
    // would go on and set the control's own cursor over the balloon.
    EXPECT_EQ(SendMessageA(Item(IDC_HELP_BUTTON), WM_SETCURSOR, (WPARAM)Item(IDC_HELP_BUTTON), hit),
              1);
    EXPECT_EQ(GetCursor(), balloon);
}

namespace
{

// The help message box: the arguments it was shown with, what it looked
// like, and the focus while it was up. The box is closed as soon as it is
// activated; a timer closes it should the hook ever miss it.
struct HelpBoxWatch {
    // The watch that the static callbacks write to. Only one may be alive at a time.
    static HelpBoxWatch* active;
    void* original = nullptr;
    HHOOK hook = nullptr;
    UINT_PTR timer = 0;
    int shown = 0;
    HWND owner = nullptr;
    std::string text, caption, boxCaption;
    std::vector<std::string> boxTexts;
    UINT type = 0;
    HWND boxOwner = nullptr;
    bool ownerDisabled = false;

    // active is set before the patch and the hook go in, since both callbacks dereference it. The
    // hook covers this thread only, which is where the message box runs its loop, and that loop
    // also dispatches the windowless timer.
    HelpBoxWatch()
    {
        active = this;
        original =
            PatchImport(GetModuleHandleA(nullptr), "user32.dll", "MessageBoxA", (void*)&Record);
        hook = SetWindowsHookExA(WH_CBT, &OnCbt, nullptr, GetCurrentThreadId());
        timer = SetTimer(nullptr, 0, 5000, &OnTimer);
    }
    // active is cleared last, after the timer, the hook and the patched import can no longer lead
    // to a callback.
    ~HelpBoxWatch()
    {
        KillTimer(nullptr, timer);
        UnhookWindowsHookEx(hook);
        PatchImport(GetModuleHandleA(nullptr), "user32.dll", "MessageBoxA", original);
        active = nullptr;
    }
    // Notes the arguments and then calls the real MessageBoxA, so a real box appears. The call
    // returns once OnCbt or the timer has closed the box.
    static int WINAPI Record(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
    {
        ++active->shown;
        active->owner = owner;
        active->text = text;
        active->caption = caption;
        active->type = type;
        return ((int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT))active->original)(owner, text, caption,
                                                                            type);
    }
    // Returning TRUE keeps the enumeration going through the remaining children.
    static BOOL CALLBACK CollectText(HWND child, LPARAM)
    {
        char text[1024] = "";
        GetWindowTextA(child, text, sizeof text);
        active->boxTexts.push_back(text);
        return TRUE;
    }
    static LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam)
    {
        char className[16] = "";
        // "#32770" is the system's dialog class, which message boxes use too. Activation of a
        // window of another class is passed on unrecorded.
        if (code == HCBT_ACTIVATE && GetClassNameA((HWND)wParam, className, sizeof className) &&
            strcmp(className, "#32770") == 0) {
            HWND box = (HWND)wParam;
            char caption[256] = "";
            GetWindowTextA(box, caption, sizeof caption);
            active->boxCaption = caption;
            active->boxOwner = GetWindow(box, GW_OWNER);
            // Has to be read while the box is up, because the owner is enabled again once it
            // closes.
            active->ownerDisabled = !IsWindowEnabled(active->boxOwner);
            EnumChildWindows(box, &CollectText, 0);
            // Posted, not sent, so that the box finishes its activation and takes the command from
            // its own message loop.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND box = FindWindowA("#32770", "Circular Ripple");
        if (box)
            PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
};
HelpBoxWatch* HelpBoxWatch::active = nullptr;

} // namespace

TEST_F(RippleDialog, TheHelpButtonShowsTheHelpAndGivesTheFocusBack)
{
    Open("45 0 250 1");
    const Values before = RecordValues();
    // Clicking the button gives it the focus first; a command sent to the
    // dialog leaves the focus where it was.
    for (int focusId : {IDC_HELP_BUTTON, IDC_CLOCKWISE}) {
        SCOPED_TRACE(focusId);
        // A new watch per round starts the count at 0 and removes its hook before the next round.
        HelpBoxWatch watch;
        SetFocus(Item(focusId));
        ASSERT_EQ(GetFocus(), Item(focusId));
        if (focusId == IDC_HELP_BUTTON)
            Click(IDC_HELP_BUTTON);
        else
            SendMessageA(dialog, WM_COMMAND, IDC_HELP_BUTTON, (LPARAM)Item(IDC_HELP_BUTTON));
        EXPECT_EQ(watch.shown, 1);
        EXPECT_EQ(watch.caption, "Circular Ripple");
        EXPECT_EQ(watch.text, kHelpText);
        EXPECT_EQ(watch.text.size(), 492u);
        EXPECT_EQ(watch.type, (UINT)(MB_OK | MB_TASKMODAL | MB_ICONINFORMATION));
        EXPECT_EQ(watch.owner, windows.frame) << "the parent of the host window";
        EXPECT_EQ(watch.boxCaption, "Circular Ripple");
        EXPECT_EQ(watch.boxOwner, windows.frame);
        EXPECT_TRUE(watch.ownerDisabled);
        // The children also include the OK button, so it is enough that one of the collected texts
        // is the help text.
        bool textShown = false;
        for (const std::string& t : watch.boxTexts)
            textShown = textShown || t == kHelpText;
        EXPECT_TRUE(textShown);
        // The box took the focus while it was up, so finding it on the same control shows that it
        // was given back.
        EXPECT_EQ(GetFocus(), Item(focusId));
        EXPECT_TRUE(IsWindowEnabled(windows.frame));
    }
    EXPECT_EQ(RecordValues(), before);
}
