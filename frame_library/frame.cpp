// CFrame: pixel addressing over host-owned memory.

#include <cstddef>

#include <fx/orbfrm40.h>

// With width and height 0, BuildLine refuses every coordinate, so it never computes an address
// from the null pixel pointer.
CFrame::CFrame()
    : m_width(0), m_height(0), m_pixelSize(0), m_rowStride(0), m_pixels(nullptr), m_pixelStep(0)
{
}

CFrame::CFrame(int width, int height, int pixelSize, int pixelStep, int rowStride,
               unsigned char* pixels)
    : m_width(width), m_height(height), m_pixelSize(pixelSize), m_rowStride(rowStride),
      m_pixels(pixels), m_pixelStep(pixelStep)
{
}

unsigned char* CFrame::BuildLine(int x, int y, unsigned long mode, int* count)
{
    // One unsigned comparison per axis also rejects negative coordinates.
    if ((unsigned)x >= (unsigned)m_width || (unsigned)y >= (unsigned)m_height)
        return nullptr;
    // Only mode 1 shortens the count, to what is left of the row: at x = 90 in a row of 100, 20
    // becomes 10.
    if (mode == 1 && count && *count > m_width - x)
        *count = m_width - x;
    return m_pixels + (ptrdiff_t)y * m_rowStride + (ptrdiff_t)x * m_pixelStep;
}
