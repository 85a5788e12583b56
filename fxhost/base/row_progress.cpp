// The one listener of the codecs' row reports.
#include "base/row_progress.h"

static RowsListener s_listener = nullptr;

void SetRowsListener(RowsListener listener)
{
    s_listener = listener;
}

void ReportRows(int64_t done, int64_t total)
{
    if (s_listener)
        s_listener(done, total);
}
