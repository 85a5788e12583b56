// The implementation of stb's image reader and writer (third-party code,
// built without the project's warnings).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#include "stb_codecs.h"
