// The registry entries one registration leaves: exactly one value under the
// category key and exactly three under the effect's key, all texts stored
// with their terminating zero.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "registry_scope.h"

inline std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow += c < 128 ? (char)c : '?';
    return narrow;
}

// The value's text, checked to be REG_SZ data of the text's length plus 1
// characters: the text and one terminating zero.
inline std::string TextOf(const RegistryValue& value)
{
    const std::string name = Narrow(value.name);
    EXPECT_EQ(value.type, (DWORD)REG_SZ) << name;
    EXPECT_EQ(value.data.size() % sizeof(wchar_t), 0u) << name;
    std::wstring text((const wchar_t*)value.data.data(), value.data.size() / sizeof(wchar_t));
    EXPECT_FALSE(text.empty()) << name << ": the data holds the terminating zero";
    if (text.empty())
        return "";
    EXPECT_EQ(text.back(), L'\0') << name << ": the data ends in the terminating zero";
    text.pop_back();
    EXPECT_EQ(text.find(L'\0'), std::wstring::npos) << name << ": one zero, at the end";
    return Narrow(text);
}

inline void ExpectRegistration(const std::string& menuEntry, const std::string& name,
                               const std::string& path)
{
    std::vector<RegistryValue> values;
    ASSERT_TRUE(ReadKeyValues(kCategoryKey, &values));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(Narrow(values[0].name), menuEntry);
    EXPECT_EQ(TextOf(values[0]), path);
    EXPECT_EQ(SubkeyCount(kCategoryKey), 0u);

    ASSERT_TRUE(ReadKeyValues(kEffectKey, &values));
    std::map<std::string, std::string> texts;
    for (const RegistryValue& v : values)
        texts[Narrow(v.name)] = TextOf(v);
    const std::map<std::string, std::string> expected = {
        {"Catagory", "Distortion"}, {"Name", name}, {"Path", path}};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(SubkeyCount(kEffectKey), 0u);
}
