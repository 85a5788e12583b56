// The figures and faults of one stress part: what the stress program prints
// and what the short stress tests turn into failures.
#pragma once

#include <string>
#include <utility>
#include <vector>

class PartResult
{
  public:
    explicit PartResult(std::string part) : part_(std::move(part)) {}

    // Records a fault; the first few are kept with their description.
    void Fault(const std::string& what);
    int Faults() const { return faults_; }
    const std::vector<std::string>& FaultNotes() const { return notes_; }

    // Adds NAME=VALUE to the part's figure line (in the order added).
    void Figure(const std::string& name, long long value);
    void Figure(const std::string& name, const std::string& value);
    // A part that could not run because the module lacks the feature it
    // exercises: it reports so instead of a pass.
    void Unavailable(const std::string& feature);

    const std::string& Part() const { return part_; }
    // "NAME=VALUE ...", the part's figures.
    std::string Line() const;
    // Extra lines ("NAME=VALUE ...") such as the features found missing.
    const std::vector<std::string>& ExtraLines() const { return extra_; }
    void ExtraLine(const std::string& line) { extra_.push_back(line); }

  private:
    std::string part_;
    std::string line_;
    std::vector<std::string> extra_;
    std::vector<std::string> notes_;
    int faults_ = 0;
};
