// Telling a desktop from no display. Wine's desktop window points, through
// a property holding a GUID atom, at the key of its display device, whose
// GraphicsDriver value names the driver Wine loaded: "null" for the null
// driver; no value when no driver could start (the X11 driver without a
// DISPLAY). Windows itself has no such property.
#include "edit/window/display_check.h"

#include <windows.h>

#include "run/registry/registry_key.h"

static const wchar_t kDeviceGuidProperty[] = L"__wine_display_device_guid";
static const wchar_t kVideoKey[] = L"System\\CurrentControlSet\\Control\\Video\\";
static const wchar_t kDriverValue[] = L"GraphicsDriver";

static bool InteractiveWindowStation()
{
    USEROBJECTFLAGS flags = {};
    DWORD needed = 0;
    if (!GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags,
                                   &needed))
        return true; // no word against it
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

// The GUID of Wine's display device, or none outside Wine.
static std::optional<std::wstring> WineDisplayDevice()
{
    const ATOM atom = (ATOM)(ULONG_PTR)GetPropW(GetDesktopWindow(), kDeviceGuidProperty);
    wchar_t guid[64];
    if (!atom || !GlobalGetAtomNameW(atom, guid, 64))
        return std::nullopt;
    return std::wstring(guid);
}

// The driver Wine's desktop loaded, empty when it loaded none.
static std::wstring WineGraphicsDriver(const std::wstring& device)
{
    RegistryKey key(HKEY_LOCAL_MACHINE, kVideoKey + (L"{" + device + L"}\\0000"), KEY_READ);
    wchar_t driver[MAX_PATH] = L"";
    DWORD size = sizeof driver - sizeof driver[0], type = 0;
    if (!key.Get() ||
        RegQueryValueExW(key.Get(), kDriverValue, nullptr, &type, (BYTE*)driver, &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return L"";
    driver[size / sizeof driver[0]] = L'\0';
    return driver;
}

std::optional<std::string> MissingDisplay()
{
    if (!InteractiveWindowStation())
        return std::string("this process's window station shows no windows (a service's)");
    const std::optional<std::wstring> device = WineDisplayDevice();
    if (!device)
        return std::nullopt;
    const std::wstring driver = WineGraphicsDriver(*device);
    if (driver.empty())
        return std::string("Wine started no graphics driver (for its X11 driver, set DISPLAY)");
    if (lstrcmpiW(driver.c_str(), L"null") == 0)
        return std::string("Wine's graphics driver here is the null driver, which shows no "
                           "window (--screenshot FILE still takes a picture of the window)");
    return std::nullopt;
}
