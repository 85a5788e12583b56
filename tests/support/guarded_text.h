// Texts placed so that their terminating zero is the last readable byte:
// the page after it is no-access, so any read past the zero faults.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

class GuardedText {
public:
    explicit GuardedText(const std::string& text)
    {
        const SIZE_T page = 4096;
        const SIZE_T dataPages = (text.size() + 1 + page - 1) / page;
        size_ = (dataPages + 1) * page;
        base_ = (char*)VirtualAlloc(nullptr, size_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        DWORD old;
        VirtualProtect(base_ + dataPages * page, page, PAGE_NOACCESS, &old);
        text_ = base_ + dataPages * page - (text.size() + 1);
        memcpy(text_, text.c_str(), text.size() + 1);
    }
    ~GuardedText() { VirtualFree(base_, 0, MEM_RELEASE); }
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    const char* get() const { return text_; }
    // One past the terminating zero: the first no-access byte.
    const char* end() const { return text_ + strlen(text_) + 1; }

private:
    char* base_;
    char* text_;
    SIZE_T size_;
};
