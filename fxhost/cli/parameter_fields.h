// The layout of the module's parameter text "D C W Q": four whole numbers
// between blanks (BlankSeparatedFields), in this order. The module reads a
// field the text leaves out as 0 and ignores fields after the fourth.
#pragma once

enum ParameterField {
    kDegreesField,   // D: the twist in degrees
    kClockwiseField, // C: 1 twists clockwise first, 0 counter-clockwise
    kWidthField,     // W: the ring width in pixels
    kQualityField,   // Q: 1 resamples bilinearly, 0 takes the nearest pixel
    kParameterFieldCount
};

// Each field's name in messages, by ParameterField.
static const wchar_t* const kParameterFieldNames[kParameterFieldCount] = {L"degrees", L"clockwise",
                                                                          L"width", L"quality"};
