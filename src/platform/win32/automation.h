// The system's automation objects, driven by member name through their dispatch
// interface: no interface layout of theirs is compiled in, and a member an object
// lacks is a failed call, not a crash.
#pragma once

#include <string>
#include <vector>

#include <windows.h>
#include <oleauto.h>

namespace platform::win32 {

// One argument or result, cleared when it goes.
class Variant {
public:
    Variant() { VariantInit(&v_); }
    explicit Variant(long value);
    explicit Variant(const std::wstring& text);
    explicit Variant(bool value);
    explicit Variant(IDispatch* object);   // takes a reference of its own
    ~Variant() { VariantClear(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    VARIANT* get() { return &v_; }
    // The object held, with a reference of the caller's own; null when there is none.
    IDispatch* object();
    // The value as a number or as text; false (or "") when it is neither.
    bool number(long& out);
    std::string utf8();

private:
    VARIANT v_;
};

// Calls the member `name` of `object`: a method (DISPATCH_METHOD), a property read
// (DISPATCH_PROPERTYGET) or a property set by value or by reference
// (DISPATCH_PROPERTYPUT, DISPATCH_PROPERTYPUTREF: the value last), with the arguments
// in the order the member lists them. False when the object has no such member or
// the call fails.
bool call(IDispatch* object, const wchar_t* name, WORD kind, std::vector<VARIANT*> args, Variant* result = nullptr);

// A new object of the class `classId` ("{...}"), by its dispatch interface; null when
// the class is not registered or cannot be created.
IDispatch* createObject(const char* classId);

}  // namespace platform::win32
