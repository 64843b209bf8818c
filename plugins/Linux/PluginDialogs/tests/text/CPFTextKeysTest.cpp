// Every text key the plug-ins look up has an English text in the shipped
// table: a key without one would be shown raw, in a menu or a message box.
// The keys are read from the plug-ins' own sources, as the arguments of the
// calls that look texts up, so a key added to the code is checked too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CPFPropertyListFile.h"

namespace
{
// The calls whose string literals are text keys: the look-ups of the core,
// the adapters' menus and the dialog library, the message boxes and the
// progress windows, and the rows of the message-box table.
const std::set<std::string> kLookUps = {
    "LocalizedString", "Localized",           "LocalizedText", "ShowMessageBox",        "ShowOfferBox",
    "ShowVaultPathMessage", "ShowFontProgress", "CPF_MESSAGE_BOX", "BuildWorkgroupSubMenu",
};

struct SKeyUse
{
    std::string key;
    std::string where;
};

// Reads a literal starting at the opening quote; at is left after it.
std::string ReadLiteral(const std::string& text, size_t& at)
{
    std::string value;
    for (++at; at < text.size() && text[at] != '"'; ++at)
    {
        if (text[at] == '\\' && at + 1 < text.size())
            ++at;
        value += text[at];
    }
    ++at;
    return value;
}

// Skips a comment or a character literal at `at`; false when there is none.
bool SkipNonCode(const std::string& text, size_t& at)
{
    std::string closing;
    size_t from = at + 2;
    if (text.compare(at, 2, "//") == 0)
        closing = "\n";
    else if (text.compare(at, 2, "/*") == 0)
        closing = "*/";
    else if (text[at] == '\'')
    {
        closing = "'";
        from = at + (at + 1 < text.size() && text[at + 1] == '\\' ? 3 : 2);
    }
    else
        return false;
    const size_t end = text.find(closing, std::min(from, text.size()));
    at = end == std::string::npos ? text.size() : end + closing.size();
    return true;
}

// The string literals among the arguments of each look-up call in a source
// file; literals elsewhere (a trace line naming a look-up) are not calls.
void CollectKeys(const std::filesystem::path& file, std::vector<SKeyUse>& uses)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    size_t at = 0;
    while (at < text.size())
    {
        if (SkipNonCode(text, at))
            continue;
        if (text[at] == '"')
        {
            (void)ReadLiteral(text, at);
            continue;
        }
        if (!(std::isalpha(static_cast<unsigned char>(text[at])) || text[at] == '_'))
        {
            ++at;
            continue;
        }
        const size_t start = at;
        while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_'))
            ++at;
        const std::string name = text.substr(start, at - start);
        size_t open = at;
        while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open])))
            ++open;
        if (kLookUps.count(name) == 0 || open >= text.size() || text[open] != '(')
            continue;
        const std::string where = file.string() + ":" + std::to_string(1 + std::count(text.begin(),
                                                                                       text.begin() + start, '\n'));
        int depth = 0;
        for (at = open; at < text.size();)
        {
            if (SkipNonCode(text, at))
                continue;
            const char c = text[at];
            if (c == '"')
            {
                // Adjacent literals are one string.
                std::string key = ReadLiteral(text, at);
                for (size_t next = at; next < text.size(); ++next)
                {
                    if (std::isspace(static_cast<unsigned char>(text[next])))
                        continue;
                    if (text[next] == '"')
                    {
                        at = next;
                        key += ReadLiteral(text, at);
                        next = at - 1;
                        continue;
                    }
                    break;
                }
                uses.push_back({key, where});
                continue;
            }
            ++at;
            if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                break;
        }
    }
}

std::vector<SKeyUse> KeysTheCodeLooksUp()
{
    std::vector<SKeyUse> uses;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FM_PLUGINS_SOURCE_DIR))
    {
        const std::string path = entry.path().string();
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || path.find("/tests/") != std::string::npos ||
            path.find("/bench/") != std::string::npos || path.find("/fuzz/") != std::string::npos)
            continue;
        if (extension == ".cpp" || extension == ".h" || extension == ".c" || extension == ".def")
            CollectKeys(entry.path(), uses);
    }
    return uses;
}
}  // namespace

TEST(CPFTextKeys, EveryKeyThePlugInsLookUpHasAnEnglishText)
{
    const std::vector<SKeyUse> uses = KeysTheCodeLooksUp();
    std::set<std::string> keys;
    for (const SKeyUse& use : uses)
        keys.insert(use.key);
    // The walk reaches the menus, the message boxes and the progress windows.
    for (const char* known : {"CollectFontsForOutput", "AboutFontManagerAutoActivationEllipsis", "Go Online",
                              "TressoryOldVersionMessage", "NotLoggedInHeader", "FontActivationHeaderFormat",
                              "All Libraries", "Untitled"})
        EXPECT_EQ(1u, keys.count(known)) << known << " was not found in the sources";

    CFPropertyListRef list = CPF::CopyPropertyListFile(std::string(FM_PLUGINS_RESOURCES) +
                                                       "/Resources/en.lproj/Localizable.plist");
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(CFDictionaryGetTypeID(), CFGetTypeID(list));
    const auto table = static_cast<CFDictionaryRef>(list);
    for (const SKeyUse& use : uses)
    {
        const std::string text = CPF::StdString(CPF::ValueForKey(table, use.key.c_str()));
        EXPECT_FALSE(text.empty()) << "no English text for \"" << use.key << "\" (" << use.where << ")";
    }
    CFRelease(list);
}
