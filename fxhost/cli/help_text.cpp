// What fxhost --help and fxhost COMMAND --help print. Each piece is written
// once; the general help and the commands' own helps are made of them.
#include "cli/help_text.h"

#include <fx/registry_layout.h>

#include "image/formats.h"

// Builds the help for the whole program or for one command by joining fixed text blocks in a set
// order. HelpText picks the blocks of one command, and GeneralHelp joins a longer set that covers
// the commands together. Many blocks serve both, so an edit to one can show in the general help
// and in a command's own help. Blank lines come partly from newlines inside the blocks and partly
// from the joining code, so the two have to be changed together. Only the table of image formats
// is fetched at run time.
#define FX_HKLM_ROOT "HKEY_LOCAL_MACHINE\\" FX_REGISTRY_ROOT

// The first form takes exactly two file names and the second at least one, the same counts that
// CheckApplyOptions enforces for a user's command line. kGeneralUsage repeats the usage lines of
// the commands, so a changed form has to be edited in both places.
static const char kUsageApply[] = "Usage: fxhost apply [options] INPUT OUTPUT\n"
                                  "       fxhost apply [options] -o DIR INPUT...\n";
// PATH has to come through --module, because ParseQuery refuses a bare file name.
static const char kUsageQuery[] = "Usage: fxhost query [--module PATH]\n";
static const char kUsageList[] = "Usage: fxhost list\n";
// Continuation lines are indented by the length of "Usage: fxhost edit ", so the brackets line up
// when printed. Escaped quotes make a source line longer than its printed form, so judge widths by
// the output.
static const char kUsageEdit[] =
    "Usage: fxhost edit [--module PATH] [--params \"D C W Q\"] [--rect L,T,R,B]\n"
    "                   [--frame N] [--jpeg-quality N]\n"
    "                   [--split P] [--zoom 100|fit] [--center X,Y]\n"
    "                   [--screenshot FILE.png] INPUT [OUTPUT]\n";
// MODULE is in brackets because leaving it out is valid: ParseRegistration then returns an empty
// module, which stands for the default one.
static const char kUsageRegister[] = "Usage: fxhost register [MODULE]\n";
static const char kUsageUnregister[] = "Usage: fxhost unregister [MODULE]\n";

// A new command needs a usage line here and an entry under "Commands:". The closing paragraph is
// the one place that explains how values attach to options and what "--" does; the helps of single
// commands leave it out. Its short forms -j2 and -oDIR hold for the letters that ParseCommandLine
// hands to apply's ArgCursor.
static const char kGeneralUsage[] =
    "Usage: fxhost apply [options] INPUT OUTPUT\n"
    "       fxhost query [--module PATH]\n"
    "       fxhost list\n"
    "       fxhost edit [--module PATH] [--params \"D C W Q\"] [--rect L,T,R,B]\n"
    "                   [--frame N] [--jpeg-quality N]\n"
    "                   [--split P] [--zoom 100|fit] [--center X,Y]\n"
    "                   [--screenshot FILE.png] INPUT [OUTPUT]\n"
    "       fxhost register [MODULE]\n"
    "       fxhost unregister [MODULE]\n"
    "       fxhost apply [options] -o DIR INPUT...\n"
    "       fxhost COMMAND --help | fxhost --help | fxhost --version\n"
    "\n"
    "Plays the image editor's part for an effect module: loads the module, builds\n"
    "frames over the image and runs the module's effect phase.\n"
    "\n"
    "Commands:\n"
    "  apply       render the effect from INPUT into OUTPUT, or from every INPUT\n"
    "              into the folder DIR (-o)\n"
    "  query       show which exports the module has and its FXQuery answers\n"
    "  list        show the effects that modules registered (DllRegisterServer)\n"
    "  edit        open the module's dialog beside a live preview of INPUT; Apply\n"
    "              renders the whole image into OUTPUT (or asks for a file name)\n"
    "  register    register a module for hosts (its DllRegisterServer)\n"
    "  unregister  remove the registry entries that name a module\n"
    "\"fxhost COMMAND --help\" tells more about one command. An option's value may\n"
    "follow it as the next argument or after '=': --rect 0,0,9,9 or --rect=0,0,9,9;\n"
    "a short option's also right after its letter: -j2, -oDIR (or -j=2, -o=DIR).\n"
    "After \"--\" every argument is a file name, even one that starts with '-'.\n";

// Shared by the helps of apply, query and edit. Descriptions start after 23 characters, and the
// option blocks printed right after this one keep the same column, so that together they read as
// one list.
static const char kModuleOption[] =
    "  --module PATH        the effect module (default: CircularRipple.dll beside\n"
    "                       fxhost.exe)\n";

