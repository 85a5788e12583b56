// What apply over one file and a batch's workers share: the module made
// ready once, and one file rendered with it, so that a batch writes exactly
// what single-file runs write.
#pragma once

#include <optional>
#include <string>

#include "cli/options.h"
#include "image/output_file.h"
#include "image/codecs/wic_io.h"
#include "run/effect_module.h"

// The module the options choose, loaded with its effect phase's exports,
// its parameter warnings given, and COM ready for the thread. Throws a
// usage HostError when the module cannot be loaded or lacks an export.
class PreparedEffect
{
  public:
    explicit PreparedEffect(const ApplyOptions& options);
    PreparedEffect(const PreparedEffect&) = delete;
    PreparedEffect& operator=(const PreparedEffect&) = delete;

    const EffectModule& Module() const { return m_module; }
    const EffectExports& Exports() const { return m_exports; }
    // The options' parameter text (ChooseParameterText), found at the first
    // call and kept: a batch's worker asks the module for its defaults once,
    // not once a file.
    const std::optional<std::string>& ParameterText() const;

  private:
    EffectModule m_module;
    EffectExports m_exports;
    ComSession m_com;
    const ApplyOptions& m_options;
    mutable std::optional<std::optional<std::string>> m_parameterText;
};

// Reads the input, renders it with the options' settings and writes the
// output file, committed. showProgress false keeps the file's progress bar
// off whatever the options say. Throws a HostError on failure or a stop;
// the output is then left as it was.
void ApplyFile(const PreparedEffect& effect, const ApplyOptions& options, const std::wstring& input,
               OutputFile& output, bool showProgress);
