// The module's dialog templates, loaded into a working copy with the host's
// dialog font (or the double-byte face on a double-byte system) written in.
#pragma once

#include <windows.h>

// The finished template in a new fixed global block of the resource's size
// plus 64 bytes, not locked: the host's face and size, or the double-byte
// face at 9 points on a double-byte enabled system, and the style ORed with
// WS_SYSMENU | DS_CONTEXTHELP; DS_SETFONT is in the style exactly when the
// finished template holds a font entry, which a template with one of its own
// always does. Null when the resource cannot be had or the block cannot be
// allocated.
HGLOBAL LoadDialogTemplate(WORD id, const char* face, WORD pointSize);

// Rewrites the font entry of a standard template (size bytes copied from the
// resource, in a buffer of size plus 64 bytes) in place: the face converted
// from the ANSI code page and the point size, DS_SETFONT set, the control
// items moved to the first 4-byte boundary after the new entry. The template
// is left as it is, DS_SETFONT included, when the face does not fit 32 UTF-16
// units with its terminator, or when the new entry or the moved items would
// reach past the 64 spare bytes. A template with a font entry of its own takes
// any face of up to 31 characters; one without can need more room than that
// for a face of 31 characters, and then keeps its system font.
void SetTemplateFont(void* dialogTemplate, DWORD size, const char* face, WORD pointSize);
