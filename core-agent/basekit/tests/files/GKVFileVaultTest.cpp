/*
 * Checks how GKVFileVault turns the values of a tree into a folder path: each configured key adds
 * one component below the root, in the order of the key list, with the value's text made fit for a
 * single name. The constructor creates the root, while GetFolderPath only computes. It returns an
 * error code and fills an out path even on failure, so the tests check both.
 */
#include "GKVFileVault.h"

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"

namespace {

// The style is set before the family, so a result of Serif/Bold does not follow insertion order.
// No vault here has size as a key, which makes it the value to be ignored.
GKVTree MakeTree()
{
    GKVTree tree;
    tree.SetValueForKey(GValue(std::string("Bold")), "style");
    tree.SetValueForKey(GValue(std::string("Serif")), "family");
    tree.SetValueForKey(GValue(12), "size");
    return tree;
}

// Opens the typed form that subclasses use.
class GTypedVault : public GKVFileVault
{
public:
    using GKVFileVault::GKVFileVault;
    using GKVFileVault::GetFolderPathForValues;
};

} // namespace

TEST(GKVFileVaultTest, ConstructorCreatesMissingRootWithParents)
{
    const GFileSystemSpec root(FmTestMakeTempFolder("vault") + "/a/b/root");
    ASSERT_FALSE(GFileSystem::OSDoesDirectoryExist(root));
    GKVFileVault vault(root, {"family"});
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(root));
}

TEST(GKVFileVaultTest, VaultWithoutKeysMapsEveryTreeToTheRoot)
{
    const GFileSystemSpec root(FmTestMakeTempFolder("vault"));
    GKVFileVault vault(root);
    GFileSystemSpec out;
    // Without keys there is no value to look up, so even an empty tree is no error.
    EXPECT_EQ(0u, vault.GetFolderPath(GKVTree(), out));
    EXPECT_EQ(root, out);
    EXPECT_EQ(0u, vault.GetFolderPath(MakeTree(), out));
    EXPECT_EQ(root, out);
}

TEST(GKVFileVaultTest, ConfiguredKeyOrderDecidesNestingAndOtherKeysAreIgnored)
{
    const GFileSystemSpec root(FmTestMakeTempFolder("vault"));
    GKVFileVault vault(root, {"family", "style"});
    GFileSystemSpec out;
    ASSERT_EQ(0u, vault.GetFolderPath(MakeTree(), out));
    EXPECT_EQ(root.GetFullPath() + "/Serif/Bold", out.GetFullPath());
    // Computing a path creates nothing.
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(out));
}

TEST(GKVFileVaultTest, EachValueBecomesExactlyOneSafeComponent)
{
    const GFileSystemSpec root(FmTestMakeTempFolder("vault"));
    // In ../../etc the first dot and both slashes become underscores and the other dots stay,
    // giving _._.._etc, while a bare .. becomes two underscores. Numbers and booleans are used in
    // their text form.
    struct
    {
        GValue value;
        std::string component;
    } cases[] = {
        {GValue(std::string("a/b:c")), "a_b_c"},
        {GValue(std::string("..")), "__"},
        {GValue(std::string("../../etc")), "_._.._etc"},
        {GValue(12), "12"},
        {GValue(true), "true"},
    };
    GKVFileVault vault(root, {"k"});
    for (const auto& c : cases)
    {
        GKVTree tree;
        tree.SetValueForKey(c.value, "k");
        GFileSystemSpec out;
        ASSERT_EQ(0u, vault.GetFolderPath(tree, out)) << c.component;
        EXPECT_EQ(root.GetFullPath() + "/" + c.component, out.GetFullPath());
        EXPECT_TRUE(root.IsSubpath(out)) << out.GetFullPath();
    }
}

TEST(GKVFileVaultTest, MissingOrUnconvertibleValueFailsWithPartialPath)
{
    const GFileSystemSpec root(FmTestMakeTempFolder("vault"));
    GKVFileVault vault(root, {"family", "style"});

    GKVTree noStyle;
    noStyle.SetValueForKey(GValue(std::string("Serif")), "family");
    GFileSystemSpec out;
    // The family is resolved before the missing style is met, so the path stops at Serif. A caller
    // has to go by the code, since the partial path looks like a usable one.
    EXPECT_EQ(CoreErrorCodes::kNullPointer, vault.GetFolderPath(noStyle, out));
    EXPECT_EQ(root.GetFullPath() + "/Serif", out.GetFullPath());

    GKVTree listStyle = noStyle;
    listStyle.SetValueForKey(GValue(std::vector<std::string>{"a", "b"}), "style");
    // The value is there but a list has no single text form, hence a code other than that for a
    // missing key.
    EXPECT_EQ(GValue::kValueConversionError, vault.GetFolderPath(listStyle, out));
    EXPECT_EQ(root.GetFullPath() + "/Serif", out.GetFullPath());

    GKVTree treeFamily;
    treeFamily.SetValueForKey(GValue(MakeTree()), "family");
    EXPECT_EQ(GValue::kValueConversionError, vault.GetFolderPath(treeFamily, out));
    // Here the first key fails, so nothing has been added to the root yet.
    EXPECT_EQ(root, out);
}

TEST(GKVFileVaultTest, ValuesInKeyOrderGiveTheFolderOfTheTree)
{
    const GFileSystemSpec root(FmTestMakeTempFolder("vault"));
    GTypedVault vault(root, {"family", "style"});
    GFileSystemSpec fromTree;
    ASSERT_EQ(0u, vault.GetFolderPath(MakeTree(), fromTree));
    GFileSystemSpec fromValues;
    ASSERT_EQ(0u, vault.GetFolderPathForValues({"Serif", "Bold"}, fromValues));
    EXPECT_EQ(fromTree, fromValues);
    // Values passed directly go through the same replacement as those from a tree.
    ASSERT_EQ(0u, vault.GetFolderPathForValues({"a/b", ".."}, fromValues));
    EXPECT_EQ(root.GetFullPath() + "/a_b/__", fromValues.GetFullPath());

    // One value per key, no more and no fewer.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, vault.GetFolderPathForValues({"Serif"}, fromValues));
    // A wrong count leaves the path at the root and not at root/Serif: no component is added for
    // the one value that was given.
    EXPECT_EQ(root, fromValues);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, vault.GetFolderPathForValues({"Serif", "Bold", "x"}, fromValues));
}