// The limits quoted here are enforced in options.cpp and have to change with it: opacity 0 to 100,
// JPEG quality 1 to 100, frames from 1, pixel types 0, 1, 3 and 4. ApplyFlag also accepts
// --batch-worker, which is left out because it belongs to a batch's own processes and not to
// users.
static const char kApplyOptions[] =
    "  --effect ENTRY       use the module registered for a menu entry, e.g.\n"
    "                       \"Distortion>Circular Ripple\" (not with --module)\n"
    "  --params \"D C W Q\"   the parameter text: degrees, clockwise (1 or 0), ring\n"
    "                       width, high quality (1 or 0); without it the module\n"
    "                       uses its defaults\n"
    "  --degrees N          twist in degrees (default: the module's)\n"
    "  --width N            ring width (default: the module's)\n"
    "  --counter-clockwise  twist counter-clockwise first\n"
    "  --high-quality       bilinear resampling\n"
    "                       (these four build the parameter text; not with --params)\n"
    "  --rect L,T,R,B       the effect rectangle, inclusive (default: whole image)\n"
    "  --background V,...   the value of source pixels outside the rectangle: one\n"
    "                       byte per channel in the image's order (R,G,B,A), e.g.\n"
    "                       255,255,255 (default: all 0)\n"
    "  --opacity P          keep P % of the effect, the rest the picture as it was,\n"
    "                       0 to 100 (default: 100)\n"
    "  --mask FILE          the effect's share per pixel from a picture of the\n"
    "                       input's size as shown: white all, black none; grey as\n"
    "                       it is, colour by its luma, alpha multiplies (with\n"
    "                       --opacity: the product)\n"
    "  --pixel-type N       0 or 1 grey, 3 RGB, 4 RGBA (default: from the image,\n"
    "                       which it must match)\n"
    "  --frame N            the frame of a GIF or page of a TIFF to read, from 1\n"
    "                       (default: the first; a warning says when there are more)\n"
    "  --jpeg-quality N     the quality of a JPEG output, 1 to 100 (default: the\n"
    "                       input JPEG's quality and chroma sampling, else 92, 4:4:4)\n"
    "  --progress           a progress bar on stderr even when stderr is no\n"
    "                       terminal (by default only a terminal shows one)\n"
    "  --quiet              no progress bar and no warnings about the parameters\n"
    "                       (wins over --progress; what a file is read as, such as\n"
    "                       its frames or 16-bit samples, is still said)\n"
    "  --time               print the time FXApplyEffect took to stderr\n"
    "  -o, --output-dir DIR render every INPUT into DIR under its own file name\n"
    "                       (DIR is created if missing; its parent must exist)\n"
    "  --format EXT         with -o: write DIR/STEM.EXT, EXT the extension of an\n"
    "                       output format (default: the input's own name)\n"
    "  -j, --jobs N         with -o: N worker processes (default: at most the\n"
    "                       processors the machine runs at once, or FX_CPU_QUOTA\n"
    "                       if smaller, as few as take the files in as many rounds)\n";

// A batch states its own exit codes because 1 means something else here: some files failed while
// others may be finished. For a single file, kExitStatus, printed further down in the same help,
// says that 1 leaves nothing written.
static const char kBatch[] =
    "With -o DIR every INPUT is rendered with the same options, by worker processes\n"
    "that each load the module once; the outputs are the same whatever -j is. Two\n"
    "inputs that give the same output name (case aside), an output that is an\n"
    "input, an input that is a folder and a DIR that is a file are refused before\n"
    "anything starts. A file that fails is named on stderr with its reason and the\n"
    "rest go on; a last line sums up. A terminal shows one progress line for the\n"
    "batch. Ctrl-C stops every worker and keeps only the finished outputs. Exit\n"
    "status of a batch: 0 all written, 1 some failed, 2 usage, 3 cancelled.\n";

// These cases are warnings and not usage errors: ParameterText hands on a --params text without
// looking at its fields. A text such as "90 1 0 0", with ring width 0, therefore passes the option
// parser.
static const char kParameterWarnings[] =
    "A parameter text that the module reads otherwise than it may look (no numbers,\n"
    "more than four fields, ring width 0 or below, degrees outside -360..360) gets\n"
    "one warning line on stderr saying what the module makes of it; fxhost still\n"
    "runs it.\n";

