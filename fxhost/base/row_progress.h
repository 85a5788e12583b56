// Rows of a file that is being read or written, for a progress bar that a
// layer above the image files draws: the codecs report, whoever shows the
// run's progress listens.
#pragma once

#include <cstdint>

typedef void (*RowsListener)(int64_t done, int64_t total);

// The listener of the reports from now on; null: nobody listens.
void SetRowsListener(RowsListener listener);
// done of total rows are read or written. Costs a test when nobody listens.
void ReportRows(int64_t done, int64_t total);
