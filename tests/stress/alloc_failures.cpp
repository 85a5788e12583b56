// Every global-memory allocation of each phase failing, one at a time: the
// phase is run once normally to count its allocations, then once with each
// of them failing in GlobalAlloc and once with each failing in GlobalLock.
// Each run must give the failure result its calls promise, write nothing it
// must not, crash nowhere, release every block it took (the parameter text
// handed to the host excepted), and leave the next normal run working.
#include <cstring>
#include <memory>

#include "effect_scene.h"
#include "iat_patch.h"
#include "module_library.h"
#include "parms_host.h"
#include "reference_parms.h"
#include "registry_scope.h"
#include "resource_ids.h"
#include "stress_parts.h"

namespace
{

// Where the failing allocation fell, by the allocation counts of a normal run.
enum class Phase { Begin, Middle, End };

// Sorts a failing allocation, numbered from 1, by the counts of the normal run. With 2 in the
// first call and 3 in the second, numbers 1 and 2 are Begin, 3 to 5 Middle, and 6 onwards End.
Phase PhaseOf(int failing, int inBegin, int inMiddle)
{
    if (failing <= inBegin)
        return Phase::Begin;
    return failing <= inBegin + inMiddle ? Phase::Middle : Phase::End;
}

// One tally runs through the effect, parameter and registration phases. A point is one allocation
// failing in one of the two ways, and it passes only if it adds no fault.
struct FailureTally {
    int points = 0;
    int passed = 0;
};

const char* ModeName(bool failLock)
{
    return failLock ? "GlobalLock" : "GlobalAlloc";
}

// ---------------------------------------------------------------------------
// Effect phase: FXBeginEffect, FXApplyEffect, FXEndEffect.

class EffectFailures
{
  public:
    EffectFailures(RippleModule& module, GlobalMemoryWatch& watch, FenceWatch& fences,
                   PartResult& result)
        : module_(module), watch_(watch), fences_(fences), result_(result)
    {
    }

    // Returns the number of allocations of a normal run (0 after a fault).
    int Run(int pixelType, int highQuality, FailureTally* tally)
    {
        // Pixels of size 1 get a step of 2; other sizes use the size itself. The last layout value
        // is nine steps plus 3, so a step of 2 gives 21 and a step of 4 gives 39.
        const int k = PixelSizeOf(pixelType);
        const int step = k == 1 ? 2 : k;
        const FrameLayout layout = {9, 7, k, step, 9 * step + 3};
        EffectScene scene(pixelType, layout, layout, false, true);
        // Each pair of type and quality has a seed of its own, from 0 for type 0 without quality
        // to 9 for type 4 with it.
        Random random(pixelType * 2 + highQuality);
        scene.Fill(random);
        scene.SetRect(1, 1, 7, 5);
        // The last number of the text follows highQuality. Both texts are literals, so the pointer
        // kept in text_ stays valid for every run.
        text_ = highQuality ? "45 1 20 1" : "300 0 7 0";
        label_ =
            "effect type " + std::to_string(pixelType) + " quality " + std::to_string(highQuality);

        // The normal run supplies both the counts that place each failure and the picture that
        // later runs must reproduce. If it is faulty there is nothing to measure against, so no
        // failure points are tried.
        Counts counts;
        if (!NormalRun(scene, &counts, &reference_))
            return 0;
        // Counts of 2, 1 and 0, for example, give 3 allocations and so 6 points, as each one fails
        // once in GlobalAlloc and once in GlobalLock.
        const int total = counts.begin + counts.apply + counts.end;
        for (int failing = 1; failing <= total; ++failing)
            for (bool failLock : {false, true}) {
                ++tally->points;
                if (FailingRun(scene, counts, failing, failLock))
                    ++tally->passed;
            }
        return total;
    }

  private:
    // Allocations made inside each of the three calls, not running totals.
    struct Counts {
        int begin = 0, apply = 0, end = 0;
    };

