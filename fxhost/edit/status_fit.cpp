// Shortening the status line's text at a word.
#include "edit/status_fit.h"

#include <algorithm>

static const wchar_t kEllipsis[] = L"\x2026";
// Dropped before the ellipsis: a cut after a separator ("   |   ") or a
// clause's colon reads as a cut in the middle of the text.
static const wchar_t kDroppedAtCut[] = L" |;:,";

static bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// A whole word ends before position end: a blank follows it.
static bool EndsWord(const std::wstring& text, size_t end)
{
    return end > 0 && end < text.size() && IsBlank(text[end]) && !IsBlank(text[end - 1]);
}

static std::wstring WithoutTrailingSeparators(std::wstring text)
{
    const size_t last = text.find_last_not_of(kDroppedAtCut);
    text.erase(last == std::wstring::npos ? 0 : last + 1);
    return text;
}

std::wstring FitStatusText(const std::wstring& text, size_t keepFrom, int width,
                           const TextMeasure& measure)
{
    if (measure(text) <= width)
        return text;
    keepFrom = std::min(keepFrom, text.size());
    const std::wstring kept = text.substr(keepFrom);
    for (size_t end = keepFrom; end-- > 1;) {
        if (!EndsWord(text, end))
            continue;
        const std::wstring head = WithoutTrailingSeparators(text.substr(0, end));
        if (head.empty())
            break;
        const std::wstring shortened = head + kEllipsis + kept;
        if (measure(shortened) <= width)
            return shortened;
    }
    const std::wstring keptOnly = kEllipsis + kept;
    if (!kept.empty() && measure(keptOnly) <= width)
        return keptOnly;
    if (keepFrom > 0 && !kept.empty())
        return FitStatusText(kept, kept.size(), width, measure);
    return kEllipsis;
}
