// Decoding and encoding through WIC, in the three layouts fxhost's images use.
#include "image/wic_io.h"

#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/host_error.h"
#include "base/stop_request.h"
#include "base/text_util.h"
#include "image/handle_stream.h"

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

ComSession::ComSession()
{
    // The codecs work in either apartment; a single-threaded one makes a
    // hidden window, and under Wine that left a process behind that kept
    // fxhost's stderr open after fxhost ended (a pipe reading it never ends).
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    m_initialised = SUCCEEDED(hr);
}

ComSession::~ComSession()
{
    if (m_initialised)
        CoUninitialize();
}

static void Check(HRESULT hr, const std::string& what)
{
    if (FAILED(hr))
        FailInput(what + ": " + SystemMessage((unsigned long)hr));
}

static ComPtr<IWICImagingFactory> Factory()
{
    ComPtr<IWICImagingFactory> factory;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           IID_PPV_ARGS(&factory)),
          "cannot start the Windows Imaging Component");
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

// 1, 3 or 4: the fewest channels that hold the frame's pixels.
static int ChannelsOf(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, const GUID& format)
{
    if (IsOneOf(format, kIndexedFormats)) {
        ComPtr<IWICPalette> palette;
        BOOL alpha = FALSE, grey = FALSE;
        if (SUCCEEDED(factory->CreatePalette(&palette)) &&
            SUCCEEDED(frame->CopyPalette(palette.Get()))) {
            palette->HasAlpha(&alpha);
            palette->IsGrayscale(&grey);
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
    Check(factory->CreateFormatConverter(&converter), "cannot convert " + Quoted(path));
    Check(converter->Initialize(source, GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone,
                                nullptr, 0.0, WICBitmapPaletteTypeCustom),
          "cannot convert the pixels of " + Quoted(path));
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
        Check(converter->CopyPixels(&rect, (UINT)rowBytes, (UINT)strip.size(), strip.data()),
              "cannot decode " + Quoted(path));
        for (int r = 0; r < rows; ++r) {
            const uint8_t* from = strip.data() + (size_t)r * (size_t)rowBytes;
            uint8_t* to = image.Row(top + r);
            for (int x = 0; x < image.width; ++x, from += 4, to += image.channels)
                memcpy(to, from, image.channels);
        }
    }
}

Image ReadWicImage(const std::wstring& path)
{
    ComPtr<IWICImagingFactory> factory = Factory();
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    const HRESULT opened = factory->CreateDecoderFromFilename(
        path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand, &decoder);
    if (FAILED(opened))
        FailInput(Quoted(path) + " is not an image fxhost can read (" +
                  SystemMessage((unsigned long)opened) + ")");
    Check(decoder->GetFrame(0, &frame), "cannot decode " + Quoted(path));

    UINT width = 0, height = 0;
    GUID format;
    Check(frame->GetSize(&width, &height), "cannot decode " + Quoted(path));
    Check(frame->GetPixelFormat(&format), "cannot decode " + Quoted(path));
    const int channels = ChannelsOf(factory.Get(), frame.Get(), format);
    Image image = AllocateImage(width, height, channels);
    if (IsEqualGUID(format, FormatForChannels(channels)))
        Check(
            frame->CopyPixels(nullptr, (UINT)image.stride, (UINT)image.Bytes(), image.pixels.get()),
            "cannot decode " + Quoted(path));
    else
        CopyConverted(factory.Get(), frame.Get(), image, path);
    return image;
}

static const GUID& ContainerGuid(WicContainer container)
{
    switch (container) {
    case WicContainer::Png:
        return GUID_ContainerFormatPng;
    case WicContainer::Jpeg:
        return GUID_ContainerFormatJpeg;
    case WicContainer::Tiff:
        return GUID_ContainerFormatTiff;
    }
    return GUID_ContainerFormatPng;
}

// Sets the frame's pixel format to one that keeps the image's channels: the
// image's own layout, else the same channels in B,G,R order (some PNG
// encoders take only that). When the encoder takes neither (JPEG has no
// alpha), its own choice stays and WriteSource converts into it.
static void ChooseFramePixelFormat(IWICBitmapFrameEncode* frame, int channels,
                                   const std::string& what)
{
    const GUID& swapped =
        channels == 3 ? GUID_WICPixelFormat24bppBGR : GUID_WICPixelFormat32bppBGRA;
    const GUID* const candidates[] = {&FormatForChannels(channels), &swapped};
    const int count = channels == 1 ? 1 : 2;
    for (int i = 0; i < count; ++i) {
        GUID format = *candidates[i];
        Check(frame->SetPixelFormat(&format), what);
        if (IsEqualGUID(format, *candidates[i]))
            return;
    }
    GUID format = *candidates[0];
    Check(frame->SetPixelFormat(&format), what);
}

// One frame of the image's size, converted by WriteSource from the image's
// layout into the frame's pixel format.
static void WriteFrame(IWICImagingFactory* factory, IWICBitmapEncoder* encoder, const Image& image,
                       const std::string& what)
{
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> properties;
    ComPtr<IWICBitmap> bitmap;
    Check(encoder->CreateNewFrame(&frame, &properties), what);
    Check(frame->Initialize(properties.Get()), what);
    Check(frame->SetSize((UINT)image.width, (UINT)image.height), what);
    ChooseFramePixelFormat(frame.Get(), image.channels, what);
    Check(factory->CreateBitmapFromMemory((UINT)image.width, (UINT)image.height,
                                          FormatForChannels(image.channels), (UINT)image.stride,
                                          (UINT)image.Bytes(), image.pixels.get(), &bitmap),
          what);
    Check(frame->WriteSource(bitmap.Get(), nullptr), what);
    Check(frame->Commit(), what);
}

// Throws when a write into the stream failed: the stop request, or the
// file's own error in words.
static void ThrowStreamFailure(const HandleStream& stream, const FileHandle& file)
{
    if (stream.Stopped())
        ThrowIfStopped();
    if (stream.Error())
        file.Fail("write", stream.Error());
}

// Throws what a failed encoder call means: the stream's failure, or the
// encoder's own.
static void CheckWrite(HRESULT hr, const HandleStream& stream, const FileHandle& file)
{
    if (SUCCEEDED(hr))
        return;
    ThrowStreamFailure(stream, file);
    FailInput("cannot write " + Quoted(file.ShownAs()) + ": " + SystemMessage((unsigned long)hr));
}

void WriteWicImage(FileHandle& file, const Image& image, WicContainer container)
{
    const std::string what = "cannot write " + Quoted(file.ShownAs());
    ComPtr<IWICImagingFactory> factory = Factory();
    ComPtr<HandleStream> target;
    target.Attach(new HandleStream(file.Get()));
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    Check(factory->CreateStream(&stream), what);
    Check(stream->InitializeFromIStream(target.Get()), what);
    Check(factory->CreateEncoder(ContainerGuid(container), nullptr, &encoder), what);
    CheckWrite(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), *target.Get(), file);
    try {
        WriteFrame(factory.Get(), encoder.Get(), image, what);
    } catch (const HostError&) {
        // The frame's failure may be the stream's: that one is the reason.
        ThrowStreamFailure(*target.Get(), file);
        throw;
    }
    CheckWrite(encoder->Commit(), *target.Get(), file);
}
