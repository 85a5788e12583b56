// Memory fenced by no-access pages, so that a read or write past its end
// faults: blocks for frames and buffers that end right before a fence page,
// texts whose terminating zero is the last readable byte, and a watch that
// counts such touches instead of letting them end the program.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Bytes between two no-access fence pages: they end right before the back
// fence, or with atStart begin right after the front fence. They start as
// zeros.
class FencedBlock
{
  public:
    explicit FencedBlock(size_t bytes, bool atStart = false);
    ~FencedBlock();
    FencedBlock(const FencedBlock&) = delete;
    FencedBlock& operator=(const FencedBlock&) = delete;

    uint8_t* data() const { return data_; }
    size_t size() const { return bytes_; }
    // Puts a text so that its terminating zero is the last byte before the
    // back fence and returns it. The block must not be fenced at its start
    // and must hold the text with its zero.
    const char* PlaceText(const std::string& text);

  private:
    uint8_t* base_;
    uint8_t* front_;
    uint8_t* back_;
    uint8_t* data_;
    size_t bytes_;
};

// A text whose terminating zero is the last readable byte.
class FencedText
{
  public:
    explicit FencedText(const std::string& text);

    const char* get() const { return text_; }
    // One past the terminating zero: the first byte of the fence.
    const char* end() const { return end_; }

  private:
    FencedBlock block_;
    const char* text_;
    const char* end_;
};

// While a watch lives, a touch of a live block's fence page is counted
// instead of faulting: a vectored exception handler opens the page (readable
// and writable) so that the operation can finish. Without a watch such a
// touch is an ordinary access violation, which ends the test program with a
// crash report. Watches nest; the innermost one counts.
class FenceWatch
{
  public:
    FenceWatch();
    // Closes the fence pages still open.
    ~FenceWatch();
    FenceWatch(const FenceWatch&) = delete;
    FenceWatch& operator=(const FenceWatch&) = delete;

    // Touches since the last call (or since the watch began). Closes every
    // opened fence page again, zero-filled, so that a stray write there does
    // not hide the next one.
    int Take();

  private:
    static LONG WINAPI OnException(EXCEPTION_POINTERS* info);

    FenceWatch* outer_;
    void* handler_ = nullptr;
    int touches_ = 0;
};

// Runs the operation on a fenced copy of the text and returns how many times
// it read past the text's zero.
template <class Operation> int OverReads(const std::string& text, Operation operation)
{
    FencedText fenced(text);
    FenceWatch watch;
    operation(fenced.get());
    return watch.Take();
}
