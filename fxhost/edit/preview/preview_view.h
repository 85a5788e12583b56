// The preview's geometry as pure functions: which part of the picture the
// 100 % view shows, where the split view's divider stands, and the picture
// rectangle that a drag over the fitted copy draws.
#pragma once

#include <windows.h>

#include "image/image.h"

// The picture pixels the 100 % view shows in a box: the box's size (no more
// than the picture's), centred on the centre as far as the picture allows.
// Right and bottom are exclusive.
RECT ActualSizeRegion(SIZE picture, SIZE box, PicturePoint centre);
// The centre that keeps the region where it is after the view was dragged
// by (dx, dy) screen pixels: the picture moves with the pointer.
PicturePoint PannedCentre(SIZE picture, SIZE box, PicturePoint centre, int dx, int dy);

// The first column of the effect's side in a split view of the given width,
// the divider at the fraction of that width (0 to 1).
int SplitColumn(int width, double fraction);

// The effect rectangle (inclusive, inside the picture) that a drag between
// two points of the fitted copy draws: every picture pixel that the copy's
// pixels between them show, the points taken as pixels and clamped to the
// copy. scaled is the copy's size, picture the full picture's.
EffectRect DraggedRect(POINT from, POINT to, SIZE scaled, SIZE picture);
