// Text field reader (not yet written).
#include "text/field_reader.h"

LeadByteInfo LeadByteTable;

void SetupLeadByteTable() {}
