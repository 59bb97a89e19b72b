// The system's automation objects driven by member name, as the system's voices are:
// checked on an object every Windows has (the scripting runtime's dictionary), whose
// methods and properties take several arguments, so that their order, a property set
// with an index and the results are all seen to arrive as meant.
#include <gtest/gtest.h>

#include "platform/speech/voice_object.h"
#include "platform/win32/automation.h"
#include "platform/win32/com.h"

using namespace platform::win32;

namespace {
const char* const dictionaryClass = "{EE09B103-97E0-11CF-978F-00A02463E06F}";
}  // namespace

TEST(Win32Automation, MethodsAndPropertiesTakeTheirArgumentsInOrder) {
    ComScope com;
    ASSERT_TRUE(com.usable());
    IDispatch* dictionary = createObject(dictionaryClass);
    ASSERT_NE(dictionary, nullptr);

    Variant a{std::wstring(L"a")}, b{std::wstring(L"b")}, one(1L), two{std::wstring(L"dois")};
    ASSERT_TRUE(call(dictionary, L"Add", DISPATCH_METHOD, {a.get(), one.get()}));   // key, then item
    ASSERT_TRUE(call(dictionary, L"Add", DISPATCH_METHOD, {b.get(), two.get()}));
    Variant count, item;
    long n = 0;
    ASSERT_TRUE(call(dictionary, L"Count", DISPATCH_PROPERTYGET, {}, &count));
    ASSERT_TRUE(count.number(n));
    EXPECT_EQ(n, 2);
    ASSERT_TRUE(call(dictionary, L"Item", DISPATCH_PROPERTYGET, {b.get()}, &item));
    EXPECT_EQ(item.utf8(), "dois");

    // A set with an index: the index first, the value last.
    Variant five(5L), changed;
    ASSERT_TRUE(call(dictionary, L"Item", DISPATCH_PROPERTYPUT, {a.get(), five.get()}));
    ASSERT_TRUE(call(dictionary, L"Item", DISPATCH_PROPERTYGET, {a.get()}, &changed));
    ASSERT_TRUE(changed.number(n));
    EXPECT_EQ(n, 5);
    // An object handed over and taken back holds its own reference.
    Variant held(dictionary), back;
    ASSERT_TRUE(call(dictionary, L"Add", DISPATCH_METHOD, {two.get(), held.get()}));
    ASSERT_TRUE(call(dictionary, L"Item", DISPATCH_PROPERTYGET, {two.get()}, &back));
    IDispatch* same = back.object();
    EXPECT_EQ(same, dictionary);
    release(same);
    call(dictionary, L"RemoveAll", DISPATCH_METHOD, {});

    EXPECT_FALSE(call(dictionary, L"NoSuchMember", DISPATCH_METHOD, {})) << "a missing member is a failed call";
    EXPECT_FALSE(call(nullptr, L"Count", DISPATCH_PROPERTYGET, {}, &count));
    release(dictionary);
}

TEST(Win32Automation, OnlyTheVoiceClassesAreVoiceObjects) {
    EXPECT_EQ(createObject("{00000000-0000-0000-0000-000000000000}"), nullptr);
    EXPECT_EQ(createObject("not a class"), nullptr);
    // The dictionary is an object of the system's, but not a voice.
    EXPECT_EQ(platform::speech::createVoiceObject(dictionaryClass), nullptr);
    // A voice class gives a voice object or none, and any voice list it has can be
    // read to the end (wine's voice class has no members by name: an empty list).
    for (const char* voiceClass : {platform::speech::desktopVoiceClass, platform::speech::runtimeVoiceClass}) {
        auto voice = platform::speech::createVoiceObject(voiceClass);
        if (!voice) continue;
        auto tokens = voice->getVoices();
        for (int i = 0, n = tokens ? tokens->count() : 0; i < n; ++i) EXPECT_FALSE(tokens->item(i).id.empty()) << i;
    }
}
