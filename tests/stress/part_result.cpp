// Figures and faults of one part.
#include "part_result.h"

// Bounds the memory a badly failing run takes: with 600 faults there are 500 notes, but Faults()
// still gives 600.
enum { kKeptFaultNotes = 500 };

void PartResult::Fault(const std::string& what)
{
    if ((int)notes_.size() < kKeptFaultNotes)
        notes_.push_back(what);
    ++faults_;
}

void PartResult::Figure(const std::string& name, long long value)
{
    Figure(name, std::to_string(value));
}

void PartResult::Figure(const std::string& name, const std::string& value)
{
    // The blank goes only between figures, so the line neither starts nor ends with one.
    if (!line_.empty())
        line_ += ' ';
    line_ += name + "=" + value;
}

void PartResult::Unavailable(const std::string& feature)
{
    extra_.push_back(feature + "=unavailable");
}

std::string PartResult::Line() const
{
    return line_;
}