    // Has two uses: with a buffer in rendered it records the reference picture, and with null it
    // compares the new picture with reference_, which must have been filled before.
    bool NormalRun(EffectScene& scene, Counts* counts, std::vector<uint8_t>* rendered)
    {
        scene.Reset();
        ResetProgress(scene.Rows());
        // Disarms any failure left from the run before; the counts below also rely on the
        // allocation count starting afresh here.
        watch_.FailAt(0);
        const int begun = module_.beginEffect(scene.context(), text_);
        counts->begin = watch_.Allocations();
        const int applied = module_.applyEffect(scene.context());
        // Allocations() is a running total, so the earlier calls are subtracted. Totals of 2, 3
        // and 3 after the three calls become counts of 2, 1 and 0.
        counts->apply = watch_.Allocations() - counts->begin;
        const int ended = module_.endEffect(scene.context());
        counts->end = watch_.Allocations() - counts->begin - counts->apply;
        bool ok = true;
        if (begun != 1 || applied != 1 || ended != 1) {
            result_.Fault(label_ + ": normal run gave " + std::to_string(begun) + " " +
                          std::to_string(applied) + " " + std::to_string(ended));
            ok = false;
        }
        if (!watch_.Outstanding().empty()) {
            result_.Fault(label_ + ": normal run left blocks");
            ok = false;
        }
        if (fences_.Take()) {
            result_.Fault(label_ + ": normal run touched a fence page");
            ok = false;
        }
        if (rendered)
            *rendered = scene.destination().Snapshot();
        else if (scene.destination().Snapshot() != reference_) {
            result_.Fault(label_ + ": the run after a failure renders differently");
            ok = false;
        }
        return ok;
    }

    // Makes all three calls even when the first one fails, because applying and ending after a
    // refused begin must also behave. The checks that depend on the phase come first, then those
    // that hold wherever the failure fell.
    bool FailingRun(EffectScene& scene, const Counts& counts, int failing, bool failLock)
    {
        const std::string where = label_ + ", allocation " + std::to_string(failing) +
                                  " failing in " + ModeName(failLock);
        // Comparing the fault count at the end with this one lets any check fail the point,
        // including those in the normal run that follows.
        const size_t faultsBefore = result_.Faults();
        scene.Reset();
        ResetProgress(scene.Rows());
        watch_.FailAt(failing, failLock);
        const int begun = module_.beginEffect(scene.context(), text_);
        // Read before the later calls, because FXEndEffect has to clear the slot and would hide
        // what FXBeginEffect left in it.
        const bool blockAfterBegin = scene.context()->privateBlock != nullptr;
        const int applied = module_.applyEffect(scene.context());
        const int ended = module_.endEffect(scene.context());
        switch (PhaseOf(failing, counts.begin, counts.apply)) {
        case Phase::Begin:
            if (begun != 0 || blockAfterBegin)
                result_.Fault(where + ": FXBeginEffect did not report the failure");
            if (applied != 0)
                result_.Fault(where + ": FXApplyEffect without a block did not return 0");
            break;
        case Phase::Middle:
            if (begun != 1 || applied != 0)
                result_.Fault(where + ": FXBeginEffect " + std::to_string(begun) +
                              ", FXApplyEffect " + std::to_string(applied) + " (expected 1, 0)");
            break;
        // A failure this late puts no demand on the results of the first two calls; the checks
        // after the switch still apply.
        case Phase::End:
            break;
        }
        // When the failure falls in FXEndEffect, the effect has already been applied, so progress
        // and a changed destination are expected. Before that, neither may appear.
        if (PhaseOf(failing, counts.begin, counts.apply) != Phase::End) {
            if (progressLog.calls != 0)
                result_.Fault(where + ": progress was reported");
            if (!scene.DestinationUnchanged())
                result_.Fault(where + ": the destination was written");
        }
        // Ending must give 1 and leave an empty slot in every phase, even when FXBeginEffect
        // refused and there was no block to release.
        if (ended != 1 || scene.context()->privateBlock)
            result_.Fault(where + ": FXEndEffect did not close the phase");
        if (!watch_.Outstanding().empty())
            result_.Fault(where + ": " + std::to_string(watch_.Outstanding().size()) +
                          " block(s) not released");
        if (fences_.Take())
            result_.Fault(where + ": a fence page was touched");
        if (!scene.SourceUnchanged())
            result_.Fault(where + ": the source was written");
        // These counts are not used. The run is made for its checks: it disarms the failure, and
        // the null argument has its picture compared with the reference.
        Counts again;
        NormalRun(scene, &again, nullptr);
        return (size_t)result_.Faults() == faultsBefore;
    }

