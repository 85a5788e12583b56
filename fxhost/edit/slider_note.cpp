// Finding parameter values that the module's sliders cannot show.
#include "edit/slider_note.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/text_util.h"
#include "cli/parameter_check.h"
#include "cli/parameter_fields.h"

// The fields of the parameter text that the dialog shows on sliders.
static const ParameterField kSliderFields[] = {kDegreesField, kWidthField};

struct Slider {
    long minimum, maximum, position;
};

static std::vector<Slider> DialogSliders(HWND dialog)
{
    std::vector<Slider> sliders;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64];
        if (!GetClassNameW(child, name, 64) || lstrcmpiW(name, TRACKBAR_CLASSW) != 0)
            continue;
        sliders.push_back(Slider{(long)SendMessageW(child, TBM_GETRANGEMIN, 0, 0),
                                 (long)SendMessageW(child, TBM_GETRANGEMAX, 0, 0),
                                 (long)SendMessageW(child, TBM_GETPOS, 0, 0)});
    }
    return sliders;
}

// The fields of the text as numbers; a field that is not a whole number is
// none.
static std::vector<std::pair<bool, long>> Fields(const std::string& text)
{
    std::vector<std::pair<bool, long>> fields;
    for (const std::string& word : BlankSeparatedFields(text)) {
        char* end = nullptr;
        const long value = strtol(word.c_str(), &end, 10);
        fields.emplace_back(end && *end == '\0', value);
    }
    return fields;
}

// What the effect makes of a field's value: degrees outside -360..360 and
// a width of 0 or below in the words of fxhost apply's warnings, any other
// value as it is.
static std::wstring ValueEffect(ParameterField field, long value)
{
    if (field == kDegreesField && DegreesAreUnusual((int32_t)value))
        return Wide(DegreesEffect((int32_t)value));
    if (field == kWidthField && WidthIsUnusual((int32_t)value))
        return L"width " + std::to_wstring(value) + L" " + Wide(WidthEffect((int32_t)value));
    return L"the effect uses " + std::to_wstring(value);
}

static bool StopsAtEndFor(const Slider& slider, long value)
{
    const long end = std::max(slider.minimum, std::min(value, slider.maximum));
    return (value < slider.minimum || value > slider.maximum) && slider.position == end;
}

std::wstring SliderRangeNote(HWND dialog, const std::string& parameterText)
{
    const std::vector<Slider> sliders = DialogSliders(dialog);
    const std::vector<std::pair<bool, long>> fields = Fields(parameterText);
    std::wstring note;
    for (const ParameterField field : kSliderFields) {
        if ((size_t)field >= fields.size() || !fields[field].first)
            continue;
        const long value = fields[field].second;
        // A slider that shows the value itself is the field's own.
        const bool shown = std::any_of(sliders.begin(), sliders.end(),
                                       [&](const Slider& s) { return s.position == value; });
        const bool atEnd = std::any_of(sliders.begin(), sliders.end(),
                                       [&](const Slider& s) { return StopsAtEndFor(s, value); });
        if (shown || !atEnd)
            continue;
        if (!note.empty())
            note += L"; ";
        note += L"the dialog shows " + std::wstring(kParameterFieldNames[field]) + L" " +
                std::to_wstring(value) + L" at the slider's end; " + ValueEffect(field, value);
    }
    return note;
}
