// Many cycles of a host's whole use of the module: load it, open the
// parameter phase, change the dialog through its controls, read the text,
// run an effect phase with it on a small frame, close the parameter phase,
// unload. Afterwards no global block, GDI object, device context or window
// class of the module may be left, and both of its classes must be gone
// after every unload.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "effect_scene.h"
#include "iat_patch.h"
#include "module_library.h"
#include "parms_host.h"
#include "reference_parms.h"
#include "resource_ids.h"
#include "resource_ledger.h"
#include "stress_parts.h"

namespace
{

// Looked up after each unload in Cycle, and skipped by the ledger check in RunLongRun so that a
// class left behind isn't counted twice.
const char* const kModuleClasses[] = {"fxdialog", "kvoicon"};

// The key is sent, not posted, so the control has handled it before the call returns. The pump
// then delivers whatever was posted meanwhile.
void PressKey(HWND control, UINT key)
{
    SendMessageA(control, WM_KEYDOWN, key, 0);
    SendMessageA(control, WM_KEYUP, key, 0);
    PumpMessages();
}

// BM_CLICK makes the button act as if pressed and released, so the dialog gets its usual click
// notification.
void Click(HWND control)
{
    SendMessageA(control, BM_CLICK, 0, 0);
    PumpMessages();
}

// The dialog changes of one cycle, made through the controls as a user makes
// them; returns the record they must leave.
RippleParms ChangeDialog(HWND dialog, RippleParms record)
{
    // Each arrow key is expected to move a slider by one unit: width goes up by two and degrees
    // down by one, and both check boxes flip.
    PressKey(GetDlgItem(dialog, IDC_WIDTH_SLIDER), VK_RIGHT);
    PressKey(GetDlgItem(dialog, IDC_WIDTH_SLIDER), VK_RIGHT);
    PressKey(GetDlgItem(dialog, IDC_DEGREES_SLIDER), VK_LEFT);
    Click(GetDlgItem(dialog, IDC_CLOCKWISE));
    Click(GetDlgItem(dialog, IDC_HIGH_QUALITY));
    // The inner clamp gives the slider's starting position and the outer one stops it at the end
    // of its range: width 499 becomes 501 and then 500, degrees 1 becomes 0 and then 1.
    record.width = std::min(std::max(record.width, 10) + 2, 500);
    record.degrees = std::max(std::min(record.degrees, 359) - 1, 1);
    record.clockwise = record.clockwise ? 0 : 1;
    record.highQuality = record.highQuality ? 0 : 1;
    return record;
}

// Gathered over the whole run. Once parmsAvailable turns false it stays so, and leakedClasses is
// fed both by Cycle and by the ledger check after the last cycle.
struct Totals {
    int cycles = 0;
    long long leakedBlocks = 0;
    long long leakedClasses = 0;
    bool parmsAvailable = true;
};

// Keeps references to the result and the totals, so both must outlive it.
class LongRun
{
  public:
    LongRun(PartResult& result, Totals& totals) : result_(result), totals_(totals) {}

    // One load and unload with everything between them. A failed load returns before the count at
    // the end, so cycles holds only the rounds that got as far as the unload.
    void Cycle(int cycle, Random& random, ParmsHost& host)
    {
        const std::string where = "cycle " + std::to_string(cycle);
        RippleModule module;
        if (!module.Load(result_))
            return;
        // Kept in its own variable because the class look-up needs the instance after Unload.
        const HMODULE instance = module.handle;
        {
            // The inner block ends the watch while the module is still loaded, and starts it only
            // once there is a handle to watch.
            GlobalMemoryWatch watch(module.handle);
            RippleParms record = {random.Between(1, 359), random.Between(0, 1), 0,
                                  random.Between(10, 500), random.Between(0, 1)};
            const std::string text = ParmsAndEffect(module, watch, host, record, where);
            // By now both phases have been ended and the host has freed its text, so a block still
            // listed is one the module kept.
            totals_.leakedBlocks += (long long)watch.Outstanding().size();
            if (!watch.Outstanding().empty())
                result_.Fault(where + ": " + std::to_string(watch.Outstanding().size()) +
                              " global block(s) left with '" + text + "'");
        }
        if (!module.Unload())
            result_.Fault(where + ": the module stays loaded after FreeLibrary");
        for (const char* name : kModuleClasses)
            if (ClassRegistered(instance, name)) {
                ++totals_.leakedClasses;
                result_.Fault(where + ": \"" + name + "\" is registered after the unload");
                // Removed here so that the next cycle meets a clean process.
                UnregisterClassA(name, instance);
            }
        ++totals_.cycles;
    }

