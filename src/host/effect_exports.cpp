// The capability query and the three exports of the effect phase.
#include "engine/ripple_engine.h"
#include "host/block_alloc.h"
#include "text/ripple_parms.h"

#include <fx/module_exports.h>

// Answers capability codes 0 and 2, and keeps one parsed RippleParms in the context's private slot
// from begin, through each apply, to end.
extern "C" int __cdecl FXQuery(int code, int, int* answer)
{
    switch (code) {
    case 0: *answer = 1; return 1;
    case 2: *answer = 2; return 1;
    default: return 0;
    }
}

extern "C" int __cdecl FXBeginEffect(FXEffectContext* context, const char* text)
{
    // A begin repeated without an end frees the earlier block here, so the slot must arrive null
    // or holding a live block.
    BlockFree(context->privateBlock);
    context->privateBlock = BlockAlloc(sizeof(RippleParms));
    if (!context->privateBlock)
        return 0;
    ParseRippleParms(text, (RippleParms*)context->privateBlock);
    return 1;
}

extern "C" int __cdecl FXApplyEffect(FXEffectContext* context)
{
    if (!context->privateBlock)
        return 0;
    return ApplyRipple(context, (const RippleParms*)context->privateBlock);
}

extern "C" int __cdecl FXEndEffect(FXEffectContext* context)
{
    BlockFree(context->privateBlock);
    // Without this, a later begin or end would free the same block again.
    context->privateBlock = nullptr;
    return 1;
}
