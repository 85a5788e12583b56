// Counts reads past a guarded text's terminating zero. A read that touches
// the no-access page after the zero is counted, and the page is opened (it
// holds zeros) so that the operation can finish and the test can report it
// instead of the program dying.
#pragma once

#include <windows.h>

#include <string>

#include "guarded_text.h"

class OverReadCount
{
  public:
    explicit OverReadCount(const GuardedText& text) : guard_(text.end())
    {
        active_ = this;
        handler_ = AddVectoredExceptionHandler(1, &OnException);
    }
    ~OverReadCount()
    {
        RemoveVectoredExceptionHandler(handler_);
        DWORD old;
        VirtualProtect((void*)guard_, kPage, PAGE_NOACCESS, &old);
        active_ = nullptr;
    }
    OverReadCount(const OverReadCount&) = delete;
    OverReadCount& operator=(const OverReadCount&) = delete;

    int Faults() const { return faults_; }

  private:
    static const SIZE_T kPage = 4096;

    static LONG WINAPI OnException(EXCEPTION_POINTERS* info)
    {
        const EXCEPTION_RECORD* record = info->ExceptionRecord;
        OverReadCount* self = active_;
        if (!self || record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION ||
            record->NumberParameters < 2)
            return EXCEPTION_CONTINUE_SEARCH;
        const char* address = (const char*)record->ExceptionInformation[1];
        if (address < self->guard_ || address >= self->guard_ + kPage)
            return EXCEPTION_CONTINUE_SEARCH;
        ++self->faults_;
        DWORD old;
        VirtualProtect((void*)self->guard_, kPage, PAGE_READONLY, &old);
        return EXCEPTION_CONTINUE_EXECUTION;
    }

    const char* guard_;
    int faults_ = 0;
    void* handler_;
    static inline OverReadCount* active_ = nullptr;
};

// Runs the operation on the text placed at the very end of a readable page
// and returns how many times it read past the text's zero.
template <class Operation> int OverReads(const std::string& text, Operation operation)
{
    GuardedText guarded(text);
    OverReadCount count(guarded);
    operation(guarded.get());
    return count.Faults();
}
