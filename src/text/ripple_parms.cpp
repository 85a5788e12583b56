// The parameter record: its defaults, reading it from the parameter text,
// the direction id of its degrees, and the text FXGetParms hands the host.
#include "text/ripple_parms.h"

#include "host/block_alloc.h"
#include "resource_ids.h"
#include "text/field_reader.h"

#include <fx/module_exports.h>

static const int32_t kDefaultDegrees = 90;
static const int32_t kDefaultClockwise = 1;
static const int32_t kDefaultWidth = 100;
static const int32_t kDefaultHighQuality = 0;

// The parameter text is at most 47 characters; the block has room to spare.
static const int kParmsTextCapacity = 128;

// Direction ids by the upper bound of their span of degrees (remainder
// modulo 360); remainders below 22 or above 337 point up.
static const struct {
    int32_t upTo;
    int32_t id;
} kDirections[] = {
    {67, IDB_UP_RIGHT},   {112, IDB_RIGHT}, {157, IDB_DOWN_RIGHT}, {202, IDB_DOWN},
    {247, IDB_DOWN_LEFT}, {292, IDB_LEFT},  {337, IDB_UP_LEFT},
};
static const int32_t kUpFrom = 338;
static const int32_t kUpBelow = 22;

RippleParms* ParseRippleParms(const char* text, RippleParms* record)
{
    if (!record && !(record = (RippleParms*)BlockAlloc(sizeof(RippleParms))))
        return nullptr;
    record->degrees = kDefaultDegrees;
    record->clockwise = kDefaultClockwise;
    record->width = kDefaultWidth;
    record->highQuality = kDefaultHighQuality;
    if (text) {
        // A field the text lacks reads 0: defaults hold only without a text.
        record->degrees = GetFieldInt(text, 0, nullptr);
        record->clockwise = GetFieldInt(text, 1, nullptr);
        record->width = GetFieldInt(text, 2, nullptr);
        record->highQuality = GetFieldInt(text, 3, nullptr);
    }
    record->directionId = DirectionIconId(record->degrees);
    return record;
}

int32_t DirectionIconId(int32_t degrees)
{
    // Truncating remainder: it keeps the sign of the degrees, so every
    // negative value falls below 22 and points up.
    const int32_t r = degrees % 360;
    if (r >= kUpFrom || r < kUpBelow)
        return IDB_UP;
    for (const auto& direction : kDirections) {
        if (r <= direction.upTo)
            return direction.id;
    }
    return IDB_UP;
}

extern "C" char* __cdecl FXGetParms(FXParmsContext* context)
{
    const RippleParms* parms = (const RippleParms*)context->parameters;
    if (!parms)
        return nullptr;
    return FormatStringResource(kParmsTextCapacity, IDS_PARMS_FORMAT, parms->degrees,
                                parms->clockwise, parms->width, parms->highQuality);
}
