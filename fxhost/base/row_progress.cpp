// The one listener of the codecs' row reports.
#include "base/row_progress.h"

#include "base/stop_request.h"

static RowsListener s_listener = nullptr;

void SetRowsListener(RowsListener listener)
{
    s_listener = listener;
}

void ReportRows(int64_t done, int64_t total)
{
    // The tests' Ctrl-C in the middle of a decode: at the process's first
    // report of rows, those of the picture being read.
    static bool firstReported = false;
    if (!firstReported) {
        firstReported = true;
        PressCtrlCForTest("rows");
    }
    if (s_listener)
        s_listener(done, total);
}
