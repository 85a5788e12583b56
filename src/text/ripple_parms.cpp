// Parameter record and text (not yet written: defaults only).
#include "text/ripple_parms.h"

#include "host/block_alloc.h"
#include "host/exports.h"

RippleParms* ParseRippleParms(const char*, RippleParms* record)
{
    if (!record && !(record = (RippleParms*)BlockAlloc(sizeof(RippleParms))))
        return nullptr;
    record->degrees = 90;
    record->clockwise = 1;
    record->directionId = 219;
    record->width = 100;
    record->highQuality = 0;
    return record;
}

extern "C" char* __cdecl FXGetParms(FXParmsContext*) { return nullptr; }