// The images fxhost reads and writes, with the table of formats.
static std::string ImagesText()
{
    // This is a function and not a constant because FormatTableText is called at run time. The
    // callers add one newline after the result, which gives a blank line as long as the table ends
    // its own last line.
    return "Images: the input's format comes from its contents, the output's from its\n"
           "extension. The picture is read as it is shown (an EXIF orientation is\n"
           "applied; --rect refers to it) and written upright; what the input carries\n"
           "besides its pixels goes to the output where its format keeps it.\n" +
           FormatTableText();
}

// For an output named out.png the partial file is .out.png.fxhost-partial in the same folder. Both
// users of this block append kExitStatus directly, so the last line must keep its newline or the
// two texts would run together.
static const char kWriting[] =
    "OUTPUT is checked (its folder exists and takes files) before anything is read.\n"
    "It is written beside itself as .OUTPUT.fxhost-partial and takes its own name\n"
    "only when complete; the next run of the same OUTPUT removes a partial file\n"
    "that an interrupted run left. Ctrl-C cancels at any stage (reading, rendering,\n"
    "writing); nothing is written then.\n";

// The border between 1 and 2 is whether the input had been read and the run had begun. A value
// refused while parsing, such as --opacity 101, is a usage error and so belongs to 2.
static const char kExitStatus[] =
    "Exit status: 0 done, 1 the effect failed, 2 usage or input error, 3 cancelled.\n"
    "0 comes only once OUTPUT is in place. 1 means the run failed after the input\n"
    "was read: in the effect, or while writing OUTPUT (a full disk, a write the\n"
    "system refuses, not enough memory); nothing is written then. An OUTPUT refused\n"
    "for its folder, its format or the pixels it cannot hold is a usage error, 2.\n";

// The leading newline sets the text off from the usage line, and the trailing empty line sets it
// off from the option list that HelpText appends. The texts of edit, register and unregister
// follow the same pattern.
static const char kQueryText[] =
    "\n"
    "Loads the module and shows which of the nine exports it has and what FXQuery\n"
    "answers for the codes 0 to 3.\n"
    "\n";

// The registry path is joined in by the preprocessor, so FX_REGISTRY_ROOT has to be a narrow
// string literal. The blanks around FX_HKLM_ROOT are needed, because a name touching a closing
// quote would be read as a literal suffix. Nothing is appended after this text, so it ends without
// an empty line.
static const char kListText[] =
    "\n"
    "Shows the effects that modules registered under\n" FX_HKLM_ROOT ",\n"
    "one block each:\n"
    "  Category>Name   the menu entry, a value under ...\\Effects\\<category> whose\n"
    "                  data is the module's path\n"
    "    name          the effect's name: the menu entry's second piece\n"
    "    category      its category\n"
    "    module        the module file a host loads for it\n"
    "    effect N      its numbered key ...\\Effect\\N, which holds its Catagory,\n"
    "                  Name and Path; an effect with such a key and no menu entry\n"
    "                  shows \"(no menu entry)\"\n"
    "When nothing is registered, \"fxhost register\" registers the module beside\n"
    "fxhost.exe.\n";

// Ends with an empty line because HelpText puts the "Options:" heading right after it.
static const char kEditText[] =
    "\n"
    "Opens the module's dialog beside a live preview of INPUT that follows the\n"
    "dialog. Apply renders the whole image at the dialog's parameters into OUTPUT,\n"
    "or asks for a file name when none is given. Where no window can be seen (Wine's\n"
    "null graphics driver), it says so and exits 2; --screenshot still works.\n"
    "\n";

// Printed in edit's own help only. The general help names these options in a sentence and relies
// on apply's descriptions, so an option added here has to be added to that sentence in GeneralHelp
// too.
static const char kEditOptions[] =
    "  --params \"D C W Q\"   the parameter text the dialog starts from (default:\n"
    "                       the module's)\n"
    "  --rect L,T,R,B       the effect rectangle, inclusive (default: whole image)\n"
    "  --frame N            the frame of a GIF or page of a TIFF to open, from 1\n"
    "  --jpeg-quality N     the quality of Apply's JPEG output, 1 to 100 (default:\n"
    "                       the input JPEG's, else 92)\n";

// edit's own options, in the general help as in edit's.
static const char kEditViewOptions[] =
    "  --split P            open the split view: the original left of a divider at\n"
    "                       P percent of the preview's width, the effect right\n"
    "  --zoom 100|fit       open at actual pixels (100) or fitted (default)\n"
    "  --center X,Y         the picture pixel in the middle of the 100 % view\n"
    "                       (default: the picture's middle)\n"
    "  --screenshot FILE    render once, write a picture of the window to FILE\n"
    "                       (.png, or any output format that holds RGB), print\n"
    "                       where the dialog, the preview and the effect lie in it\n"
    "                       on stdout, and close\n"
    "In edit's window: Ctrl+S Apply, Esc Close (or cancel a running Apply),\n"
    "B Before/After, F fit, 1 100 %, Tab and Shift+Tab move between controls.\n"
    "Alt+P goes to the parameter line, which holds the dialog's parameters as\n"
    "--params writes them: Enter gives the module the text typed there (values\n"
    "beyond the sliders too), Esc puts the dialog's text back.\n";

