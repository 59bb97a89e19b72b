/*
 * Drives COM automation objects by late binding. createObject yields a dispatch pointer, call
 * resolves a member's name to its id and invokes it with Variant arguments, and the result Variant
 * is then read as a number, text or a further object. COM must already be initialised on the
 * calling thread.
 */
#include "platform/win32/automation.h"

#include "platform/win32/wide_text.h"

namespace platform::win32 {

Variant::Variant(long value) : Variant() {
    v_.vt = VT_I4;
    v_.lVal = value;
}

Variant::Variant(const std::wstring& text) : Variant() {
    v_.vt = VT_BSTR;
    v_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

Variant::Variant(bool value) : Variant() {
    v_.vt = VT_BOOL;
    // VARIANT_TRUE is -1, so number() reads a true value as -1, not 1.
    v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

Variant::Variant(IDispatch* object) : Variant() {
    v_.vt = VT_DISPATCH;
    v_.pdispVal = object;
    if (object) object->AddRef();
}

IDispatch* Variant::object() {
    if (v_.vt != VT_DISPATCH || !v_.pdispVal) return nullptr;
    v_.pdispVal->AddRef();
    return v_.pdispVal;
}

bool Variant::number(long& out) {
    // The conversion is done in place: a held text "12" stays the long 12 afterwards.
    if (VariantChangeType(&v_, &v_, 0, VT_I4) != S_OK) return false;
    out = v_.lVal;
    return true;
}

std::string Variant::utf8() {
    if (VariantChangeType(&v_, &v_, 0, VT_BSTR) != S_OK || !v_.bstrVal) return {};
    return utf8FromWide(std::wstring(v_.bstrVal, SysStringLen(v_.bstrVal)));
}

bool call(IDispatch* object, const wchar_t* name, WORD kind, std::vector<VARIANT*> args, Variant* result) {
    if (!object) return false;
    DISPID member;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member))) return false;
    std::vector<VARIANTARG> given;   // last argument first, as the call takes them
    // Shallow copies, not cleared here: the caller's Variants still own the strings and objects.
    // For a set with {index, value} the value lands at position 0, where the one named argument
    // must stand.
    for (auto it = args.rbegin(); it != args.rend(); ++it) given.push_back(**it);
    DISPPARAMS params{given.data(), nullptr, static_cast<UINT>(given.size()), 0};
    DISPID put = DISPID_PROPERTYPUT;   // a set names its value
    const bool setting = kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    if (setting) params.rgdispidNamedArgs = &put, params.cNamedArgs = 1;
    return SUCCEEDED(object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, kind, &params,
                                    setting || !result ? nullptr : result->get(), nullptr, nullptr));
}

IDispatch* createObject(const char* classId) {
    CLSID id;
    if (FAILED(CLSIDFromString(wideFromUtf8(classId).c_str(), &id))) return nullptr;
    IDispatch* object = nullptr;
    // The reference obtained here passes to the caller, who must release it.
    if (FAILED(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                                IID_IDispatch, reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}

}  // namespace platform::win32
