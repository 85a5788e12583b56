// The parameter phase through the built module's exports, with a real host
// window: which calls open a dialog, which are refused, what each leaves
// behind, and that every block the phase takes is given back.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include <fx/host_records.h>
#include <fx/module_exports.h>

#include "iat_patch.h"
#include "module_library.h"
#include "test_windows.h"
#include "text/ripple_parms.h"

namespace
{

// An address no window has: a dialog cannot be created in it.
HWND const kNoWindow = (HWND)(UINT_PTR)0x00BAD000;

class ParmsPhase : public testing::Test
{
  protected:
    static void SetUpTestSuite() { RegisterTrackbars(); }

    void SetUp() override
    {
        ASSERT_NE(module, nullptr);
        begin = library.Export<FXBeginParmsFn>("FXBeginParms");
        end = library.Export<FXEndParmsFn>("FXEndParms");
        get = library.Export<FXGetParmsFn>("FXGetParms");
        ASSERT_TRUE(begin && end && get);
        for (FXParmsContext* c : {&a, &b}) {
            c->parentWindow = windows.host;
            strcpy(c->faceName, "Arial");
            c->pointSize = 8;
        }
    }
    void TearDown() override
    {
        if (!end)
            return; // the module did not load
        end(&a);
        end(&b);
    }

    bool IconClassRegistered() const
    {
        WNDCLASSA info;
        return GetClassInfoA(module, "kvoicon", &info) != 0;
    }
    bool DialogClassRegistered() const
    {
        WNDCLASSA info;
        return GetClassInfoA(module, "fxdialog", &info) != 0;
    }
    // The dialogs inside the host window.
    int Dialogs() const
    {
        int count = 0;
        for (HWND w = FindWindowExA(windows.host, nullptr, "#32770", nullptr); w;
             w = FindWindowExA(windows.host, w, "#32770", nullptr))
            ++count;
        return count;
    }
    HWND Dialog() const { return FindWindowExA(windows.host, nullptr, "#32770", nullptr); }
    const RippleParms* Record(const FXParmsContext& c) const
    {
        return (const RippleParms*)c.parameters;
    }
    // The parameter text FXGetParms gives, freed as the host frees it.
    std::string Text(FXParmsContext* c) const
    {
        char* text = get(c);
        if (!text)
            return "(null)";
        std::string copy = text;
        FreeModuleBlock(text);
        return copy;
    }

    HostWindows windows;
    // Loaded for each test, freed after it.
    ModuleLibrary library;
    const HMODULE module = library.handle();
    FXBeginParmsFn begin = nullptr;
    FXEndParmsFn end = nullptr;
    FXGetParmsFn get = nullptr;
    FXParmsContext a = {};
    FXParmsContext b = {};
};

} // namespace

// Open, refused, end, end again, a second open: result, class and dialog
// after each call.
TEST_F(ParmsPhase, OpensOnlyWhenClosed)
{
    enum Call { kBegin, kEnd };
    const struct {
        const char* step;
        Call call;
        FXParmsContext* context;
        const char* text;
        int result;
        bool iconClass;
        int dialogs;
    } steps[] = {
        {"end without begin", kEnd, &a, nullptr, 1, false, 0},
        {"end twice", kEnd, &a, nullptr, 1, false, 0},
        {"open", kBegin, &a, nullptr, 1, true, 1},
        {"open while open, other context", kBegin, &b, "45 0 250 1", 0, true, 1},
        {"open while open, same context", kBegin, &a, "45 0 250 1", 0, true, 1},
        {"end", kEnd, &a, nullptr, 1, false, 0},
        {"end again", kEnd, &a, nullptr, 1, false, 0},
        {"second open", kBegin, &b, "45 0 250 1", 1, true, 1},
        {"end of the second", kEnd, &b, nullptr, 1, false, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        const int result = s.call == kBegin ? begin(s.context, s.text) : end(s.context);
        EXPECT_EQ(result, s.result);
        EXPECT_EQ(IconClassRegistered(), s.iconClass);
        EXPECT_EQ(Dialogs(), s.dialogs);
        if (s.call == kEnd) {
            EXPECT_EQ(s.context->parameters, nullptr);
            EXPECT_EQ(get(s.context), nullptr);
        }
    }
}

TEST_F(ParmsPhase, ARefusedOpenLeavesTheOpenDialogItsRecord)
{
    ASSERT_EQ(begin(&a, "45 0 250 1"), 1);
    const RippleParms* record = Record(a);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Text(&a), "45 0 250 1");

    GlobalMemoryWatch watch(module);
    // Whatever the host left in the slot of a context the module never used.
    static char hostData[32];
    b.parameters = hostData;
    EXPECT_EQ(begin(&b, "10 1 20 0"), 0);
    EXPECT_EQ(begin(&a, "10 1 20 0"), 0);
    EXPECT_EQ(watch.Allocations(), 0) << "a refused call takes no record";
    EXPECT_EQ(b.parameters, nullptr) << "the refused context gets an empty slot";
    EXPECT_EQ(Record(a), record);

    // The dialog still edits the first context's record.
    SendMessageA(GetDlgItem(Dialog(), 203), BM_CLICK, 0, 0);
    EXPECT_EQ(Record(a)->clockwise, 1);
    EXPECT_EQ(Text(&a), "45 1 250 1");
    EXPECT_EQ(get(&b), nullptr);

    // Ending the refused context closes the phase and frees nothing of the
    // host's; the first context's record goes with its own FXEndParms.
    EXPECT_EQ(end(&b), 1);
    EXPECT_EQ(Dialogs(), 0);
    EXPECT_FALSE(IconClassRegistered());
    EXPECT_EQ(Record(a), record);
    EXPECT_EQ(end(&a), 1);
    EXPECT_EQ(a.parameters, nullptr);
}

