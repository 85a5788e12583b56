// Loading and formatting entries of the module's string table, taken
// through the module's own instance.
#include "text/string_resource.h"

#include <windows.h>

#include <cstdarg>

#include "host/block_alloc.h"
#include "host/module_state.h"

// Room for any format entry of the table.
static const int kFormatCapacity = 256;

int LoadStringResource(unsigned id, char* buffer, int capacity)
{
    if (capacity <= 0)
        return 0;
    buffer[0] = '\0';
    return LoadStringA(ModuleInstance, id, buffer, capacity);
}

char* FormatStringResource(int capacity, unsigned id, ...)
{
    char format[kFormatCapacity];
    if (LoadStringResource(id, format, sizeof format) == 0)
        return nullptr;
    char* text = (char*)BlockAlloc(capacity);
    if (!text)
        return nullptr;
    va_list values;
    va_start(values, id);
    wvsprintfA(text, format, values);
    va_end(values);
    return text;
}
