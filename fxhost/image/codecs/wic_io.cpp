// Decoding through WIC into the three layouts fxhost's images use, and the
// composition of GIF frames on their logical screen.
#include "image/codecs/wic_io.h"

#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/host_error.h"
#include "base/stop_request.h"
#include "base/system_library.h"
#include "base/text_util.h"
#include "image/codecs/codec_support.h"

using Microsoft::WRL::ComPtr;

// Converted pixels are unpacked this many rows at a time, in a strip of at
// most kStripBytes unless one row alone is larger.
static const uint64_t kStripRows = 64;
static const uint64_t kStripBytes = 16u << 20;

static const GUID* const kGreyFormats[] = {
    &GUID_WICPixelFormatBlackWhite,    &GUID_WICPixelFormat2bppGray,
    &GUID_WICPixelFormat4bppGray,      &GUID_WICPixelFormat8bppGray,
    &GUID_WICPixelFormat16bppGray,     &GUID_WICPixelFormat16bppGrayFixedPoint,
    &GUID_WICPixelFormat16bppGrayHalf, &GUID_WICPixelFormat32bppGrayFloat,
};
static const GUID* const kIndexedFormats[] = {
    &GUID_WICPixelFormat1bppIndexed,
    &GUID_WICPixelFormat2bppIndexed,
    &GUID_WICPixelFormat4bppIndexed,
    &GUID_WICPixelFormat8bppIndexed,
};

// COM's functions, from ole32.dll at their first use; a missing one fails
// as a call that COM does not support.
static const HRESULT kNoCom = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);

