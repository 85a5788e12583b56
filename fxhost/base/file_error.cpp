// Plain reasons for the file errors a user can do something about.
#include "base/file_error.h"

#include <windows.h>

#include "base/text_util.h"

// Turns Win32 error codes and HRESULTs into short phrases for messages. An HRESULT that wraps a
// Win32 code is unwrapped first, so both kinds share this one table; a code with no row here falls
// back on SystemMessage.
static const struct {
    unsigned long error;
    const char* text;
} kFileErrors[] = {
    {ERROR_FILE_NOT_FOUND, "there is no such file"},
    {ERROR_PATH_NOT_FOUND, "its folder does not exist"},
    {ERROR_ACCESS_DENIED, "permission denied"},
    {ERROR_SHARING_VIOLATION, "another program has it open"},
    {ERROR_LOCK_VIOLATION, "another program has it locked"},
    {ERROR_WRITE_PROTECT, "the disk is read-only"},
    {ERROR_NOT_READY, "the drive is not ready"},
    {ERROR_HANDLE_DISK_FULL, "the disk is full"},
    {ERROR_DISK_FULL, "the disk is full"},
    {ERROR_FILE_EXISTS, "a file of that name is in the way"},
    {ERROR_ALREADY_EXISTS, "a file of that name is in the way"},
    {ERROR_INVALID_NAME, "the name is not a valid file name"},
    {ERROR_BAD_PATHNAME, "the name is not a valid file name"},
    {ERROR_FILENAME_EXCED_RANGE, "the name is too long"},
    {ERROR_DIRECTORY, "the folder name is not valid"},
    {ERROR_BAD_NETPATH, "the network path was not found"},
    {ERROR_NOT_ENOUGH_MEMORY, "not enough memory"},
    {ERROR_OUTOFMEMORY, "not enough memory"},
    {ERROR_CRC, "the disk cannot be read (data error)"},
    {ERROR_READ_FAULT, "the disk cannot be read"},
    {ERROR_WRITE_FAULT, "the disk cannot be written"},
};

std::string FileErrorText(unsigned long error)
{
    // The codes in the table are all different, so the order of its rows does not affect the
    // result.
    for (const auto& known : kFileErrors)
        if (known.error == error)
            return known.text;
    return SystemMessage(error);
}

std::string FileErrorTextOfResult(long result)
{
    // For example, 0x80070005 has the Win32 facility (7) and code 5, ERROR_ACCESS_DENIED, and so
    // gives "permission denied".
    if (HRESULT_FACILITY(result) == FACILITY_WIN32)
        return FileErrorText((unsigned long)HRESULT_CODE(result));
    if (result == E_OUTOFMEMORY)
        return "not enough memory";
    // The whole value is passed on, since outside the Win32 facility its low 16 bits alone are not
    // a Win32 error code.
    return SystemMessage((unsigned long)result);
}
