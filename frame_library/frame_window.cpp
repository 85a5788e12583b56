// CFrameWindow: a packed view of a small rectangle of a frame. Effect modules
// make one per blended sample, so the common case (a rectangle inside a frame
// whose pixels are already packed) only records where the rectangle starts;
// other rectangles are copied, with zero bytes for pixels off the frame.

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <fx/orbfrm40.h>

CFrameWindow::CFrameWindow()
    : m_width(0), m_height(0), LocatePixel(&CFrameWindow::Locate), m_pixelSize(0),
      m_rowBytes(0), m_origin(m_inline), m_heap(nullptr)
{
}

CFrameWindow::~CFrameWindow()
{
    Release();
}

void CFrameWindow::Release()
{
    // Most windows never touch the heap; free is not even called for them.
    if (m_heap) {
        free(m_heap);
        m_heap = nullptr;
    }
    m_origin = m_inline;
}

int CFrameWindow::Locate(unsigned char** out, int column, int row)
{
    *out = m_origin + (ptrdiff_t)row * m_rowBytes + (ptrdiff_t)column * m_pixelSize;
    return 1;
}

// Copies the rectangle pixel by pixel into dst (packed rows); pixels off the
// frame become zero bytes.
static void CopyRect(const CFrame* frame, const tagRECT* rect, int width, int height,
                     unsigned char* dst)
{
    const int k = frame->m_pixelSize;
    for (int r = 0; r < height; ++r) {
        const int y = rect->top + r;
        for (int c = 0; c < width; ++c, dst += k) {
            const int x = rect->left + c;
            if ((unsigned)x < (unsigned)frame->m_width && (unsigned)y < (unsigned)frame->m_height)
                memcpy(dst, frame->m_pixels + (ptrdiff_t)y * frame->m_rowStride +
                                (ptrdiff_t)x * frame->m_pixelStep, k);
            else
                memset(dst, 0, k);
        }
    }
}

// A window that is not already the frame's own memory: copied into the
// inline buffer or, when larger, into heap memory.
int CFrameWindow::CreateCopy(CFrame* frame, const tagRECT* rect)
{
    const long long width = (long long)rect->right - rect->left + 1;
    const long long height = (long long)rect->bottom - rect->top + 1;
    const int k = frame->m_pixelSize;
    m_width = m_height = 0;
    if (width <= 0 || height <= 0)
        return 0;
    const long long bytes = width * height * k;
    if (bytes > (long long)sizeof m_inline) {
        if (bytes > 0x40000000LL || !(m_heap = (unsigned char*)malloc((size_t)bytes)))
            return 0;
        m_origin = m_heap;
    }
    CopyRect(frame, rect, (int)width, (int)height, m_origin);
    m_rowBytes = (int)width * k;
    m_width = (int)width;
    m_height = (int)height;
    return 1;
}

int CFrameWindow::Create(CFrame* frame, const tagRECT* rect, bool, bool, OFF_FRAME_MODE, bool,
                         int, bool, bool, CSnapshot_object*)
{
    if (m_heap)
        Release();
    m_origin = m_inline;
    const int k = frame->m_pixelSize;
    m_pixelSize = k;
    const int left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
    if (left >= 0 && top >= 0 && left <= right && top <= bottom && right < frame->m_width &&
        bottom < frame->m_height && frame->m_pixelStep == k) {
        // Inside a packed frame: the window is the frame's own memory.
        m_origin = frame->m_pixels + (ptrdiff_t)top * frame->m_rowStride + (ptrdiff_t)left * k;
        m_rowBytes = frame->m_rowStride;
        m_width = right - left + 1;
        m_height = bottom - top + 1;
        return 1;
    }
    return CreateCopy(frame, rect);
}
