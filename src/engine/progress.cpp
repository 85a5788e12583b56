// The progress protocol: the engine's row count mapped onto the host's scale.
#include "engine/progress.h"

int ReportProgress(FXEffectContext* context, int done, int total, int flag)
{
    const FXProgressSpan* span = context->progressSpan;
    if (!span)
        return context->progress(done, total, flag);

    // start + ((end - start) * done) / total in wrapping 32-bit arithmetic:
    // the difference and the product wrap (computed unsigned), the quotient
    // truncates toward zero. INT_MIN / -1 would trap, and wraps to INT_MIN;
    // a total of 0 would trap too, and reports the span's start.
    const int32_t diff = (int32_t)((uint32_t)span->end - (uint32_t)span->start);
    const int32_t product = (int32_t)((uint32_t)diff * (uint32_t)done);
    int32_t quotient;
    if (total == -1)
        quotient = (int32_t)(0u - (uint32_t)product);
    else if (total == 0)
        quotient = 0;
    else
        quotient = product / total;
    const int32_t position = (int32_t)((uint32_t)span->start + (uint32_t)quotient);
    return context->progress(position, span->range, flag);
}
