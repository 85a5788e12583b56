// Fenced blocks and texts, and the watch that counts touches of their fences.
#include "fenced_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// Puts no-access pages on both sides of data and turns a touch of them into a count. Each
// FencedBlock enters its two fences in one shared registry; OnException looks the faulting address
// up there, counts it for the current watch and opens the page, and Take or the end of a watch
// closes the opened pages again. The registry has no lock of its own.
const size_t kPage = 4096;

// The fence pages of the live blocks, those a touch has opened, and the
// watch that counts.
struct FenceRegistry {
    std::vector<uint8_t*> fences;
    std::vector<uint8_t*> opened;
    FenceWatch* watch = nullptr;
};

FenceRegistry& Fences()
{
    static FenceRegistry registry;
    return registry;
}

void Protect(uint8_t* page, DWORD protection)
{
    DWORD old;
    VirtualProtect(page, kPage, protection, &old);
}

void Forget(std::vector<uint8_t*>& pages, const uint8_t* page)
{
    pages.erase(std::remove(pages.begin(), pages.end(), page), pages.end());
}

void CloseOpenedFences()
{
    // The wipe comes first because the page is writable only until Protect runs.
    for (uint8_t* fence : Fences().opened) {
        memset(fence, 0, kPage);
        Protect(fence, PAGE_NOACCESS);
    }
    Fences().opened.clear();
}

} // namespace

FencedBlock::FencedBlock(size_t bytes, bool atStart) : bytes_(bytes)
{
    // Rounds up to whole pages: 10 bytes take 1, 5000 take 2. An empty block still gets one page
    // between its fences.
    const size_t dataPages = bytes == 0 ? 1 : (bytes + kPage - 1) / kPage;
    const size_t reserved = (dataPages + 2) * kPage;
    base_ = (uint8_t*)VirtualAlloc(nullptr, reserved, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!base_) {
        fprintf(stderr, "fenced memory: VirtualAlloc of %u bytes failed\n", (unsigned)reserved);
        ExitProcess(4);
    }
    front_ = base_;
    back_ = base_ + (dataPages + 1) * kPage;
    // Only the chosen side is exact: 5000 bytes placed at the start leave 3192 unfenced bytes
    // before the back fence.
    data_ = atStart ? front_ + kPage : back_ - bytes;
    Protect(front_, PAGE_NOACCESS);
    Protect(back_, PAGE_NOACCESS);
    Fences().fences.push_back(front_);
    Fences().fences.push_back(back_);
}

FencedBlock::~FencedBlock()
{
    // Touches already counted stay counted for the watch's next Take.
    for (uint8_t* fence : {front_, back_}) {
        // Both lists must drop the page before its memory is released, or a later close would
        // write to a freed address.
        Forget(Fences().fences, fence);
        Forget(Fences().opened, fence);
    }
    VirtualFree(base_, 0, MEM_RELEASE);
}

const char* FencedBlock::PlaceText(const std::string& text)
{
    char* start = (char*)back_ - (text.size() + 1);
    memcpy(start, text.c_str(), text.size() + 1);
    return start;
}

FencedText::FencedText(const std::string& text)
    : block_(text.size() + 1), text_(block_.PlaceText(text)), end_(text_ + text.size() + 1)
{
}

FenceWatch::FenceWatch() : outer_(Fences().watch)
{
    Fences().watch = this;
    // The 1 puts the handler first in the chain. Nested watches register the same function, but
    // the first one to run resumes the program, so a touch counts once.
    handler_ = AddVectoredExceptionHandler(1, &OnException);
}

FenceWatch::~FenceWatch()
{
    RemoveVectoredExceptionHandler(handler_);
    CloseOpenedFences();
    Fences().watch = outer_;
}

int FenceWatch::Take()
{
    CloseOpenedFences();
    const int touches = touches_;
    touches_ = 0;
    return touches;
}

LONG WINAPI FenceWatch::OnException(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    FenceRegistry& registry = Fences();
    if (!registry.watch || record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION ||
        record->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    uint8_t* address = (uint8_t*)record->ExceptionInformation[1];
    for (uint8_t* fence : registry.fences) {
        if (address >= fence && address < fence + kPage) {
            ++registry.watch->touches_;
            // Continuing reruns the faulting instruction, so the page must be open by then or it
            // would fault again without end.
            Protect(fence, PAGE_READWRITE);
            registry.opened.push_back(fence);
            return EXCEPTION_CONTINUE_EXECUTION;
        }
    }
    return EXCEPTION_CONTINUE_SEARCH;
}
