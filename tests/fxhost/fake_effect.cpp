// A stand-in effect module for fxhost's tests. Its effect is simple enough
// to predict from the input alone and uses everything the host fills in: in
// every row of the rectangle, each pixel takes the source pixel one column
// to its right plus an offset (byte by byte, modulo 256); the rightmost
// column takes the background value. The parameter text chooses what it
// does:
//   null or a number N   the shift, with offset 0 or N
//   "keep"               nothing is written: the output is the input
//   "fail-begin"         FXBeginEffect fails
//   "fail-apply"         the first row is written, then FXApplyEffect fails
//   "crash"              FXApplyEffect writes through a null pointer
//   "cancel"             Ctrl-C is raised at the first row; the effect waits
//                        for the host's callback to ask it to stop
//   "stall-unload"       as "keep", and unloading the module never returns
// Built twice: FAKE_NO_APPLY leaves FXApplyEffect out.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include <fx/host_records.h>
#include <fx/orbfrm40.h>

#define FAKE_EXPORT extern "C" __declspec(dllexport)

namespace
{

enum Behaviour { kShift, kKeep, kFailBegin, kFailApply, kCrash, kCancel, kStallUnload };

// Set by "stall-unload": the module's detach then waits for ever.
bool s_stallUnload = false;

// The module's private block: the behaviour and offset of the phase.
struct FakeParms {
    Behaviour behaviour;
    int offset;
};

// How long "cancel" waits for the host to ask it to stop.
const DWORD kCancelWaitMs = 10000;

Behaviour ReadBehaviour(const char* text, int* offset)
{
    *offset = 0;
    if (!text)
        return kShift;
    if (strcmp(text, "keep") == 0)
        return kKeep;
    if (strcmp(text, "fail-begin") == 0)
        return kFailBegin;
    if (strcmp(text, "fail-apply") == 0)
        return kFailApply;
    if (strcmp(text, "crash") == 0)
        return kCrash;
    if (strcmp(text, "cancel") == 0)
        return kCancel;
    if (strcmp(text, "stall-unload") == 0)
        return kStallUnload;
    *offset = atoi(text);
    return kShift;
}

#ifndef FAKE_NO_APPLY
int PixelSize(int pixelType)
{
    return pixelType == 0 ? 1 : pixelType;
}

const unsigned char* Background(const FXEffectContext* context, int size)
{
    return context->background + FXBackgroundOffset(size);
}

// Writes row y of the rectangle.
bool ShiftRow(FXEffectContext* context, int y, int offset)
{
    const int size = PixelSize(context->pixelType);
    int count = context->right - context->left + 1;
    unsigned char* row = context->destination->BuildLine(context->left, y, 1, &count);
    if (!row)
        return false;
    for (int x = context->left; x <= context->right; ++x, row += size) {
        if (x == context->right) {
            memcpy(row, Background(context, size), size);
            continue;
        }
        int one = 1;
        const unsigned char* from = context->source->BuildLine(x + 1, y, 0, &one);
        for (int b = 0; b < size; ++b)
            row[b] = (unsigned char)(from[b] + offset);
    }
    return true;
}

// Raises Ctrl-C and asks the host until it answers non-zero: 0 then, 1 when it never does.
int WaitForCancel(FXEffectContext* context, int total)
{
    // A host whose console takes no control events (under a test runner)
    // moves to a console of its own, as if the user sat at it.
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        FreeConsole();
        AllocConsole();
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    }
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kCancelWaitMs) {
        if (context->progress(0, total, 1) != 0)
            return 0;
        Sleep(10);
    }
    return 1;
}
#endif

} // namespace

FAKE_EXPORT int __cdecl FXQuery(int code, int, int* answer)
{
    if (code != 1)
        return 0;
    *answer = 5;
    return 1;
}

FAKE_EXPORT int __cdecl FXBeginEffect(FXEffectContext* context, const char* text)
{
    // A host must hand over a context whose private slot is empty.
    if (context->privateBlock)
        return 0;
    int offset;
    const Behaviour behaviour = ReadBehaviour(text, &offset);
    if (behaviour == kFailBegin)
        return 0;
    context->privateBlock = new FakeParms{behaviour, offset};
    if (behaviour == kStallUnload)
        s_stallUnload = true;
    return 1;
}

#ifndef FAKE_NO_APPLY
FAKE_EXPORT int __cdecl FXApplyEffect(FXEffectContext* context)
{
    const FakeParms* parms = (const FakeParms*)context->privateBlock;
    if (!parms || !context->progress || !context->source || !context->destination)
        return 0;
    const int total = context->bottom - context->top + 1;
    if (parms->behaviour == kCancel)
        return WaitForCancel(context, total);
    if (parms->behaviour == kKeep || parms->behaviour == kStallUnload)
        return 1;
    if (parms->behaviour == kCrash) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    for (int y = context->top; y <= context->bottom; ++y) {
        if (context->progress(y - context->top, total, 1) != 0)
            return 0;
        if (!ShiftRow(context, y, parms->offset))
            return 0;
        if (parms->behaviour == kFailApply)
            return 0;
    }
    return 1;
}
#endif

FAKE_EXPORT int __cdecl FXEndEffect(FXEffectContext* context)
{
    delete (FakeParms*)context->privateBlock;
    context->privateBlock = nullptr;
    return 1;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_DETACH && s_stallUnload)
        Sleep(INFINITE);
    return TRUE;
}