    RippleModule& module_;
    GlobalMemoryWatch& watch_;
    FenceWatch& fences_;
    PartResult& result_;
    const char* text_ = nullptr;
    std::string label_;
    // Picture of the current scene's normal run, replaced at each call of Run.
    std::vector<uint8_t> reference_;
};

// ---------------------------------------------------------------------------
// Parameter phase: FXBeginParms, FXGetParms, FXEndParms.

const char kParmsText[] = "45 0 250 1";

// Drives the parameter dialog through the same scheme as the effect: a normal run to count, then
// each failure followed by another normal run. All runs share one host, so each must leave its
// window and parameters slot empty for the next.
class ParmsFailures
{
  public:
    ParmsFailures(RippleModule& module, GlobalMemoryWatch& watch, FenceWatch& fences,
                  PartResult& result)
        : module_(module), watch_(watch), fences_(fences), result_(result), expected_(kParmsText)
    {
        // The text is passed by address; what it holds after this call is what FXGetParms is
        // compared with.
        expectedRecord_ = ExpectedParms(&expected_);
    }

    // The allocations of a normal run; -1 when the module has no parameter
    // phase yet (FXBeginParms refuses without touching the context).
    int Run(FailureTally* tally)
    {
        ParmsHost host;
        // The slot starts as null so that a pointer found there after the call shows that
        // FXBeginParms touched the context.
        host.context()->parameters = nullptr;
        watch_.FailAt(0);
        const int begun = module_.beginParms(host.context(), kParmsText);
        // All three signs are needed to conclude that the phase is absent. A refusal that left
        // parameters or a window behind goes on to the normal run, where it is reported as a
        // fault.
        if (begun == 0 && !host.context()->parameters && host.ChildCount() == 0) {
            module_.endParms(host.context());
            return -1;
        }
        // Closes the dialog opened by the probe, so that the counted run starts with an empty
        // host.
        module_.endParms(host.context());
        PumpMessages();
        watch_.FailAt(0);

        Counts counts;
        if (!NormalRun(host, &counts))
            return 0;
        const int total = counts.begin + counts.get + counts.end;
        for (int failing = 1; failing <= total; ++failing)
            for (bool failLock : {false, true}) {
                ++tally->points;
                if (FailingRun(host, counts, failing, failLock))
                    ++tally->passed;
            }
        return total;
    }

  private:
    struct Counts {
        int begin = 0, get = 0, end = 0;
    };

    // The text FXGetParms handed over, released as the host releases it.
    void Release(char* text)
    {
        // A failing run may rightly hand over no text.
        if (!text)
            return;
        // GlobalHandle needs a block that still exists, so the handle is looked up and taken off
        // the watch before the text is freed.
        if (HGLOBAL handle = GlobalHandle(text))
            watch_.Forget(handle);
        FreeModuleBlock(text);
    }

    bool NormalRun(ParmsHost& host, Counts* counts)
    {
        const int faultsBefore = result_.Faults();
        watch_.FailAt(0);
        const int begun = module_.beginParms(host.context(), kParmsText);
        // Read before the messages are pumped, so an allocation made during pumping counts towards
        // get. The failing run pumps at the same point, which keeps the numbering the same.
        counts->begin = watch_.Allocations();
        PumpMessages();
        if (begun != 1 || !host.Dialog())
            result_.Fault("parameter phase: a normal FXBeginParms gave " + std::to_string(begun));
        // The whole record is compared byte for byte with the one built from the same text.
        if (!host.Record() || memcmp(host.Record(), &expectedRecord_, sizeof expectedRecord_))
            result_.Fault("parameter phase: the record does not hold the text's values");
        char* text = module_.getParms(host.context());
        counts->get = watch_.Allocations() - counts->begin;
        if (!text || expected_ != text)
            result_.Fault("parameter phase: a normal FXGetParms gave " +
                          std::string(text ? text : "(null)"));
        Release(text);
        const int ended = module_.endParms(host.context());
        // Taken before the last pumping, so allocations made there are in no count and are never
        // chosen to fail.
        counts->end = watch_.Allocations() - counts->begin - counts->get;
        PumpMessages();
        CheckClosed(host, ended, "parameter phase, normal run");
        return result_.Faults() == faultsBefore;
    }

