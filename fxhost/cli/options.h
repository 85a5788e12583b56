// fxhost's command line: the commands and their options.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image/image.h"

enum class Command { Help, Version, Apply, Query, List, Edit, Register, Unregister };

struct ApplyOptions {
    std::wstring module; // empty: from --effect, or the default module
    std::wstring effect; // registered menu entry, e.g. "Distortion>Circular Ripple"
    std::optional<std::wstring> params;
    std::optional<int32_t> degrees;
    std::optional<int32_t> width;
    bool counterClockwise = false;
    bool highQuality = false;
    std::optional<EffectRect> rect;
    std::vector<uint8_t> background; // empty: all zero
    std::optional<int32_t> pixelType;
    std::optional<int32_t> frame;       // of a file of several frames, from 1
    std::optional<int32_t> jpegQuality; // of a JPEG output, 1 to 100
    int32_t opacity = 100;              // --opacity: percent of the render kept, 0 to 100
    std::optional<std::wstring> mask;   // --mask FILE: the effect's weight per pixel
    bool quiet = false;                 // no progress bar and no warnings
    bool progress = false;              // the progress bar even when stderr is no terminal
    bool time = false;
    std::wstring input;
    std::wstring output;
    // A batch (-o DIR): every input rendered into DIR by worker processes.
    std::optional<std::wstring> outputDir;
    std::vector<std::wstring> inputs;
    std::wstring format;         // --format EXT of the batch's outputs; empty: the input's
    std::optional<int32_t> jobs; // -j N; none: as many as the machine runs at once
    bool batchWorker = false;    // the hidden worker mode of a batch's processes
    // The options exactly as given, files left out: a batch's workers get them.
    std::vector<std::wstring> optionArgs;
};

struct QueryOptions {
    std::wstring module; // empty: the default module
};

// edit shares apply's --module, --params, --rect, INPUT and OUTPUT (which
// may be empty: Apply then asks for a file name).
struct EditOptions {
    ApplyOptions apply;
    std::wstring screenshot;             // --screenshot FILE.png; empty: interactive
    std::optional<int32_t> splitPercent; // --split P: the divider at P % of the preview
    bool actualSize = false;             // --zoom 100: actual pixels instead of the fit
    std::optional<PicturePoint> center;  // --center X,Y: the middle of the 100 % view
};

// register and unregister: the module, as the user gave it (empty: the
// default module).
struct RegistrationOptions {
    std::wstring module;
};

struct CommandLine {
    Command command = Command::Help;
    std::optional<Command> helpTopic; // Help: the command it is about; none: all
    ApplyOptions apply;
    QueryOptions query;
    EditOptions edit;
    RegistrationOptions registration;
};

// Parses the arguments after the program name; throws a usage HostError
// naming the first problem. Options that take a value take it as
// "--name value" or "--name=value". --help (or -h) before a "--" asks for
// the help of the command it follows, or for all of it; --version wins too.
CommandLine ParseCommandLine(const std::vector<std::wstring>& args);
// The options of edit, from the arguments after the command's name
// (edit_options.cpp); throws a usage HostError.
EditOptions ParseEditOptions(const std::vector<std::wstring>& args);
// "L,T,R,B" as an effect rectangle; throws a usage HostError.
EffectRect RectValue(const std::wstring& text);
// An option's value as a 32-bit whole number; throws a usage HostError
// naming the option.
int32_t IntOptionValue(const std::wstring& option, const std::wstring& text);
// The ranges of --frame and --jpeg-quality, which apply and edit share;
// throws a usage HostError naming the first value out of range.
void CheckFileOptions(const ApplyOptions& options);
// The parameter text the options ask for: --params as given; none when no
// option asks (the module then starts from its defaults); otherwise the
// module's default text, which moduleDefaults gives (asked only then), with
// the fields that --degrees, --counter-clockwise, --width and --high-quality
// give replaced. A field the defaults lack is 0, as the module would read it.
std::optional<std::string> ParameterText(const ApplyOptions& options,
                                         const std::function<std::string()>& moduleDefaults);
