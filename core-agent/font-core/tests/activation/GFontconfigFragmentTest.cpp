#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "GFontconfigFragment.h"

namespace
{
const std::string kShard = "/data/active/permanent/0a";
const std::string kAdded = "/data/active/temporary/added/00";
const std::set<std::string> kOurs = {kShard, kAdded};

std::string Composed(const std::set<std::string>& folders)
{
    return GFontconfigFragment::Compose(folders).value_or(std::string());
}

// text with what stands after its first occurrence of after.
std::string Inserted(const std::string& text, const std::string& after, const std::string& what)
{
    std::string changed = text;
    changed.insert(changed.find(after) + after.size(), what);
    return changed;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

// Only the bytes the agent writes, listing only folders of its own, are a
// fragment of ours: a user's copy listing a folder of the user's, one more
// element, another comment or a folder out of order are someone else's.
TEST(GFontconfigFragmentTest, OnlyTheAgentsOwnBytesListingItsOwnFoldersAreOurs)
{
    const std::string ours = Composed({kShard, kAdded});
    ASSERT_FALSE(ours.empty());
    const struct
    {
        const char* what;
        std::string text;
        bool isOurs;
    } cases[] = {
        {"two folders of ours", ours, true},
        {"no folder", Composed({}), true},
        {"a folder of the user's beside ours", Composed({kShard, "/home/u/fonts"}), false},
        {"an include added", Inserted(ours, "<fontconfig>\n", "  <include>/home/u/more</include>\n"), false},
        {"a folder twice", Inserted(ours, "<fontconfig>\n", "  <dir>" + kShard + "</dir>\n"), false},
        {"another comment", Inserted(ours, "-->\n", "<!-- mine -->\n"), false},
        {"a line after the end", ours + "\n", false},
        {"no fontconfig file", "these are not the bytes of a fragment", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.isOurs, GFontconfigFragment::IsOurs(c.text, kOurs));
    }
    // Escaped as XML text, and read back as the folder it names.
    const std::string odd = "/data/a&b <c>";
    const std::optional<std::vector<std::string>> listed = GFontconfigFragment::ListedFolders(Composed({odd}));
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(std::vector<std::string>{odd}, *listed);
    EXPECT_TRUE(GFontconfigFragment::IsOurs(Composed({odd}), {odd}));
}

// Of the folders fontconfig reads, only a file of ours at the fragment's
// name goes: not the chosen fragment reached through a link to its folder
// or a hard link of it, not a user's file of that name, not a link at the
// name, not one larger than a fragment can be.
TEST(GFontconfigFragmentTest, OnlyAFormerFragmentOfOursGoesNeverTheChosenOneByAnotherName)
{
    const std::string root = FmTestMakeTempFolder("fragments");
    const std::string name = "50-ours-active.conf";
    const std::string ours = Composed({kShard});
    const std::string users = Composed({"/home/u/fonts"});
    const std::string chosen = root + "/chosen";
    const std::string former = root + "/former";
    const std::string usersFolder = root + "/users";
    const std::string hardLinked = root + "/hard";
    const std::string linkedName = root + "/linked-name";
    const std::string large = root + "/large";
    for (const std::string& folder : {chosen, former, usersFolder, hardLinked, linkedName, large})
        std::filesystem::create_directories(folder);
    std::ofstream(chosen + "/" + name, std::ios::binary) << ours;
    std::ofstream(former + "/" + name, std::ios::binary) << ours;
    std::ofstream(usersFolder + "/" + name, std::ios::binary) << users;
    std::filesystem::create_hard_link(chosen + "/" + name, hardLinked + "/" + name);
    std::filesystem::create_symlink(former + "/" + name, linkedName + "/" + name);
    std::ofstream(large + "/" + name, std::ios::binary) << ours;
    std::filesystem::create_directory_symlink(chosen, root + "/link-to-chosen");

    const std::vector<std::string> folders = {root + "/link-to-chosen", hardLinked, usersFolder, linkedName, former,
                                              root + "/missing"};
    const std::vector<std::string> removed =
        GFontconfigFragment::RemoveFormer(folders, chosen + "/" + name, kOurs, ours.size() + 1);
    EXPECT_EQ(std::vector<std::string>{former + "/" + name}, removed);
    EXPECT_EQ(ours, ReadText(chosen + "/" + name));
    EXPECT_EQ(ours, ReadText(hardLinked + "/" + name));
    EXPECT_EQ(users, ReadText(usersFolder + "/" + name));
    EXPECT_TRUE(std::filesystem::is_symlink(linkedName + "/" + name));
    EXPECT_FALSE(std::filesystem::exists(former + "/" + name));

    EXPECT_TRUE(GFontconfigFragment::RemoveFormer({large}, chosen + "/" + name, kOurs, ours.size() - 1).empty());
    EXPECT_EQ(ours, ReadText(large + "/" + name));
}