  private:
    // The parameter phase with its dialog changes around an effect phase;
    // returns the parameter text used.
    std::string ParmsAndEffect(RippleModule& module, GlobalMemoryWatch& watch, ParmsHost& host,
                               RippleParms record, const std::string& where)
    {
        // Begins with the text of the random record. If the dialog opens, the text after its
        // changes replaces it, so the effect phase runs on what the dialog should hand out.
        // Without a parameter phase the effect still runs, on the first text.
        std::string text = ParmsText(record);
        const int begun = module.beginParms(host.context(), text.c_str());
        PumpMessages();
        if (begun == 0 && !host.Record() && host.ChildCount() == 0) {
            totals_.parmsAvailable = false;
        } else if (begun != 1 || !host.Dialog()) {
            result_.Fault(where + ": FXBeginParms '" + text + "' gave " + std::to_string(begun));
        } else {
            const RippleParms changed = ChangeDialog(host.Dialog(), record);
            char* back = module.getParms(host.context());
            // The returned text now belongs to the host, which frees it itself below. Without this
            // the watch would still list it and report a leak.
            if (back)
                watch.Forget(GlobalHandle(back));
            if (!back || ParmsText(changed) != back)
                result_.Fault(where + ": after the changes FXGetParms gave '" +
                              std::string(back ? back : "(null)") + "', expected '" +
                              ParmsText(changed) + "'");
            FreeModuleBlock(back);
            text = ParmsText(changed);
        }
        // The dialog is still open here, so the effect phase also proves that it works alongside a
        // live parameter phase.
        Effect(module, text, where);
        // Called whatever FXBeginParms gave, so that each round ends with the same clean-up.
        if (module.endParms(host.context()) != 1)
            result_.Fault(where + ": FXEndParms did not return 1");
        PumpMessages();
        // Looked at after the pump, once any messages posted while closing have been handled.
        if (host.ChildCount() != 0 || host.context()->parameters)
            result_.Fault(where + ": FXEndParms left a window or the record");
        return text;
    }

    void Effect(RippleModule& module, const std::string& text, const std::string& where)
    {
        // 8 x 8 pixels of 4 bytes without padding: 32 * 7 + 4 * 7 + 4 = 256 bytes. The source has
        // its fence after the last byte, the destination before the first.
        const FrameLayout layout = {8, 8, 4, 4, 32};
        EffectScene scene(4, layout, layout, false, true);
        // A fixed start gives every cycle the same frame bytes, so only the parameters vary
        // between cycles.
        Random random(7);
        scene.Fill(random);
        ResetProgress(scene.Rows());
        const int begun = module.beginEffect(scene.context(), text.c_str());
        const int applied = module.applyEffect(scene.context());
        const int ended = module.endEffect(scene.context());
        if (begun != 1 || applied != 1 || ended != 1 || fences_.Take())
            result_.Fault(where + ": the effect phase with '" + text + "' failed");
    }

    PartResult& result_;
    Totals& totals_;
    FenceWatch fences_;
};

} // namespace

PartResult RunLongRun(const StressSizes& sizes)
{
    PartResult result("long_run");
    // Must start before the first load and stop after the last unload, or the module's earliest
    // and latest calls would be missing from the balance.
    ResourceLedger& ledger = StartResourceLedger();
    Totals totals;
    // The constant gives this part a random sequence of its own from the shared start value.
    Random random(sizes.randomStart ^ 0x10C);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    {
        // The block destroys the host window before the clock and the ledger stop, so its clean-up
        // falls inside both.
        ParmsHost host;
        LongRun run(result, totals);
        for (int cycle = 0; cycle < sizes.cycles; ++cycle)
            run.Cycle(cycle, random, host);
    }
    QueryPerformanceCounter(&end);
    StopResourceLedger();

    const long long leakedGdi = (long long)ledger.liveObjects.size() + ledger.liveDCs.size();
    // GetObjectType gives 0 for a handle that no longer names an object. Then the note says
    // "gone": the object has vanished although the ledger recorded no deletion.
    for (const auto& object : ledger.liveObjects)
        result.Fault(std::string("GDI object from ") + object.second + " never deleted (" +
                     (GetObjectType(object.first) ? "still alive" : "gone") + ")");
    if (!ledger.liveDCs.empty())
        result.Fault(std::to_string(ledger.liveDCs.size()) + " device context(s) never released");
    if (ledger.foreignDeletes)
        result.Fault(std::to_string(ledger.foreignDeletes) +
                     " deletion(s) of GDI objects the module did not create");
    // Reports only classes outside kModuleClasses, which Cycle has already looked up after every
    // unload.
    for (const auto& windowClass : ledger.liveClasses) {
        bool known = false;
        for (const char* name : kModuleClasses)
            known = known || windowClass.first == name;
        if (!known) {
            ++totals.leakedClasses;
            result.Fault("window class \"" + windowClass.first + "\" never unregistered");
        }
    }
    // Ticks times 1000 over the ticks per second give milliseconds: 5000000 ticks at 10000000 a
    // second over 100 cycles are 5.00. If no load succeeded, the result is 0 and not a division by
    // zero.
    const double ms = totals.cycles ? (end.QuadPart - start.QuadPart) * 1000.0 /
                                          frequency.QuadPart / totals.cycles
                                    : 0;
    char msText[32];
    sprintf(msText, "%.2f", ms);
    result.Figure("cycles", totals.cycles);
    result.Figure("leaked_blocks", totals.leakedBlocks);
    result.Figure("leaked_gdi", leakedGdi);
    result.Figure("leaked_classes", totals.leakedClasses);
    result.Figure("ms_per_cycle", msText);
    result.ExtraLine("gdi_created=" + std::to_string(ledger.objectsCreated) +
                     " gdi_deleted=" + std::to_string(ledger.objectsDeleted) +
                     " dcs_taken=" + std::to_string(ledger.dcsTaken) +
                     " classes_registered=" + std::to_string(ledger.classesRegistered) +
                     " classes_unregistered=" + std::to_string(ledger.classesUnregistered));
    if (!totals.parmsAvailable)
        result.Unavailable("parms_phase");
    return result;
}
