// The reasons of failed file operations in plain words.
#pragma once

#include <string>

// "there is no such file", "permission denied", "the disk is full" and the
// like for the Win32 errors of file operations; any other error in the
// system's own words, or as a hexadecimal code when it has none.
std::string FileErrorText(unsigned long error);
// The same for an HRESULT: the Win32 error it carries, or the system's words.
std::string FileErrorTextOfResult(long result);
