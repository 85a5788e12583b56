// Texts of the module's string table as a user sees them, for the tests that
// read them back through the string table and through the help box.
#pragma once

inline constexpr char kHelpText[] =
    "The Circular Ripple effect creates the impression of alternately twisting\n"
    "the image Clockwise then Counterclockwise around the center portion of an\n"
    "image at a specified angle. The corners and sides of the image are left\n"
    "intact. Drag the Width slider to change the width of the ripples. Drag the\n"
    "Degrees slider to set the number of degrees for the twist. Select the\n"
    "Clockwise option choose the beginning direction of the twist. High Quality\n"
    "uses weighted averaging to create a smoother effect.";
