// Random parameter texts (any bytes 1 to 255: digits, blanks, minus signs,
// quotes, control characters, high bytes, lead bytes of double-byte code
// pages, very long texts), each placed so that its terminating zero is the
// last byte before a no-access page. Through FXBeginEffect every one must
// give the record the field reader's rules give; a share of them also goes
// through FXBeginParms, where the dialog must show the same values.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "fenced_memory.h"
#include "module_library.h"
#include "parms_host.h"
#include "random_source.h"
#include "reference_parms.h"
#include "resource_ids.h"
#include "ripple_module.h"
#include "stress_parts.h"

namespace
{

// Longest text made; the fenced block holds it with its zero.
const int kLongestText = 9000;

// Draws with equal chance from 0x81 to 0x9F and 0xE0 to 0xFC, the lead byte ranges of Shift-JIS.
// Whether such a byte takes the next one with it depends on the code page in force.
uint8_t LeadByte(Random& random)
{
    return random.OneIn(2) ? (uint8_t)random.Between(0x81, 0x9F)
                           : (uint8_t)random.Between(0xE0, 0xFC);
}

// One byte from an alphabet weighted toward what the reader treats specially.
uint8_t HostileByte(Random& random)
{
    // The limits below are cumulative percentages: 30 digits, 15 blanks, 8 minus signs, 6 quotes,
    // 8 control characters, 12 lead bytes, 8 high bytes and 13 printable characters. No branch may
    // give 0, which would end the text early.
    const int pick = random.Between(0, 99);
    if (pick < 30)
        return (uint8_t)random.Between('0', '9');
    if (pick < 45)
        return ' ';
    if (pick < 53)
        return '-';
    if (pick < 59)
        return '"';
    if (pick < 67)
        return (uint8_t)random.Between(1, 31);
    if (pick < 79)
        return LeadByte(random);
    if (pick < 87)
        return (uint8_t)random.Between(0x80, 0xFF);
    return (uint8_t)random.Between(32, 126);
}

std::string Digits(Random& random)
{
    std::string digits;
    // One number in four has 10 to 25 digits. Ten digits can already pass 2147483647, so these
    // reach the reader's overflow handling, while the others stay at four digits or fewer.
    const int count = random.OneIn(4) ? random.Between(10, 25) : random.Between(1, 4);
    for (int i = 0; i < count; ++i)
        digits += (char)random.Between('0', '9');
    return digits;
}

// Fields that look almost like numbers, with hostile separators.
std::string FieldsText(Random& random)
{
    std::string text;
    const int fields = random.Between(0, 6);
    for (int f = 0; f < fields; ++f) {
        // With no blanks a field runs straight into the one before, so 12 and 34 become 1234.
        // About a third of the separators are drawn from 1 to 32 instead of being plain blanks.
        const int blanks = random.Between(0, 3);
        for (int b = 0; b < blanks; ++b)
            text += random.OneIn(3) ? (char)random.Between(1, 32) : ' ';
        // The shapes, in order: -12, "12" with or without a blank before the closing quote, 12-34,
        // a lead byte before the digits, digits followed by a lead byte and the byte it may
        // swallow, and a plain number.
        switch (random.Between(0, 5)) {
        case 0:
            text += '-' + Digits(random);
            break;
        case 1:
            text += '"' + Digits(random) + (random.OneIn(2) ? " " : "") + '"';
            break;
        case 2:
            text += Digits(random) + '-' + Digits(random);
            break;
        case 3:
            text += (char)LeadByte(random) + Digits(random);
            break;
        case 4:
            text += Digits(random) + (char)LeadByte(random) + (char)HostileByte(random);
            break;
        default:
            text += Digits(random);
            break;
        }
        if (random.OneIn(5))
            text += (char)HostileByte(random);
    }
    return text;
}

std::string RandomText(Random& random)
{
    std::string text;
    // 45 texts in 100 are almost-numbers, 53 are up to 64 raw bytes and only 2 are long, which
    // keeps the run quick but still covers long inputs.
    const int kind = random.Between(0, 99);
    if (kind < 45) {
        text = FieldsText(random);
    } else if (kind < 98) {
        const int length = random.Between(0, 64);
        for (int i = 0; i < length; ++i)
            text += (char)HostileByte(random);
    } else {
        // The lead byte that may follow makes at most 9001 bytes, 9002 with the zero. The block
        // made in RunHostileTexts holds 9016, so raise both together.
        const int length = random.Between(256, kLongestText);
        for (int i = 0; i < length; ++i)
            text += (char)HostileByte(random);
    }
    // Often end on a lead byte, whose second byte would be the zero.
    if (random.OneIn(8))
        text += (char)LeadByte(random);
    return text;
}

// Makes any text fit for a fault note by showing at most its first 48 bytes. The backslash is
// escaped too, so a real one can't be mistaken for the start of an escape.
std::string Printable(const std::string& text)
{
    std::string shown;
    // The bytes must be unsigned here: a negative char would print as eight hex digits and overrun
    // the buffer of 8, which holds just the four characters of \xff and a zero.
    for (unsigned char c : text.substr(0, 48)) {
        if (c >= 32 && c < 127 && c != '\\')
            shown += (char)c;
        else {
            char escaped[8];
            sprintf(escaped, "\\x%02x", c);
            shown += escaped;
        }
    }
    return shown + (text.size() > 48 ? "..." : "");
}

std::string RecordText(const RippleParms& r)
{
    return ParmsText(r) + " id " + std::to_string(r.directionId);
}

int DialogInt(HWND dialog, int id, UINT message)
{
    return (int)SendDlgItemMessageA(dialog, id, message, 0, 0);
}

std::string DialogText(HWND dialog, int id)
{
    // The buffer starts empty, so a missing control gives an empty string, which matches no number
    // and shows up as a fault in CheckDialog.
    char text[64] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// The dialog shows what the record holds: labels as unsigned numbers,
// sliders clamped to their ranges.
void CheckDialog(HWND dialog, const RippleParms& expected, const std::string& where,
                 PartResult& result)
{
    // The cast mirrors an unsigned label: a record value of -1 has to read 4294967295.
    const std::string degrees = std::to_string((uint32_t)expected.degrees);
    const std::string width = std::to_string((uint32_t)expected.width);
    if (DialogText(dialog, IDC_DEGREES_LABEL) != degrees ||
        DialogText(dialog, IDC_WIDTH_LABEL) != width)
        result.Fault(where + ": the labels show " + DialogText(dialog, IDC_DEGREES_LABEL) +
                     " and " + DialogText(dialog, IDC_WIDTH_LABEL));
    // A slider can't stand outside its range, so a record with 720 degrees and width 5 must show
    // 359 and 10 while the labels keep the record's own values.
    const int degreesPos = std::min(std::max(expected.degrees, 1), 359);
    const int widthPos = std::min(std::max(expected.width, 10), 500);
    if (DialogInt(dialog, IDC_DEGREES_SLIDER, TBM_GETPOS) != degreesPos ||
        DialogInt(dialog, IDC_WIDTH_SLIDER, TBM_GETPOS) != widthPos)
        result.Fault(where + ": the sliders stand at " +
                     std::to_string(DialogInt(dialog, IDC_DEGREES_SLIDER, TBM_GETPOS)) + " and " +
                     std::to_string(DialogInt(dialog, IDC_WIDTH_SLIDER, TBM_GETPOS)));
}

// Returns false when the module has no parameter phase yet.
bool DialogTexts(RippleModule& module, Random& random, int count, FencedBlock& fence,
                 FenceWatch& fences, PartResult& result)
{
    // One host window serves all the texts, so each round has to close its dialog before the next
    // one opens.
    ParmsHost host;
    for (int i = 0; i < count; ++i) {
        const std::string text = RandomText(random);
        const std::string where = "FXBeginParms '" + Printable(text) + "'";
        const RippleParms expected = ExpectedParms(&text);
        // Cleared before every call, so that Record() can't return a pointer left from the text
        // before.
        host.context()->parameters = nullptr;
        const int begun = module.beginParms(host.context(), fence.PlaceText(text));
        PumpMessages();
        // Only the first text decides that the phase is missing: a return of 0 with no record and
        // no child window. The same answer to a later text counts as a fault below.
        if (i == 0 && begun == 0 && !host.Record() && host.ChildCount() == 0) {
            module.endParms(host.context());
            return false;
        }
        // Asked once per text, so that an over-read is reported with the text that caused it.
        if (fences.Take())
            result.Fault(where + ": read past the text's zero");
        if (begun != 1 || !host.Dialog())
            result.Fault(where + ": gave " + std::to_string(begun));
        // The null test comes first because memcmp needs a real record. All bytes of the record
        // are compared, and the dialog is looked at only when they match, so one wrong record
        // doesn't give a string of follow-on faults.
        if (!host.Record() || memcmp(host.Record(), &expected, sizeof expected)) {
            result.Fault(where + ": record " +
                         (host.Record() ? RecordText(*host.Record()) : "none") + ", expected " +
                         RecordText(expected));
        } else if (host.Dialog()) {
            CheckDialog(host.Dialog(), expected, where, result);
        }
        // The text must be rebuilt from the expected values, not echoed from the hostile input. It
        // is compared and quoted before its block is freed.
        char* back = module.getParms(host.context());
        if (!back || ParmsText(expected) != back)
            result.Fault(where + ": FXGetParms gave " + std::string(back ? back : "(null)"));
        FreeModuleBlock(back);
        module.endParms(host.context());
        PumpMessages();
    }
    return true;
}

} // namespace

// Runs the texts through FXBeginEffect first and then a separate batch through the dialog. Both
// batches draw from the same random sequence and share the fenced block and the fence watch.
PartResult RunHostileTexts(const StressSizes& sizes)
{
    PartResult result("hostile_texts");
    FenceWatch fences;
    RippleModule module;
    if (!module.Load(result))
        return result;
    Random random(sizes.randomStart);
    FencedBlock fence(kLongestText + 16);
    FXEffectContext context{};

    int count = 0;
    for (; count < sizes.hostileTexts; ++count) {
        const std::string text = RandomText(random);
        const RippleParms expected = ExpectedParms(&text);
        const int begun = module.beginEffect(&context, fence.PlaceText(text));
        const int overReads = fences.Take();
        const RippleParms* record = (const RippleParms*)context.privateBlock;
        if (overReads)
            result.Fault("FXBeginEffect '" + Printable(text) + "': read past the text's zero");
        // The record is read only after the call returned 1 and left a block, so a refused text is
        // reported without following a null pointer.
        if (begun != 1 || !record) {
            result.Fault("FXBeginEffect '" + Printable(text) + "': gave " + std::to_string(begun));
        } else if (memcmp(record, &expected, sizeof expected)) {
            result.Fault("FXBeginEffect '" + Printable(text) + "': record " + RecordText(*record) +
                         ", expected " + RecordText(expected));
        }
    }
    module.endEffect(&context);

    // Has to come before the unload, since the dialog and its window procedure live in the module.
    const bool dialog =
        DialogTexts(module, random, sizes.hostileDialogTexts, fence, fences, result);
    if (!module.Unload())
        result.Fault("the module stays loaded after FreeLibrary");
    result.Figure("random_texts", count);
    result.Figure("faults", result.Faults());
    // Printed with the figures because the code page decides which bytes are lead bytes, and so
    // what record a text must give.
    result.Figure("code_page", AnsiRules().codePage);
    if (dialog)
        result.Figure("dialog_texts", sizes.hostileDialogTexts);
    else
        result.Unavailable("parms_phase");
    return result;
}
