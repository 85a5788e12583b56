// Where effect modules announce their effects, all under HKEY_LOCAL_MACHINE
// with REG_SZ values:
//   FX_REGISTRY_MENU_ROOT "\<category>"   value <menu entry> = module path
//   FX_REGISTRY_EFFECT_ROOT "\<number>"   values "Catagory", "Name", "Path"
// The menu entry is "<category>><name>". The names are literals so that
// narrow and wide forms (FX_WIDE) can be built from them at compile time.
#pragma once

#define FX_REGISTRY_ROOT "Software\\Tessaly\\Canvasmith\\10.0\\fx\\3.0"
#define FX_REGISTRY_MENU_ROOT FX_REGISTRY_ROOT "\\Effects"
#define FX_REGISTRY_EFFECT_ROOT FX_REGISTRY_ROOT "\\Effect"

// Value names of an effect's numbered key. "Catagory" is spelt as hosts
// read it; correcting it would hide every module from them.
#define FX_REGISTRY_CATEGORY_VALUE "Catagory"
#define FX_REGISTRY_NAME_VALUE "Name"
#define FX_REGISTRY_PATH_VALUE "Path"

// The separator between category and name in a menu entry.
#define FX_MENU_SEPARATOR ">"

// The wide form of one of the literals above: FX_WIDE(FX_REGISTRY_ROOT).
#define FX_WIDE_(text) L##text
#define FX_WIDE(text) FX_WIDE_(text)
