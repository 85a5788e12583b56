// What the module makes of unusual parameters, in words: ring width 0 draws
// no rings (every pixel is its own source); a negative width gives the
// rings of its magnitude with the twist's sign turned (the twist table's
// sine of i * 2 pi / width changes sign with the width, exactly as with the
// degrees negated); degrees are taken modulo 360, the remainder keeping
// the sign.
#include "cli/parameter_check.h"

#include "base/text_util.h"
#include "cli/parameter_fields.h"

static const int32_t kFullTurn = 360;

// An optional minus and digits whose value fits 32 bits.
static bool PlainNumber(const std::string& field, int32_t* value)
{
    size_t i = field.size() > 1 && field[0] == '-' ? 1 : 0;
    const bool negative = i == 1;
    int64_t magnitude = 0;
    if (i == field.size())
        return false;
    for (; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9')
            return false;
        magnitude = magnitude * 10 + (field[i] - '0');
        if (magnitude > 2147483648LL)
            return false;
    }
    if (!negative && magnitude > 2147483647LL)
        return false;
    *value = (int32_t)(negative ? -magnitude : magnitude);
    return true;
}

std::optional<ParameterValues> PlainReading(const std::string& text)
{
    // Only spaces separate plainly: the module reads a tab inside a field
    // as part of the number.
    for (char c : text)
        if ((unsigned char)c < ' ')
            return std::nullopt;
    const std::vector<std::string> fields = BlankSeparatedFields(text);
    int32_t numbers[kParameterFieldCount] = {0, 0, 0, 0};
    for (size_t i = 0; i < fields.size(); ++i) {
        int32_t value;
        if (!PlainNumber(fields[i], &value))
            return std::nullopt;
        if (i < (size_t)kParameterFieldCount)
            numbers[i] = value;
    }
    return ParameterValues{numbers[kDegreesField], numbers[kClockwiseField], numbers[kWidthField],
                           numbers[kQualityField]};
}

// The values as a parameter text, each in its own field.
static std::string ValuesText(const ParameterValues& v)
{
    std::string fields[kParameterFieldCount];
    fields[kDegreesField] = std::to_string(v.degrees);
    fields[kClockwiseField] = std::to_string(v.clockwise);
    fields[kWidthField] = std::to_string(v.width);
    fields[kQualityField] = std::to_string(v.quality);
    std::string text;
    for (const std::string& field : fields)
        text += (text.empty() ? "" : " ") + field;
    return text;
}

bool WidthIsUnusual(int32_t width)
{
    return width <= 0;
}

std::string WidthEffect(int32_t width)
{
    if (width == 0)
        return "makes no rings: the module leaves the picture unchanged";
    return "is negative: the module makes rings of width " + std::to_string(-(int64_t)width) +
           ", twisted the other way (clockwise and counter-clockwise swapped)";
}

bool DegreesAreUnusual(int32_t degrees)
{
    return degrees < -kFullTurn || degrees > kFullTurn;
}

std::string DegreesEffect(int32_t degrees)
{
    return "only the remainder of the division by 360 counts, so the module twists by " +
           std::to_string(degrees % kFullTurn) + " degrees";
}

// What degrees outside -360..360 do, after "which"/the option.
static std::string UnusualDegrees(int32_t degrees)
{
    return "is outside -360..360: " + DegreesEffect(degrees);
}

static std::vector<std::string> ParamsWarnings(const std::wstring& params,
                                               const ModuleReading& moduleReading)
{
    std::vector<std::string> warnings;
    const std::string text = Ansi(params);
    const std::string shown = "--params \"" + Utf8(params) + "\"";
    std::optional<ParameterValues> values = PlainReading(text);
    if (!values && moduleReading)
        values = moduleReading(text);
    if (params.find_first_of(L"0123456789") == std::wstring::npos) {
        std::string line = shown + " has no numbers";
        if (values) {
            line += "; the module reads it as " + ValuesText(*values);
            if (values->width == 0)
                line += ", which leaves the picture unchanged";
        }
        warnings.push_back(line);
        return warnings;
    }
    const size_t fields = BlankSeparatedFields(text).size();
    if (fields > (size_t)kParameterFieldCount)
        warnings.push_back(shown + " has " + std::to_string(fields) +
                           " fields; the module reads only the first four" +
                           (values ? ", as " + ValuesText(*values) : std::string()));
    if (values && WidthIsUnusual(values->width))
        warnings.push_back(shown + " sets ring width " + std::to_string(values->width) +
                           ", which " + WidthEffect(values->width));
    if (values && DegreesAreUnusual(values->degrees))
        warnings.push_back(shown + " sets " + std::to_string(values->degrees) + " degrees, which " +
                           UnusualDegrees(values->degrees));
    return warnings;
}

std::vector<std::string> ParameterWarnings(const ApplyOptions& options,
                                           const ModuleReading& moduleReading)
{
    if (options.params)
        return ParamsWarnings(*options.params, moduleReading);
    std::vector<std::string> warnings;
    if (options.width && WidthIsUnusual(*options.width))
        warnings.push_back("--width " + std::to_string(*options.width) + " " +
                           WidthEffect(*options.width));
    if (options.degrees && DegreesAreUnusual(*options.degrees))
        warnings.push_back("--degrees " + std::to_string(*options.degrees) + " " +
                           UnusualDegrees(*options.degrees));
    return warnings;
}
