// The stress program's shared machinery: the built module loaded as a host
// loads it, fenced memory that counts every touch outside its bounds, the
// fault log and figures of one part, a reproducible random source, and a host
// window with a parameter context for the parameter phase.
#pragma once

#include <windows.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <fx/host_records.h>

#include "fenced_memory.h"

#include "text/ripple_parms.h"

// ---------------------------------------------------------------------------
// Figures and faults of one part.

class PartResult
{
  public:
    explicit PartResult(std::string part) : part_(std::move(part)) {}

    // Records a fault; the first few are kept with their description.
    void Fault(const std::string& what);
    int Faults() const { return faults_; }
    const std::vector<std::string>& FaultNotes() const { return notes_; }

    // Adds NAME=VALUE to the part's figure line (in the order added).
    void Figure(const std::string& name, long long value);
    void Figure(const std::string& name, const std::string& value);
    // A part that could not run because the module lacks the feature it
    // exercises: it reports so instead of a pass.
    void Unavailable(const std::string& feature);

    const std::string& Part() const { return part_; }
    // "NAME=VALUE ...", the part's figures.
    std::string Line() const;
    // Extra lines ("NAME=VALUE ...") such as the features found missing.
    const std::vector<std::string>& ExtraLines() const { return extra_; }
    void ExtraLine(const std::string& line) { extra_.push_back(line); }

  private:
    std::string part_;
    std::string line_;
    std::vector<std::string> extra_;
    std::vector<std::string> notes_;
    int faults_ = 0;
};

// ---------------------------------------------------------------------------
// The built module.

typedef int(__cdecl* QueryFn)(int, int, int*);
typedef int(__cdecl* BeginEffectFn)(FXEffectContext*, const char*);
typedef int(__cdecl* EffectFn)(FXEffectContext*);
typedef int(__cdecl* BeginParmsFn)(FXParmsContext*, const char*);
typedef int(__cdecl* EndParmsFn)(FXParmsContext*);
typedef char*(__cdecl* GetParmsFn)(FXParmsContext*);
typedef int(__cdecl* RegisterFn)(void);

extern const char kModuleFile[];

struct RippleModule {
    HMODULE handle = nullptr;
    QueryFn query = nullptr;
    BeginEffectFn beginEffect = nullptr;
    EffectFn applyEffect = nullptr;
    EffectFn endEffect = nullptr;
    BeginParmsFn beginParms = nullptr;
    EndParmsFn endParms = nullptr;
    GetParmsFn getParms = nullptr;
    RegisterFn registerServer = nullptr;

    // Loads the module from beside this program and finds all exports; false
    // (with the reason recorded as a fault) when it cannot.
    bool Load(PartResult& result);
    // Frees the module; true when it is gone from the process afterwards.
    bool Unload();
};

// Releases a parameter text the module handed to the host, as the host does.
void FreeHostText(char* text);

// ---------------------------------------------------------------------------
// Random values.

class Random
{
  public:
    explicit Random(uint32_t randomStart) : engine_(randomStart) {}
    uint32_t Bits() { return engine_(); }
    // Uniform in [low, high].
    int Between(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(engine_);
    }
    bool OneIn(int n) { return Between(1, n) == 1; }
    int32_t Int32() { return (int32_t)engine_(); }

  private:
    std::mt19937 engine_;
};

// ---------------------------------------------------------------------------
// The parameter phase's host side.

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

// "d c w q": the parameter text the module makes from a record.
std::string ParmsText(const RippleParms& record);
std::string Hex(uint64_t value);