static HRESULT ComInitialize()
{
    static const auto initialize =
        SystemFunction<decltype(&CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    // The codecs work in either apartment; a single-threaded one makes a
    // hidden window, and under Wine that left a process behind that kept
    // fxhost's stderr open after fxhost ended (a pipe reading it never ends).
    return initialize ? initialize(nullptr, COINIT_MULTITHREADED) : kNoCom;
}

static void ComUninitialize()
{
    static const auto uninitialize =
        SystemFunction<decltype(&CoUninitialize)>(L"ole32.dll", "CoUninitialize");
    if (uninitialize)
        uninitialize();
}

static HRESULT ComCreateInstance(REFCLSID type, REFIID iid, void** object)
{
    static const auto create =
        SystemFunction<decltype(&CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
    return create ? create(type, nullptr, CLSCTX_INPROC_SERVER, iid, object) : kNoCom;
}

static void ClearPropVariant(PROPVARIANT* value)
{
    static const auto clear =
        SystemFunction<decltype(&PropVariantClear)>(L"ole32.dll", "PropVariantClear");
    if (clear)
        clear(value);
}

static thread_local ComSession* t_session = nullptr;

ComSession::ComSession() : m_outer(t_session)
{
    t_session = this;
}

ComSession::~ComSession()
{
    t_session = m_outer;
    if (m_started)
        ComUninitialize();
}

void ComSession::Start()
{
    if (!t_session || t_session->m_started)
        return;
    t_session->m_started = SUCCEEDED(ComInitialize());
}

// " (HRESULT 0x...)", for the end of a message.
static std::string HresultCode(HRESULT hr)
{
    char code[32];
    snprintf(code, sizeof code, " (HRESULT 0x%08lX)", (unsigned long)hr);
    return code;
}

// A failure of WIC in words, with its HRESULT in hex at the end.
static std::string HresultReason(HRESULT hr)
{
    const char* words;
    switch (hr) {
    case WINCODEC_ERR_COMPONENTNOTFOUND:
    case WINCODEC_ERR_UNKNOWNIMAGEFORMAT:
        words = "it is none of PNG, JPEG, TIFF, GIF, BMP or Netpbm";
        break;
    case WINCODEC_ERR_BADHEADER:
        words = "its header is damaged";
        break;
    case WINCODEC_ERR_BADIMAGE:
    case WINCODEC_ERR_BADSTREAMDATA:
        words = "the file is damaged";
        break;
    case WINCODEC_ERR_STREAMREAD:
    case HRESULT_FROM_WIN32(ERROR_HANDLE_EOF):
        words = "the file ends early";
        break;
    case WINCODEC_ERR_FRAMEMISSING:
        words = "it holds no picture";
        break;
    case E_OUTOFMEMORY:
        words = "not enough memory to decode it";
        break;
    default:
        words = "the platform's decoder failed";
        break;
    }
    return words + HresultCode(hr);
}

static void Check(HRESULT hr, const std::wstring& path)
{
    if (FAILED(hr))
        FailRead(path, HresultReason(hr));
}

static ComPtr<IWICImagingFactory> Factory()
{
    ComSession::Start();
    ComPtr<IWICImagingFactory> factory;
    const HRESULT hr = ComCreateInstance(CLSID_WICImagingFactory, IID_PPV_ARGS(&factory));
    if (FAILED(hr))
        FailInput("cannot start the Windows Imaging Component" + HresultCode(hr));
    return factory;
}

static const GUID& FormatForChannels(int channels)
{
    return channels == 1   ? GUID_WICPixelFormat8bppGray
           : channels == 3 ? GUID_WICPixelFormat24bppRGB
                           : GUID_WICPixelFormat32bppRGBA;
}

template <size_t N> static bool IsOneOf(const GUID& format, const GUID* const (&table)[N])
{
    return std::any_of(table, table + N, [&](const GUID* g) { return IsEqualGUID(*g, format); });
}

static bool FormatHasAlpha(IWICImagingFactory* factory, const GUID& format)
{
    ComPtr<IWICComponentInfo> info;
    ComPtr<IWICPixelFormatInfo2> formatInfo;
    BOOL transparency = FALSE;
    if (SUCCEEDED(factory->CreateComponentInfo(format, &info)) && SUCCEEDED(info.As(&formatInfo)))
        formatInfo->SupportsTransparency(&transparency);
    return transparency != FALSE;
}

// True when every colour of the palette is a grey (R = G = B). The
// palette's own IsGrayscale says so only of the fixed grey palettes, not of
// a file's palette of greys, such as a grey or black-and-white BMP's.
static bool ColoursAreGrey(IWICPalette* palette)
{
    UINT count = 0;
    if (FAILED(palette->GetColorCount(&count)) || count == 0 || count > 256)
        return false;
    WICColor colours[256];
    UINT got = 0;
    if (FAILED(palette->GetColors(count, colours, &got)))
        return false;
    for (UINT i = 0; i < got; ++i) {
        const uint8_t r = (uint8_t)(colours[i] >> 16), g = (uint8_t)(colours[i] >> 8),
                      b = (uint8_t)colours[i];
        if (r != g || g != b)
            return false;
    }
    return got > 0;
}

// 1, 3 or 4: the fewest channels that hold the frame's pixels.
static int ChannelsOf(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, const GUID& format)
{
    if (IsOneOf(format, kIndexedFormats)) {
        ComPtr<IWICPalette> palette;
        BOOL alpha = FALSE;
        bool grey = false;
        if (SUCCEEDED(factory->CreatePalette(&palette)) &&
            SUCCEEDED(frame->CopyPalette(palette.Get()))) {
            palette->HasAlpha(&alpha);
            grey = ColoursAreGrey(palette.Get());
        }
        return alpha ? 4 : grey ? 1 : 3;
    }
    if (IsOneOf(format, kGreyFormats))
        return 1;
    return FormatHasAlpha(factory, format) ? 4 : 3;
}

// Converts to 32-bit RGBA strip by strip and keeps the first channels of each
// pixel: grey sources convert with equal R, G and B.
static void CopyConverted(IWICImagingFactory* factory, IWICBitmapSource* source, Image& image,
                          const std::wstring& path)
{
    ComPtr<IWICFormatConverter> converter;
    Check(factory->CreateFormatConverter(&converter), path);
    Check(converter->Initialize(source, GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone,
                                nullptr, 0.0, WICBitmapPaletteTypeCustom),
          path);
    // A grey image may be four times wider than its converted rows can be.
    const uint64_t rowBytes = (uint64_t)image.width * 4;
    if (rowBytes > kMaxImageBytes)
        FailInput(Quoted(path) + " is too wide to convert (" + std::to_string(image.width) +
                  " pixels)");
    const int stripRows =
        (int)std::max<uint64_t>(1, std::min<uint64_t>(kStripRows, kStripBytes / rowBytes));
    std::vector<uint8_t> strip((size_t)rowBytes * stripRows);
    for (int top = 0; top < image.height; top += stripRows) {
        ThrowIfStopped();
        const int rows = std::min(stripRows, image.height - top);
        const WICRect rect = {0, top, image.width, rows};
        Check(converter->CopyPixels(&rect, (UINT)rowBytes, (UINT)strip.size(), strip.data()), path);
        for (int r = 0; r < rows; ++r) {
            const uint8_t* from = strip.data() + (size_t)r * (size_t)rowBytes;
            uint8_t* to = image.Row(top + r);
            for (int x = 0; x < image.width; ++x, from += 4, to += image.channels)
                memcpy(to, from, image.channels);
        }
    }
}

// The frame's own pixels in the layout its format needs; grey when the
// caller knows the picture is.
static Image ReadFrame(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame,
                       const std::wstring& path, bool greyPicture)
{
    UINT width = 0, height = 0;
    GUID format;
    Check(frame->GetSize(&width, &height), path);
    Check(frame->GetPixelFormat(&format), path);
    const int channels = greyPicture ? 1 : ChannelsOf(factory, frame, format);
    Image image = AllocateShown(path, width, height, channels, 1);
    if (IsEqualGUID(format, FormatForChannels(channels)))
        Check(
            frame->CopyPixels(nullptr, (UINT)image.stride, (UINT)image.Bytes(), image.pixels.get()),
            path);
    else
        CopyConverted(factory, frame, image, path);
    return image;
}

// ---------------------------------------------------------------------------
// GIF frames on their logical screen.

namespace
{

enum GifDisposal { kKeep = 0, kLeave = 1, kToBackground = 2, kToPrevious = 3 };

// Where a frame lies on the screen and what becomes of it afterwards.
struct GifPlacement {
    int left = 0, top = 0;
    int disposal = kKeep;
};

// An unsigned number the metadata holds under the name, or the fallback.
unsigned MetadataNumber(IWICMetadataQueryReader* reader, const wchar_t* name, unsigned fallback)
{
    PROPVARIANT value;
    PropVariantInit(&value);
    unsigned number = fallback;
    if (reader && SUCCEEDED(reader->GetMetadataByName(name, &value))) {
        if (value.vt == VT_UI1)
            number = value.bVal;
        else if (value.vt == VT_UI2)
            number = value.uiVal;
        else if (value.vt == VT_UI4)
            number = value.ulVal;
    }
    ClearPropVariant(&value);
    return number;
}

GifPlacement PlacementOf(IWICBitmapFrameDecode* frame)
{
    ComPtr<IWICMetadataQueryReader> reader;
    frame->GetMetadataQueryReader(&reader);
    GifPlacement placement;
    placement.left = (int)MetadataNumber(reader.Get(), L"/imgdesc/Left", 0);
    placement.top = (int)MetadataNumber(reader.Get(), L"/imgdesc/Top", 0);
    placement.disposal = (int)MetadataNumber(reader.Get(), L"/grctlext/Disposal", kKeep);
    return placement;
}

// The frame's RGBA pixels drawn over the screen where they are not transparent.
void Draw(Image& screen, const Image& frame, const GifPlacement& at)
{
    for (int y = 0; y < frame.height; ++y) {
        const int sy = at.top + y;
        if (sy >= screen.height)
            break;
        const uint8_t* from = frame.Row(y);
        for (int x = 0; x < frame.width; ++x, from += 4) {
            const int sx = at.left + x;
            if (sx < screen.width && from[3] != 0)
                memcpy(screen.Row(sy) + (size_t)sx * 4, from, 4);
        }
    }
}

// Clears the frame's rectangle to the transparent background.
void Clear(Image& screen, const Image& frame, const GifPlacement& at)
{
    for (int y = at.top; y < std::min(screen.height, at.top + frame.height); ++y) {
        const int left = std::min(at.left, screen.width);
        const int right = std::min(screen.width, at.left + frame.width);
        memset(screen.Row(y) + (size_t)left * 4, 0, (size_t)(right - left) * 4);
    }
}

// The part of the screen under a frame (its rectangle clipped to the
// screen), kept while a frame disposed to "previous" is shown: the cost is
// the frame's area, not the screen's.
struct SavedPart {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

SavedPart Save(const Image& screen, const Image& frame, const GifPlacement& at)
{
    SavedPart part;
    part.left = std::min(at.left, screen.width);
    part.top = std::min(at.top, screen.height);
    part.width = std::min(screen.width, at.left + frame.width) - part.left;
    part.height = std::min(screen.height, at.top + frame.height) - part.top;
    part.pixels.resize((size_t)part.width * part.height * 4);
    for (int y = 0; y < part.height; ++y)
        memcpy(part.pixels.data() + (size_t)y * part.width * 4,
               screen.Row(part.top + y) + (size_t)part.left * 4, (size_t)part.width * 4);
    return part;
}

void Restore(Image& screen, const SavedPart& part)
{
    for (int y = 0; y < part.height; ++y)
        memcpy(screen.Row(part.top + y) + (size_t)part.left * 4,
               part.pixels.data() + (size_t)y * part.width * 4, (size_t)part.width * 4);
}

// RGB when the screen is covered everywhere, else RGBA as it is.
Image Flattened(Image&& screen, const std::wstring& path)
{
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (screen.Row(y)[x * 4 + 3] != 255)
                return std::move(screen);
    Image rgb = AllocateShown(path, screen.width, screen.height, 3, 1);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            memcpy(rgb.Row(y) + x * 3, screen.Row(y) + x * 4, 3);
    return rgb;
}

} // namespace

// What a viewer shows at the frame: the frames before it drawn in turn on
// the transparent screen, each disposed of as it says before the next.
static Image ComposeGifFrame(IWICImagingFactory* factory, IWICBitmapDecoder* decoder,
                             const std::wstring& path, UINT wanted)
{
    ComPtr<IWICMetadataQueryReader> reader;
    decoder->GetMetadataQueryReader(&reader);
    const unsigned screenWidth = MetadataNumber(reader.Get(), L"/logscrdesc/Width", 0);
    const unsigned screenHeight = MetadataNumber(reader.Get(), L"/logscrdesc/Height", 0);
    Image screen = AllocateShown(path, screenWidth, screenHeight, 4, 1);
    memset(screen.pixels.get(), 0, screen.Bytes());
    SavedPart previous;
    for (UINT index = 0; index <= wanted; ++index) {
        ComPtr<IWICBitmapFrameDecode> frame;
        Check(decoder->GetFrame(index, &frame), path);
        const GifPlacement at = PlacementOf(frame.Get());
        UINT width = 0, height = 0;
        Check(frame->GetSize(&width, &height), path);
        Image pixels = AllocateShown(path, width, height, 4, 1);
        CopyConverted(factory, frame.Get(), pixels, path);
        if (at.disposal == kToPrevious && index < wanted)
            previous = Save(screen, pixels, at);
        Draw(screen, pixels, at);
        if (index == wanted)
            break;
        if (at.disposal == kToBackground)
            Clear(screen, pixels, at);
        else if (at.disposal == kToPrevious)
            Restore(screen, previous);
    }
    return Flattened(std::move(screen), path);
}

// True when the GIF's one frame fills its screen: its pixels are the picture.
static bool FillsScreen(IWICBitmapDecoder* decoder, IWICBitmapFrameDecode* frame)
{
    ComPtr<IWICMetadataQueryReader> reader;
    decoder->GetMetadataQueryReader(&reader);
    UINT width = 0, height = 0;
    frame->GetSize(&width, &height);
    const GifPlacement at = PlacementOf(frame);
    return at.left == 0 && at.top == 0 &&
           MetadataNumber(reader.Get(), L"/logscrdesc/Width", width) == width &&
           MetadataNumber(reader.Get(), L"/logscrdesc/Height", height) == height;
}

Image ReadWicImage(FileHandle& input, const ReadOptions& options, bool greyPicture)
{
    const std::wstring& path = input.ShownAs();
    input.Rewind();
    ComPtr<IWICImagingFactory> factory = Factory();
    ComPtr<IWICBitmapDecoder> decoder;
    const HRESULT opened = factory->CreateDecoderFromFileHandle(
        (ULONG_PTR)input.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder);
    if (FAILED(opened))
        FailInput(Quoted(path) + " is not an image fxhost can read: " + HresultReason(opened));
    UINT frames = 0;
    GUID container = GUID_NULL;
    Check(decoder->GetFrameCount(&frames), path);
    decoder->GetContainerFormat(&container);
    CheckFrame(path, (int)frames, options.frame, options.frameAsked);
    ComPtr<IWICBitmapFrameDecode> frame;
    Check(decoder->GetFrame((UINT)options.frame - 1, &frame), path);
    if (IsEqualGUID(container, GUID_ContainerFormatGif) &&
        (frames > 1 || !FillsScreen(decoder.Get(), frame.Get())))
        return ComposeGifFrame(factory.Get(), decoder.Get(), path, (UINT)options.frame - 1);
    return ReadFrame(factory.Get(), frame.Get(), path, greyPicture);
}
