// stb's PNG and BMP codecs, compiled once in stb_codecs.cpp.
#pragma once

#include <stb_image.h>
#include <stb_image_write.h>