TEST_F(ParmsPhase, TheDialogIsShownFirstInTheHostWindowWithTheHostsFont)
{
    HWND sibling = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                                   windows.host, nullptr, nullptr, nullptr);
    strcpy(a.faceName, "Tahoma");
    a.pointSize = 10;
    ASSERT_EQ(begin(&a, nullptr), 1);
    HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetParent(dialog), windows.host);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(GetWindow(windows.host, GW_CHILD), dialog) << "first among its siblings";
    EXPECT_EQ(GetWindowLongA(dialog, GWL_STYLE) & 0xFFFF0000u & ~WS_SYSMENU, 0x54000000u);
    RECT expected = {0, 0, 106, 130};
    MapDialogRect(dialog, &expected);
    RECT rect;
    GetWindowRect(dialog, &rect);
    MapWindowPoints(nullptr, windows.host, (POINT*)&rect, 2);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, expected.right);
    EXPECT_EQ(rect.bottom, expected.bottom);
    LOGFONTA font = {};
    GetObjectA((HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, "Tahoma");
    DestroyWindow(sibling);
}

// The dialog cannot be made in a window that does not exist: the class
// stays registered and the context keeps its record until FXEndParms.
TEST_F(ParmsPhase, AFailedCreationIsRefusedUntilTheEnd)
{
    FXParmsContext bad = a;
    bad.parentWindow = kNoWindow;
    GlobalMemoryWatch watch(module);
    EXPECT_EQ(begin(&bad, "45 0 250 1"), 0);
    EXPECT_TRUE(IconClassRegistered());
    EXPECT_EQ(Dialogs(), 0);
    ASSERT_NE(bad.parameters, nullptr);
    EXPECT_EQ(watch.Outstanding().size(), 1u) << "the working copy is freed, the record kept";

    EXPECT_EQ(begin(&a, nullptr), 0) << "refused until FXEndParms";
    EXPECT_EQ(a.parameters, nullptr);
    EXPECT_EQ(Dialogs(), 0);

    EXPECT_EQ(end(&bad), 1);
    EXPECT_FALSE(IconClassRegistered());
    EXPECT_EQ(bad.parameters, nullptr);
    EXPECT_TRUE(watch.Outstanding().empty());
    EXPECT_EQ(begin(&a, nullptr), 1);
    EXPECT_EQ(Dialogs(), 1);
}

// The record, then the template's working copy: when either cannot be had
// (allocation or lock), no dialog is made and FXEndParms releases the rest.
TEST_F(ParmsPhase, AFailedAllocationGivesNoDialogAndLeaksNothing)
{
    const struct {
        int n;
        bool lock;
        bool recordKept;
    } cases[] = {{1, false, false}, {1, true, false}, {2, false, true}, {2, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "allocation " << c.n << (c.lock ? " lock" : ""));
        GlobalMemoryWatch watch(module);
        watch.FailAt(c.n, c.lock);
        EXPECT_EQ(begin(&a, nullptr), 0);
        EXPECT_EQ(Dialogs(), 0);
        EXPECT_EQ(a.parameters != nullptr, c.recordKept);
        EXPECT_EQ(watch.Outstanding().size(), c.recordKept ? 1u : 0u);
        EXPECT_EQ(end(&a), 1);
        EXPECT_FALSE(IconClassRegistered());
        EXPECT_TRUE(watch.Outstanding().empty());
    }
}

TEST_F(ParmsPhase, APhaseGivesBackEveryBlockItTakes)
{
    GlobalMemoryWatch watch(module);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(begin(&a, "45 0 250 1"), 1);
        EXPECT_EQ(watch.Outstanding().size(), 1u) << "the record only";
        char* text = get(&a);
        ASSERT_NE(text, nullptr);
        watch.Forget(GlobalHandle(text)); // the host's to free
        FreeModuleBlock(text);
        EXPECT_EQ(end(&a), 1);
        EXPECT_TRUE(watch.Outstanding().empty());
    }
}

// "fxdialog" exists from load; an FXEndParms before any phase leaves it,
// the first phase's end removes it.
TEST_F(ParmsPhase, TheFirstPhaseEndRemovesTheDialogClass)
{
    EXPECT_TRUE(DialogClassRegistered());
    EXPECT_EQ(end(&a), 1);
    EXPECT_TRUE(DialogClassRegistered()) << "no phase has been set up yet";
    ASSERT_EQ(begin(&a, nullptr), 1);
    EXPECT_TRUE(DialogClassRegistered());
    end(&a);
    EXPECT_FALSE(DialogClassRegistered());
    ASSERT_EQ(begin(&a, nullptr), 1) << "the dialog does not need that class";
    end(&a);
    EXPECT_FALSE(DialogClassRegistered());
}
