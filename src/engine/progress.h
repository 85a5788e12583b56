// The engine's side of the progress protocol.
#pragma once

#include <fx/host_records.h>

// Forwards the engine's progress (done rows of total) to the host's callback,
// mapped through the context's progress span when there is one, and returns
// the callback's answer. The span arithmetic is signed 32-bit and wraps.
int ReportProgress(FXEffectContext* context, int done, int total, int flag);