    // Shared by normal and failing runs. It must come after Release, or the text handed to the
    // host would still count as an unreleased block, and after FXEndParms and the pumping that
    // follows it.
    void CheckClosed(ParmsHost& host, int ended, const std::string& where)
    {
        if (ended != 1)
            result_.Fault(where + ": FXEndParms gave " + std::to_string(ended));
        if (host.ChildCount() != 0)
            result_.Fault(where + ": a window is left in the host's window");
        if (host.context()->parameters)
            result_.Fault(where + ": the parameters slot is not cleared");
        if (!watch_.Outstanding().empty())
            result_.Fault(where + ": " + std::to_string(watch_.Outstanding().size()) +
                          " block(s) not released");
        if (ClassRegistered(module_.handle, "kvoicon"))
            result_.Fault(where + ": \"kvoicon\" is still registered");
        if (fences_.Take())
            result_.Fault(where + ": a fence page was touched");
    }

    // Which results are right depends on the phase of the failure and on whether a record could be
    // made, while the closing checks are the same for every point.
    bool FailingRun(ParmsHost& host, const Counts& counts, int failing, bool failLock)
    {
        const std::string where = "parameter phase, allocation " + std::to_string(failing) +
                                  " failing in " + ModeName(failLock);
        const int faultsBefore = result_.Faults();
        const Phase phase = PhaseOf(failing, counts.begin, counts.get);
        watch_.FailAt(failing, failLock);
        const int begun = module_.beginParms(host.context(), kParmsText);
        PumpMessages();
        const bool hasDialog = host.Dialog() != nullptr;
        const RippleParms* record = host.Record();
        // The result and the window must agree: 1 goes with a dialog as the host's only child
        // window, and anything else with no dialog and no child.
        if ((begun == 1) != hasDialog || host.ChildCount() != (hasDialog ? 1 : 0))
            result_.Fault(where + ": FXBeginParms gave " + std::to_string(begun) + " with " +
                          std::to_string(host.ChildCount()) + " window(s) in the host's window");
        if (record && memcmp(record, &expectedRecord_, sizeof expectedRecord_))
            result_.Fault(where + ": the record does not hold the text's values");
        // A record that could be made leaves the failure to the dialog's
        // creation, which must then be refused; without a record the phase
        // may refuse or work on defaults.
        if (phase == Phase::Begin && record && begun != 0)
            result_.Fault(where + ": FXBeginParms reported success");
        // The failing allocation lies in a later call, so this one must succeed just as in a
        // normal run.
        if (phase != Phase::Begin && begun != 1)
            result_.Fault(where + ": FXBeginParms failed without a failing allocation");
        char* text = module_.getParms(host.context());
        // Text is due whenever a record exists and the failure is not in FXGetParms itself. That
        // includes a refused dialog whose record was kept; in the other cases the call must give
        // null.
        const bool textExpected = record && phase != Phase::Middle;
        if (textExpected ? (!text || expected_ != text) : text != nullptr)
            result_.Fault(where + ": FXGetParms gave " + std::string(text ? text : "(null)"));
        Release(text);
        const int ended = module_.endParms(host.context());
        PumpMessages();
        CheckClosed(host, ended, where);
        // Only the checks of this run matter; its counts are dropped.
        Counts again;
        NormalRun(host, &again);
        return result_.Faults() == faultsBefore;
    }

    RippleModule& module_;
    GlobalMemoryWatch& watch_;
    FenceWatch& fences_;
    PartResult& result_;
    std::string expected_;
    RippleParms expectedRecord_;
};

// ---------------------------------------------------------------------------
// Self-registration.

std::string ReadRegistryText(const char* keyName, const char* valueName)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "(no key)";
    char data[1024];
    // One byte is held back for the zero added below, since the registry does not promise that
    // stored text is terminated. A full read of 1023 bytes puts that zero in the last element.
    DWORD size = sizeof data - 1, type = 0;
    // Stays the result when the value is missing, is not REG_SZ or does not fit. Like "(no key)",
    // it matches no expected text, so it shows up in the fault message.
    std::string text = "(no value)";
    if (RegQueryValueExA(key, valueName, nullptr, &type, (BYTE*)data, &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        data[size] = 0;
        text = data;
    }
    RegCloseKey(key);
    return text;
}

// The path is asked of the loaded module rather than built from a file name, so it has the form
// the platform reports. Under the category key the menu entry is the name of the value and the
// path its data.
void CheckRegistration(RippleModule& module, const std::string& where, PartResult& result)
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(module.handle, path, MAX_PATH);
    const struct {
        const char* key;
        const char* value;
        std::string expected;
    } values[] = {
        {kCategoryKey, "Distortion>Circular Ripple", path},
        {kEffectKey, "Catagory", "Distortion"},
        {kEffectKey, "Name", "Circular Ripple"},
        {kEffectKey, "Path", path},
    };
    // Each wrong value is a fault of its own, so one bad registration can add up to four.
    for (const auto& v : values) {
        const std::string found = ReadRegistryText(v.key, v.value);
        if (found != v.expected)
            result.Fault(where + ": " + v.value + " reads \"" + found + "\"");
    }
}

