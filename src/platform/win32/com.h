// COM on the program's thread, for the Windows backends that use the system's objects
// (the shell's links, the system's voices).
#pragma once

#include <windows.h>
#include <objbase.h>

namespace platform::win32 {

// COM for the calling thread, for as long as this object lives; a thread that had it
// already keeps it.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT result_;
};

template <typename T>
void release(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

}  // namespace platform::win32
