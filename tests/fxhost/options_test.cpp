// fxhost's command line, parsed in-process: what each accepted spelling
// means, the parameter text the friendly options build, and the usage error
// each refused one gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/host_error.h"
#include "base/text_util.h"
#include "cli/options.h"
#include "cli/parameter_check.h"

namespace
{

// The list starts with the command, not with the program's name. The literals are copied into
// strings, so the result can be kept in the tables of cases.
std::vector<std::wstring> Args(std::initializer_list<const wchar_t*> args)
{
    return std::vector<std::wstring>(args.begin(), args.end());
}

// The built module's default parameter text, as its dialog first shows it.
const char kModuleDefaults[] = "90 1 100 0";

// The quotes tell a text that is present but empty, shown as '', from no text at all, shown as
// none. The callback hands over the defaults only if ParameterText asks for them.
std::string TextOf(const ApplyOptions& options, const char* defaults = kModuleDefaults)
{
    const std::optional<std::string> text =
        ParameterText(options, [defaults] { return std::string(defaults); });
    return text ? "'" + *text + "'" : "none";
}

// A command line the parser refuses, and a piece of its usage error.
struct Refusal {
    std::vector<std::wstring> args;
    // Only a part of the message, so the wording around it may change. It also labels the case in
    // a failure report.
    const char* message;
};

// An accepted command line is reported at ADD_FAILURE, which does not throw, so the handler below
// is not entered for it. An exception of another type is not caught here and fails the test that
// called.
void ExpectRefused(const Refusal& c)
{
    SCOPED_TRACE(c.message);
    try {
        ParseCommandLine(c.args);
        ADD_FAILURE() << "accepted";
    } catch (const HostError& error) {
        EXPECT_EQ(kExitUsage, error.ExitCode());
        EXPECT_NE(std::string::npos, std::string(error.what()).find(c.message)) << error.what();
    }
}

TEST(FxhostOptions, ParameterTextFromParamsOrFriendlyOptions)
{
    struct Case {
        std::vector<std::wstring> args;
        const char* text;
    };
    // The four fields are degrees, clockwise, width and quality. One friendly option replaces one
    // field of "90 1 100 0": --width 7 gives "90 1 7 0", and --counter-clockwise sets the second
    // field to 0. An empty --params is still a text, unlike no option at all. The last case puts
    // both ends of the 32-bit range through unchanged.
    const Case cases[] = {
        {Args({L"apply", L"a.png", L"b.png"}), "none"},
        {Args({L"apply", L"--params", L"45 0 20 1", L"a.png", L"b.png"}), "'45 0 20 1'"},
        {Args({L"apply", L"--params", L"", L"a.png", L"b.png"}), "''"},
        {Args({L"apply", L"--degrees", L"45", L"a.png", L"b.png"}), "'45 1 100 0'"},
        {Args({L"apply", L"--width", L"7", L"a.png", L"b.png"}), "'90 1 7 0'"},
        {Args({L"apply", L"--counter-clockwise", L"a.png", L"b.png"}), "'90 0 100 0'"},
        {Args({L"apply", L"--high-quality", L"a.png", L"b.png"}), "'90 1 100 1'"},
        {Args({L"apply", L"--degrees", L"-2147483648", L"--width", L"2147483647",
               L"--counter-clockwise", L"--high-quality", L"a.png", L"b.png"}),
         "'-2147483648 0 2147483647 1'"},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        // The settings under line.apply are looked at only once the command is known to be apply.
        ASSERT_EQ(Command::Apply, line.command);
        EXPECT_EQ(c.text, TextOf(line.apply)) << c.text;
    }
}

// The fields the friendly options leave out are the module's, whatever they
// are; a module that tells none gets 0 there, as it would read them. The
// module is asked only when a friendly option needs its defaults.
TEST(FxhostOptions, FriendlyOptionsKeepTheModulesOtherFields)
{
    struct Case {
        std::vector<std::wstring> args;
        const char* defaults;
        const char* text;
    };
    // Each case changes one field and must leave the other three alone. Tabs and line ends
    // separate the module's defaults like blanks do and come out as single blanks. Fields missing
    // at the end become 0: "7 1" with --degrees 5 gives "5 1 0 0".
    const Case cases[] = {
        {Args({L"apply", L"--width", L"40", L"a", L"b"}), "30 0 60 1", "'30 0 40 1'"},
        {Args({L"apply", L"--degrees", L"5", L"a", L"b"}), "30 0 60 1", "'5 0 60 1'"},
        {Args({L"apply", L"--counter-clockwise", L"a", L"b"}), "30 1 60 1", "'30 0 60 1'"},
        {Args({L"apply", L"--high-quality", L"a", L"b"}), "30 0 60 0", "'30 0 60 1'"},
        {Args({L"apply", L"--width", L"40", L"a", L"b"}), "\t30  0\r\n60 1 ", "'30 0 40 1'"},
        {Args({L"apply", L"--width", L"40", L"a", L"b"}), "", "'0 0 40 0'"},
        {Args({L"apply", L"--degrees", L"5", L"a", L"b"}), "7 1", "'5 1 0 0'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("defaults '" + std::string(c.defaults) + "'");
        EXPECT_EQ(c.text, TextOf(ParseCommandLine(c.args).apply, c.defaults));
    }
    // Neither form needs the module: without any parameter option there is no text to build, and
    // --params already holds the whole text.
    for (const ApplyOptions& options :
         {ParseCommandLine(Args({L"apply", L"a", L"b"})).apply,
          ParseCommandLine(Args({L"apply", L"--params", L"1 0 2 1", L"a", L"b"})).apply}) {
        // The callback notes that it was called. The returned text is ignored, as the test is
        // about the call alone.
        bool asked = false;
        ParameterText(options, [&asked] {
            asked = true;
            return std::string(kModuleDefaults);
        });
        EXPECT_FALSE(asked);
    }
}

TEST(FxhostOptions, ApplyOptionsAndFiles)
{
    // Values may begin with a dash: "-1,2,30,-4" belongs to --rect. The parser takes a rectangle
    // whose bottom lies above its top, so the order of the edges is not its concern. After "--"
    // both names are files despite their dashes.
    const CommandLine line = ParseCommandLine(Args(
        {L"apply", L"--rect", L"-1,2,30,-4", L"--background", L"0,128,255", L"--pixel-type", L"0",
         L"--quiet", L"--time", L"--module", L"m.dll", L"--", L"-in.png", L"--out.png"}));
    ASSERT_EQ(Command::Apply, line.command);
    const ApplyOptions& o = line.apply;
    ASSERT_TRUE(o.rect.has_value());
    EXPECT_EQ(-1, o.rect->left);
    EXPECT_EQ(2, o.rect->top);
    EXPECT_EQ(30, o.rect->right);
    EXPECT_EQ(-4, o.rect->bottom);
    EXPECT_EQ(std::vector<uint8_t>({0, 128, 255}), o.background);
    // Pixel type 0 is a real value, so a missing one has to show as something else, here -1.
    EXPECT_EQ(0, o.pixelType.value_or(-1));
    EXPECT_TRUE(o.quiet);
    EXPECT_TRUE(o.time);
    EXPECT_EQ(L"m.dll", o.module);
    EXPECT_EQ(L"-in.png", o.input);
    EXPECT_EQ(L"--out.png", o.output);

    // Without options the optional fields are empty, not zero. Later code can thus tell a type or
    // rectangle that was left out from one that was given.
    const CommandLine plain = ParseCommandLine(Args({L"apply", L"in.png", L"out.png"}));
    EXPECT_FALSE(plain.apply.rect.has_value());
    EXPECT_TRUE(plain.apply.background.empty());
    EXPECT_FALSE(plain.apply.pixelType.has_value());
    EXPECT_FALSE(plain.apply.quiet || plain.apply.time);
    EXPECT_TRUE(plain.apply.module.empty() && plain.apply.effect.empty());
}

TEST(FxhostOptions, CommandsHelpAndVersion)
{
    struct Case {
        std::vector<std::wstring> args;
        Command command;
    };
    // Help wins over a mistake on the same line: "apply --bogus --help" asks for help and does not
    // complain about --bogus.
    const Case cases[] = {
        {Args({L"--help"}), Command::Help},
        {Args({L"help"}), Command::Help},
        {Args({L"apply", L"--bogus", L"--help"}), Command::Help},
        {Args({L"-h"}), Command::Help},
        {Args({L"--version"}), Command::Version},
        {Args({L"query"}), Command::Query},
        {Args({L"list"}), Command::List},
    };
    for (const Case& c : cases)
        EXPECT_EQ((int)c.command, (int)ParseCommandLine(c.args).command);
    EXPECT_EQ(L"x.dll", ParseCommandLine(Args({L"query", L"--module", L"x.dll"})).query.module);
    // The name holds a blank and a '>' and arrives as one argument, so it must come out character
    // for character.
    EXPECT_EQ(
        L"Distortion>Circular Ripple",
        ParseCommandLine(Args({L"apply", L"--effect", L"Distortion>Circular Ripple", L"a", L"b"}))
            .apply.effect);
}

// --opacity keeps 100 % unless given, takes both ends of its range, and
// --mask keeps the file as given.
TEST(FxhostOptions, OpacityAndMask)
{
    const ApplyOptions plain = ParseCommandLine(Args({L"apply", L"a", L"b"})).apply;
    EXPECT_EQ(100, plain.opacity);
    EXPECT_FALSE(plain.mask.has_value());
    // Zero is a given value and must not be mistaken for an option left out, which would give 100.
    EXPECT_EQ(0, ParseCommandLine(Args({L"apply", L"--opacity", L"0", L"a", L"b"})).apply.opacity);
    EXPECT_EQ(100, ParseCommandLine(Args({L"apply", L"--opacity=100", L"a", L"b"})).apply.opacity);
    // The mask's name begins with a dash but is still the value of --mask. That "a" stays the
    // input shows that both options took exactly one argument each.
    const ApplyOptions masked =
        ParseCommandLine(Args({L"apply", L"--mask", L"-m.png", L"--opacity", L"7", L"a", L"b"}))
            .apply;
    EXPECT_EQ(L"-m.png", masked.mask.value_or(L"none"));
    EXPECT_EQ(7, masked.opacity);
    EXPECT_EQ(L"a", masked.input);
}

TEST(FxhostOptions, RefusedCommandLinesNameTheProblem)
{
    // Numbers are tried just outside their range: 2147483648 is one more than a 32-bit integer
    // holds, 256 and -1 lie on either side of a byte, and 101 and -1 on either side of a
    // percentage. Lists are tried with a field too few, too many, empty or not a number. Where two
    // options exclude each other, --params is tried both before and after the friendly one.
    const Refusal cases[] = {
        {Args({}), "no command"},
        {Args({L"paint"}), "unknown command 'paint'"},
        {Args({L"apply", L"a.png"}), "INPUT and an OUTPUT"},
        {Args({L"apply", L"a.png", L"b.png", L"c.png"}),
         "too many file names (for several inputs use -o DIR)"},
        {Args({L"apply", L"-j2", L"a.png", L"b.png"}), "--jobs needs --output-dir"},
        {Args({L"apply", L"-jx", L"-o", L"out", L"a.png"}), "option -j takes a 32-bit whole"},
        {Args({L"apply", L"-o=", L"a.png"}), "--output-dir takes a folder, not an empty text"},
        {Args({L"apply", L"-q", L"a.png", L"b.png"}), "unknown option '-q'"},
        {Args({L"apply", L"--bogus", L"a.png", L"b.png"}), "unknown option '--bogus'"},
        {Args({L"apply", L"a.png", L"b.png", L"--rect"}), "--rect needs a value"},
        {Args({L"apply", L"--rect", L"1,2,3", L"a", L"b"}), "--rect takes four"},
        {Args({L"apply", L"--rect", L"1,2,3,x", L"a", L"b"}), "--rect takes four"},
        {Args({L"apply", L"--rect", L"1,2,3,4,5", L"a", L"b"}), "--rect takes four"},
        {Args({L"apply", L"--rect", L"0,0,2147483648,1", L"a", L"b"}), "--rect takes four"},
        {Args({L"apply", L"--background", L"256", L"a", L"b"}), "--background takes"},
        {Args({L"apply", L"--background", L"-1", L"a", L"b"}), "--background takes"},
        {Args({L"apply", L"--background", L"1,2,3,4,5", L"a", L"b"}), "--background takes"},
        {Args({L"apply", L"--background", L"1,,3", L"a", L"b"}), "--background takes"},
        {Args({L"apply", L"--pixel-type", L"2", L"a", L"b"}), "--pixel-type takes 0, 1, 3 or 4"},
        {Args({L"apply", L"--pixel-type", L"three", L"a", L"b"}), "32-bit whole number"},
        {Args({L"apply", L"--degrees", L"2147483648", L"a", L"b"}), "32-bit whole number"},
        {Args({L"apply", L"--degrees", L"", L"a", L"b"}), "32-bit whole number"},
        {Args({L"apply", L"--width", L"1.5", L"a", L"b"}), "32-bit whole number"},
        {Args({L"apply", L"--params", L"1 2 3 4", L"--degrees", L"5", L"a", L"b"}),
         "cannot be mixed"},
        {Args({L"apply", L"--high-quality", L"--params", L"1 2 3 4", L"a", L"b"}),
         "cannot be mixed"},
        {Args({L"apply", L"--module", L"m.dll", L"--effect", L"A>B", L"a", L"b"}),
         "cannot be used together"},
        {Args({L"query", L"m.dll"}), "query takes no file"},
        {Args({L"query", L"--quiet"}), "unknown option '--quiet'"},
        {Args({L"list", L"extra"}), "list takes no arguments"},
        {Args({L"apply", L"--opacity", L"101", L"a", L"b"}),
         "--opacity takes a percentage of the effect from 0 to 100, not '101'"},
        {Args({L"apply", L"--opacity=-1", L"a", L"b"}), "from 0 to 100, not '-1'"},
        {Args({L"apply", L"--opacity", L"half", L"a", L"b"}), "from 0 to 100, not 'half'"},
        {Args({L"apply", L"--opacity", L"50.5", L"a", L"b"}), "from 0 to 100, not '50.5'"},
        {Args({L"apply", L"--opacity=", L"a", L"b"}), "from 0 to 100, not ''"},
        {Args({L"apply", L"a", L"b", L"--opacity"}), "option --opacity needs a value"},
        {Args({L"apply", L"--mask=", L"a", L"b"}), "--mask takes a picture file, not an empty"},
        // edit has no fade yet: it says so rather than ignore them.
        {Args({L"edit", L"--opacity", L"50", L"a"}), "unknown option '--opacity' of edit"},
        {Args({L"edit", L"--mask", L"m.png", L"a"}), "unknown option '--mask' of edit"},
    };
    for (const Refusal& c : cases)
        ExpectRefused(c);
}

// Every option with a value takes it after '=' as well; what follows the
// first '=' is the value, '=' and all.
TEST(FxhostOptions, ValuesAfterAnEqualsSign)
{
    // The value of --params has an '=' of its own. The split is at the first one, so the value is
    // "1 2=3" and not "3" or "1 2".
    const CommandLine apply =
        ParseCommandLine(Args({L"apply", L"--module=m.dll", L"--params=1 2=3", L"--rect=0,1,2,3",
                               L"--background=4,5,6", L"--pixel-type=3", L"a.png", L"b.png"}));
    EXPECT_EQ(L"m.dll", apply.apply.module);
    EXPECT_EQ(L"1 2=3", apply.apply.params.value_or(L"none"));
    ASSERT_TRUE(apply.apply.rect.has_value());
    EXPECT_EQ(3, apply.apply.rect->bottom);
    EXPECT_EQ(std::vector<uint8_t>({4, 5, 6}), apply.apply.background);
    EXPECT_EQ(3, apply.apply.pixelType.value_or(-1));
    // Right after '=' a dash is simply the sign of the number, so this is -45 degrees.
    const CommandLine friendly = ParseCommandLine(
        Args({L"apply", L"--degrees=-45", L"--width=7", L"--effect=A>B", L"a", L"b"}));
    EXPECT_EQ(-45, friendly.apply.degrees.value_or(0));
    EXPECT_EQ(7, friendly.apply.width.value_or(0));
    EXPECT_EQ(L"A>B", friendly.apply.effect);
    // Nothing after '=' means a value that is present and empty. A missing one would show as
    // "none" here.
    EXPECT_EQ(L"", ParseCommandLine(Args({L"apply", L"--params=", L"a", L"b"}))
                       .apply.params.value_or(L"none"));
    EXPECT_EQ(L"x.dll", ParseCommandLine(Args({L"query", L"--module=x.dll"})).query.module);

    // The settings that edit shares with apply are in its nested apply member; the screenshot is
    // its own.
    const EditOptions edit =
        ParseCommandLine(Args({L"edit", L"--module=m.dll", L"--params=9", L"--rect=1,1,2,2",
                               L"--screenshot=s.png", L"in.png"}))
            .edit;
    EXPECT_EQ(L"m.dll", edit.apply.module);
    EXPECT_EQ(L"9", edit.apply.params.value_or(L"none"));
    EXPECT_TRUE(edit.apply.rect.has_value());
    EXPECT_EQ(L"s.png", edit.screenshot);
    // After "--" an argument is a file, '=' or not.
    const CommandLine files =
        ParseCommandLine(Args({L"apply", L"--", L"--rect=in.png", L"--out=.png"}));
    EXPECT_EQ(L"--rect=in.png", files.apply.input);
    EXPECT_EQ(L"--out=.png", files.apply.output);
}

TEST(FxhostOptions, HelpOfEachCommandAndRegistration)
{
    struct Case {
        std::vector<std::wstring> args;
        std::optional<Command> topic;
    };
    // An empty topic stands for the general help. Asking for help comes before the checks on files
    // and commands: "apply a.png -h" lacks its output and still succeeds, and the unknown command
    // "paint" gets the general help instead of an error.
    const Case cases[] = {
        {Args({L"--help"}), std::nullopt},
        {Args({L"help"}), std::nullopt},
        {Args({L"apply", L"--help"}), Command::Apply},
        {Args({L"apply", L"a.png", L"-h"}), Command::Apply},
        {Args({L"query", L"--help"}), Command::Query},
        {Args({L"list", L"--help"}), Command::List},
        {Args({L"edit", L"in.png", L"--help"}), Command::Edit},
        {Args({L"register", L"--help"}), Command::Register},
        {Args({L"unregister", L"--help"}), Command::Unregister},
        {Args({L"help", L"unregister"}), Command::Unregister},
        {Args({L"paint", L"--help"}), std::nullopt},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ((int)Command::Help, (int)line.command);
        // Both must have a topic or both must lack one. A mismatch is reported but does not end
        // the test, so the guard below is needed before either is dereferenced.
        EXPECT_EQ(c.topic.has_value(), line.helpTopic.has_value());
        if (c.topic && line.helpTopic) {
            EXPECT_EQ((int)*c.topic, (int)*line.helpTopic);
        }
    }
    // Behind "--", --help is a file's name.
    EXPECT_EQ(L"--help",
              ParseCommandLine(Args({L"apply", L"--", L"--help", L"b.png"})).apply.input);

    // Leaving the module out is allowed and gives an empty text. An empty argument in its place is
    // refused, as the next test shows.
    EXPECT_EQ(L"", ParseCommandLine(Args({L"register"})).registration.module);
    EXPECT_EQ(L"/x/y.dll", ParseCommandLine(Args({L"register", L"/x/y.dll"})).registration.module);
    // Here too "--" is what lets a file name begin with a dash.
    EXPECT_EQ(L"-m.dll",
              ParseCommandLine(Args({L"unregister", L"--", L"-m.dll"})).registration.module);
    EXPECT_EQ((int)Command::Unregister, (int)ParseCommandLine(Args({L"unregister"})).command);
}

TEST(FxhostOptions, MisusedEqualsAndRegistrationArgumentsAreRefused)
{
    // A switch refuses any value, even one that would seem to agree with it. An unknown option is
    // named without its value, so "--bogus=1" is reported as '--bogus'. An empty --width is not
    // read as 0, and register and unregister take their module as a plain argument, not through
    // --module.
    const Refusal cases[] = {
        {Args({L"apply", L"--quiet=1", L"a", L"b"}), "option --quiet takes no value"},
        {Args({L"apply", L"--high-quality=yes", L"a", L"b"}), "--high-quality takes no value"},
        {Args({L"apply", L"--width=", L"a", L"b"}), "32-bit whole number"},
        {Args({L"apply", L"--rect=1,2", L"a", L"b"}), "--rect takes four"},
        {Args({L"apply", L"--bogus=1", L"a", L"b"}), "unknown option '--bogus'"},
        {Args({L"edit", L"--rect=1", L"a"}), "--rect takes four"},
        {Args({L"register", L"a.dll", L"b.dll"}), "at most one MODULE"},
        {Args({L"register", L""}), "takes a MODULE path"},
        {Args({L"unregister", L"--module", L"a.dll"}), "unknown option '--module'"},
        {Args({L"help", L"paint"}), "unknown command 'paint'"},
    };
    for (const Refusal& c : cases)
        ExpectRefused(c);
}

// Plain texts are read by fxhost as the module reads them; any other text
// is the module's to read, so a plain reading there would be a guess.
TEST(FxhostParameterCheck, PlainTextsOnly)
{
    struct Case {
        const char* text;
        const char* reading; // "D C W Q", or null: not plain
    };
    // Plain means whole 32-bit numbers separated by blanks. Missing fields read as 0 and those
    // after the fourth are ignored, so "1 2 3 4 5 6" gives "1 2 3 4". The second and fourth fields
    // keep their number and are not reduced to 0 or 1. One character of another kind makes the
    // whole text not plain, even behind a good number as in "45x".
    const Case cases[] = {
        {"", "0 0 0 0"},
        {"   ", "0 0 0 0"},
        {"45", "45 0 0 0"},
        {" 45  1 20 1 ", "45 1 20 1"},
        {"1 2 3 4 5 6", "1 2 3 4"},
        {"-2147483648 0 2147483647 1", "-2147483648 0 2147483647 1"},
        {"-0 1 2 3", "0 1 2 3"},
        {"2147483648", nullptr}, // the module wraps it
        {"+5", nullptr},         // the module reads 0
        {"1-2", nullptr},        // the module reads -12
        {"1\t2", nullptr},       // the module reads 12
        {"45\t1", nullptr},
        {"-", nullptr},
        {"junk", nullptr},
        {"\"45\" 1", nullptr},
        {"45x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<ParameterValues> v = PlainReading(c.text);
        // First settles whether there should be a reading at all. For a text that is not plain the
        // check ends here, as there are no values to compare.
        ASSERT_EQ(c.reading != nullptr, v.has_value());
        if (v) {
            EXPECT_EQ(c.reading, std::to_string(v->degrees) + " " + std::to_string(v->clockwise) +
                                     " " + std::to_string(v->width) + " " +
                                     std::to_string(v->quality));
        }
    }
}

// The module is asked only about a text that is not plain, and what it
// answers is what the warning says; without an answer the warning says
// only what fxhost knows.
TEST(FxhostParameterCheck, TheModulesReadingOfATextThatIsNotPlain)
{
    // Stands in for the module: it returns the prepared answer and counts the call. The count is
    // never reset, so the numbers expected below are running totals.
    auto warnings = [](std::initializer_list<const wchar_t*> args,
                       std::optional<ParameterValues> answer, int* asked) {
        return ParameterWarnings(ParseCommandLine(Args(args)).apply,
                                 [answer, asked](const std::string&) {
                                     ++*asked;
                                     return answer;
                                 });
    };
    int asked = 0;
    // A plain text with nothing to warn about: no warning, and the module is not asked.
    EXPECT_TRUE(warnings({L"apply", L"--params", L"45 1 20 0", L"a", L"b"}, {}, &asked).empty());
    EXPECT_EQ(0, asked);
    // The module is asked once but gives no answer, so the warning rests on the text alone.
    EXPECT_EQ(std::vector<std::string>({"--params \"junk\" has no numbers"}),
              warnings({L"apply", L"--params", L"junk", L"a", L"b"}, std::nullopt, &asked));
    EXPECT_EQ(1, asked);
    // A text that is not plain is no reason to warn by itself. The answer -12 1 5 0 has four
    // fields and a ring width above 0, so the list stays empty although the module was asked.
    EXPECT_TRUE(warnings({L"apply", L"--params", L"1-2 1 5 0", L"a", L"b"},
                         ParameterValues{-12, 1, 5, 0}, &asked)
                    .empty());
    EXPECT_EQ(2, asked);
    // Counted as written, the text has six fields: 9, 9, 1, 0, 0 and 8, as the tab separates the
    // first two. The answer joins them to 99, which moves a 0 into the width field. The first
    // warning thus comes from the text and the second from the answer.
    const std::vector<std::string> both = warnings(
        {L"apply", L"--params", L"9\t9 1 0 0 8", L"a", L"b"}, ParameterValues{99, 1, 0, 0}, &asked);
    EXPECT_EQ(3, asked);
    EXPECT_EQ(std::vector<std::string>(
                  {"--params \"9\t9 1 0 0 8\" has 6 fields; the module reads only the first "
                   "four, as 99 1 0 0",
                   "--params \"9\t9 1 0 0 8\" sets ring width 0, which makes no rings: the module "
                   "leaves the picture unchanged"}),
              both);
    // A full turn backwards and a ring width of 1 are still accepted without a warning; going one
    // step further, to 361 degrees and width 0, gives two.
    EXPECT_TRUE(
        warnings({L"apply", L"--degrees", L"-360", L"--width", L"1", L"a", L"b"}, {}, &asked)
            .empty());
    EXPECT_EQ(2u,
              warnings({L"apply", L"--degrees", L"361", L"--width", L"0", L"a", L"b"}, {}, &asked)
                  .size());
    // Still 3: the two lines with friendly options did not ask the module.
    EXPECT_EQ(3, asked);
}

} // namespace

namespace
{

// The settings of a render, as one text, to compare two parses.
std::string SettingsOf(const ApplyOptions& o)
{
    // A '|' follows each part even when it is empty, so a value cannot pass for its neighbour's.
    // Numbers not given show as -1. The parameter options go in as the text they build, with the
    // same defaults on both sides.
    std::string text = Utf8(o.module) + "|" + Utf8(o.effect) + "|" + TextOf(o) + "|";
    if (o.rect)
        text += std::to_string(o.rect->left) + "," + std::to_string(o.rect->top) + "," +
                std::to_string(o.rect->right) + "," + std::to_string(o.rect->bottom);
    // The background goes in as raw bytes, and a std::string keeps zeros among them. The word
    // before the mask's name tells an empty name from no mask. Files, folder and job count are
    // left out, because a batch and its worker differ there.
    text += "|" + std::string(o.background.begin(), o.background.end()) + "|" +
            std::to_string(o.pixelType.value_or(-1)) + "|" + std::to_string(o.frame.value_or(-1)) +
            "|" + std::to_string(o.jpegQuality.value_or(-1)) + "|" + (o.quiet ? "q" : "") +
            (o.progress ? "p" : "") + (o.time ? "t" : "") + "|" + Utf8(o.format) + "|" +
            std::to_string(o.opacity) + "|" + (o.mask ? "mask " + Utf8(*o.mask) : "");
    return text;
}

// A batch: its inputs, its folder, and the options its workers get, which
// parse to the same settings with no file.
// A batch's options as parsed, with the folder "out", and the same options
// as its workers parse them from the arguments handed on.
void CheckBatchAndItsWorker(const ApplyOptions& batch, const std::vector<std::wstring>& inputs,
                            int jobs)
{
    // Has to end the check when there is no folder, since the next line dereferences it.
    ASSERT_TRUE(batch.outputDir.has_value());
    EXPECT_EQ(L"out", *batch.outputDir);
    EXPECT_EQ(inputs, batch.inputs);
    EXPECT_EQ(jobs, batch.jobs.value_or(-1));
    EXPECT_FALSE(batch.batchWorker);

    // Builds a worker's command line the way the arguments are handed on: the command, the worker
    // switch, then the batch's options. For the first case, with no other options, the settings
    // must equal the defaults.
    std::vector<std::wstring> workerArgs = Args({L"apply", L"--batch-worker"});
    workerArgs.insert(workerArgs.end(), batch.optionArgs.begin(), batch.optionArgs.end());
    const ApplyOptions worker = ParseCommandLine(workerArgs).apply;
    EXPECT_TRUE(worker.batchWorker);
    // No input may slip in among the options handed on. It also shows that a worker's command line
    // is accepted without any file.
    EXPECT_TRUE(worker.inputs.empty());
    EXPECT_EQ(SettingsOf(batch), SettingsOf(worker));
}

TEST(FxhostOptions, BatchInputsAndTheWorkersOptions)
{
    struct Case {
        std::vector<std::wstring> args;
        std::vector<std::wstring> inputs;
        int jobs; // -1: none given
    };
    // Inputs keep their order wherever options stand between them, as in "a.png --output-dir out
    // b.ppm c.tif". One case has a file behind "--" whose name begins with a dash. The names "x
    // y.dll" and "m a.png" hold blanks and must reach the worker as one argument each, and both
    // spellings of a value, after a blank and after '=', have to survive being handed on.
    const Case cases[] = {
        {Args({L"apply", L"-o", L"out", L"a.png"}), Args({L"a.png"}), -1},
        {Args({L"apply", L"a.png", L"--output-dir", L"out", L"b.ppm", L"c.tif"}),
         Args({L"a.png", L"b.ppm", L"c.tif"}), -1},
        {Args({L"apply", L"--output-dir=out", L"-j", L"3", L"--format", L"png", L"a.pam"}),
         Args({L"a.pam"}), 3},
        {Args({L"apply", L"--jobs=2", L"--params", L"45 0 20 1", L"--rect=1,2,3,4", L"-o", L"out",
               L"--background", L"1,2,3", L"--pixel-type", L"3", L"--frame", L"2",
               L"--jpeg-quality=80", L"--quiet", L"--time", L"a.jpg", L"--", L"-b.jpg"}),
         Args({L"a.jpg", L"-b.jpg"}), 2},
        {Args({L"apply", L"--module", L"x y.dll", L"--degrees", L"7", L"--width=3",
               L"--counter-clockwise", L"--high-quality", L"--progress", L"-o", L"out", L"a.png"}),
         Args({L"a.png"}), -1},
        {Args({L"apply", L"--opacity", L"40", L"--mask=m a.png", L"-o", L"out", L"a.png"}),
         Args({L"a.png"}), -1},
    };
    for (const Case& c : cases) {
        // Labels the case by its first arguments after the command; each case therefore needs at
        // least three.
        SCOPED_TRACE(Utf8(c.args[1]) + " " + Utf8(c.args[2]));
        const ApplyOptions batch = ParseCommandLine(c.args).apply;
        CheckBatchAndItsWorker(batch, c.inputs, c.jobs);
    }
}

// -j and -o take their value as GNU programs do: next, right after the
// letter or after '='; after "--" a "-j2" is a file name.
TEST(FxhostOptions, ShortOptionsTakeTheirValueAfterTheLetter)
{
    struct Case {
        std::vector<std::wstring> args;
        std::vector<std::wstring> inputs;
        int jobs;
    };
    // With the value attached, all that follows the letter counts: "-oout" is the folder "out" and
    // "-j2" is 2 jobs. An '=' after the letter is not part of the value, so "-j=12" is 12. In the
    // last case the same spellings stand behind "--" and become inputs, which leaves the job count
    // at -1.
    const Case cases[] = {
        {Args({L"apply", L"-j2", L"-oout", L"a.png"}), Args({L"a.png"}), 2},
        {Args({L"apply", L"-j", L"2", L"-o", L"out", L"a.png"}), Args({L"a.png"}), 2},
        {Args({L"apply", L"-j=12", L"-o=out", L"a.png", L"b.png"}), Args({L"a.png", L"b.png"}), 12},
        {Args({L"apply", L"-oout", L"a.png", L"--", L"-j2", L"-oout"}),
         Args({L"a.png", L"-j2", L"-oout"}), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.args[1]) + " " + Utf8(c.args[2]));
        // The options handed on are checked along with the result, so the short spellings must
        // also parse to the same settings in a worker.
        CheckBatchAndItsWorker(ParseCommandLine(c.args).apply, c.inputs, c.jobs);
    }
}

} // namespace