int RegisterFailures(RippleModule& module, GlobalMemoryWatch& watch, PartResult& result,
                     FailureTally* tally)
{
    // Holds the registry mutex and the saved keys for the whole function, and puts the keys back
    // on return.
    RegistryScope registry;
    watch.FailAt(0);
    if (module.registerServer() != 0)
        result.Fault("DllRegisterServer: a normal call did not return 0");
    // Read straight after the one normal call, before anything else can add to the count.
    const int total = watch.Allocations();
    CheckRegistration(module, "DllRegisterServer", result);
    for (int failing = 1; failing <= total; ++failing)
        for (bool failLock : {false, true}) {
            const std::string where = "DllRegisterServer, allocation " + std::to_string(failing) +
                                      " failing in " + ModeName(failLock);
            const int faultsBefore = result.Faults();
            ++tally->points;
            watch.FailAt(failing, failLock);
            // Registration must return 0 even when an allocation fails. What such a call leaves in
            // the registry is not examined; the normal call after it must set all four values
            // right.
            if (module.registerServer() != 0)
                result.Fault(where + ": did not return 0");
            if (!watch.Outstanding().empty())
                result.Fault(where + ": blocks not released");
            watch.FailAt(0);
            module.registerServer();
            CheckRegistration(module, where + ", then a normal call", result);
            if (result.Faults() == faultsBefore)
                ++tally->passed;
        }
    watch.FailAt(0);
    return total;
}

} // namespace

// Loads the module once and takes it through the effect, parameter and registration phases with
// one tally. The sizes are ignored, because the amount of work follows from the allocations
// counted.
PartResult RunAllocFailures(const StressSizes&)
{
    PartResult result("alloc_failures");
    FenceWatch fences;
    RippleModule module;
    if (!module.Load(result))
        return result;
    // A missing engine is only noted; the phases below still run.
    if (!EngineAvailable(module))
        result.Unavailable("engine");
    FailureTally tally;
    std::string counts;
    {
        // The watch is given the module's handle, so this inner block ends its life before the
        // module is unloaded.
        GlobalMemoryWatch watch(module.handle);
        EffectFailures effect(module, watch, fences, result);
        for (int pixelType : {0, 1, 2, 3, 4})
            for (int highQuality : {0, 1}) {
                const int allocations = effect.Run(pixelType, highQuality, &tally);
                // Only the last of the ten combinations puts its allocation count in the extra
                // line; the tally covers them all.
                if (pixelType == 4 && highQuality == 1)
                    counts += "effect_allocations=" + std::to_string(allocations);
            }
        ParmsFailures parms(module, watch, fences, result);
        const int parmsAllocations = parms.Run(&tally);
        // Only -1 means that the phase is absent. A count of 0 is reported as a number, even when
        // it comes from a faulty normal run.
        if (parmsAllocations < 0)
            result.Unavailable("parms_phase");
        else
            counts += " parms_allocations=" + std::to_string(parmsAllocations);
        counts += " register_allocations=" +
                  std::to_string(RegisterFailures(module, watch, result, &tally));
    }
    if (!module.Unload())
        result.Fault("the module stays loaded after FreeLibrary");
    // The two figures are equal when no point added a fault. Faults found outside the points, as
    // in a first normal run, do not show in them.
    result.Figure("alloc_failure_points", tally.points);
    result.Figure("passed", tally.passed);
    result.ExtraLine(counts);
    return result;
}
