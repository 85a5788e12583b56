// Text helpers of fxhost: conversions between the wide command line, UTF-8
// messages and the module's ANSI texts, strict number parsing, and the
// pieces of messages: system errors and quoted paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// UTF-8 form of a wide text, for messages.
std::string Utf8(const std::wstring& text);
// Wide form of a UTF-8 text.
std::wstring Wide(const std::string& text);
// The text in the process's ANSI code page, as modules read their texts.
std::string Ansi(const std::wstring& text);

// Reads a whole signed 32-bit decimal number (optional sign, digits only);
// false for anything else, including values out of range.
bool ParseInt32(const std::wstring& text, int32_t* value);
// Splits "a,b,c" at the commas (empty pieces are kept).
std::vector<std::wstring> SplitCommas(const std::wstring& text);
// The fields of a text split at blanks (the space and the control
// characters), as the module reads a parameter text.
std::vector<std::string> BlankSeparatedFields(const std::string& text);

// The message of a Win32 error code or HRESULT, without the trailing line
// break; "error 0x...." when the system has no words for it. Code 0, which
// a failing call that set no error leaves behind, is "the system gave no
// reason", never the system's "Success".
std::string SystemMessage(unsigned long error);
// "'<path>'" in UTF-8, for messages that name a file.
std::string Quoted(const std::wstring& path);
// One argument of a command line, quoted where it needs to be so that the
// C runtime's parser gives it back as it is.
std::wstring CommandLineArgument(const std::wstring& arg);