// The closing empty line separates this from kModuleArgument, which explains how MODULE is found
// and what rights the change needs.
static const char kRegisterText[] =
    "\n"
    "Registers an effect module for hosts: loads MODULE with its own folder on the\n"
    "DLL search path (so that ORBFRM40.dll beside it is found), runs its\n"
    "DllRegisterServer and shows the entries it wrote under\n" FX_HKLM_ROOT ",\n"
    "with the path each replaces when another file's registration had it. A\n"
    "MODULE whose DLLs are neither beside it nor in the system folder is\n"
    "registered with a warning: hosts that load it from there cannot.\n"
    "\n";

// The two kinds of entry named here, menu values and numbered keys, are the ones kListText
// describes; keep the two descriptions in step.
static const char kUnregisterText[] =
    "\n"
    "Removes the registry entries that name MODULE: each menu entry under\n"
    "...\\Effects\\<category> whose data is MODULE's path, and each numbered key\n"
    "...\\Effect\\N whose Path is MODULE's path (paths compared as full paths, case\n"
    "aside). Other modules' entries stay. Shows what it removed, or that nothing\n"
    "named MODULE.\n"
    "\n";

// Shared by register and unregister, which take MODULE as a plain argument and not through
// --module. Each doubled backslash prints as one, so the example reads Z:\x\y.dll.
static const char kModuleArgument[] =
    "MODULE defaults to CircularRipple.dll beside fxhost.exe. A relative path is\n"
    "taken from the current folder; under Wine an absolute Unix path (/x/y.dll) is\n"
    "the file Wine reaches as Z:\\x\\y.dll. Changing HKEY_LOCAL_MACHINE needs an\n"
    "elevated prompt on Windows (Run as administrator); the registry is the one\n"
    "32-bit hosts read.\n";

static std::string GeneralHelp()
{
    // The first operand has to be a std::string: two character arrays cannot be added, and from
    // there on each + appends to a string. The bare "\n" pieces make the empty lines between
    // blocks that do not end with one.
    return std::string(kGeneralUsage) + "\nOptions of apply and query:\n" + kModuleOption +
           "Options of apply:\n" + kApplyOptions + "\n" + kBatch + "\n" +
           "Options of edit, besides apply's --module, --params, --rect, --frame and\n"
           "--jpeg-quality (for Apply's JPEG):\n" +
           kEditViewOptions + "\n" + kParameterWarnings + "\n" + ImagesText() + "\n" + kWriting +
           kExitStatus;
}

std::string HelpText(std::optional<Command> topic)
{
    // No topic also covers "fxhost --help" and a help request after an unknown first word, since
    // ReadHelpOrVersion then leaves the topic unset.
    if (!topic)
        return GeneralHelp();
    switch (*topic) {
    case Command::Apply:
        // The blocks run from options to batch, warnings, images and writing, the same relative
        // order as in GeneralHelp, with edit's part left out.
        return std::string(kUsageApply) +
               "\nRenders the module's effect from INPUT into OUTPUT.\n\nOptions:\n" +
               kModuleOption + kApplyOptions + "\n" + kBatch + "\n" + kParameterWarnings + "\n" +
               ImagesText() + "\n" + kWriting + kExitStatus;
    case Command::Query:
        return std::string(kUsageQuery) + kQueryText + kModuleOption;
    case Command::List:
        return std::string(kUsageList) + kListText;
    case Command::Edit:
        // kEditOptions and kEditViewOptions follow kModuleOption with nothing in between, so the
        // three print as one list under a single heading.
        return std::string(kUsageEdit) + kEditText + "Options:\n" + kModuleOption + kEditOptions +
               kEditViewOptions;
    case Command::Register:
        return std::string(kUsageRegister) + kRegisterText + kModuleArgument;
    case Command::Unregister:
        return std::string(kUsageUnregister) + kUnregisterText + kModuleArgument;
    // The parser never sets these two as a topic, because kCommands has no entry for them. Listing
    // them keeps the switch complete, so a compiler can warn when a new command lacks a case.
    case Command::Help:
    case Command::Version:
        break;
    }
    return GeneralHelp();
}
