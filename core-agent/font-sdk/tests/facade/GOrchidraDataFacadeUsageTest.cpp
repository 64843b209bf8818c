/*
 * Drives GOrchidraDataFacade through its public calls and checks the results where they land: in
 * the shared preferences, in the writable template folder and in the generated picker page. Two
 * subclasses override the folder getters, so that bundled templates come from a temporary folder
 * the test fills, while the copy goes either to a temporary folder as well or to the real one. The
 * copy and the picker page are each made once per facade object, so the tests build a second
 * facade to see them made again. A GOrchidraFacade is created before the data facades built on it
 * and deleted at the end of the test.
 */
#include "GOrchidraDataFacade.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GAutoTempFolder.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GOrchidraFacade.h"
#include "GOrchidraPreferences.h"

namespace
{
// A facade whose bundle and writable template folders are test folders.
class GTemplateFacade : public GOrchidraDataFacade
{
public:
    GTemplateFacade(const boost::shared_ptr<GOrchidraFacade>& facade, const GFileSystemSpec& resources,
                    const GFileSystemSpec& writable)
        : GOrchidraDataFacade(facade), mResources(resources), mWritable(writable)
    {
    }
    TUInt32 GetAppResourcesDirectory(GFileSystemSpec& folder) override
    {
        folder = mResources;
        return 0;
    }
    TUInt32 GetPasteboardTemplateDirectory(GFileSystemSpec& folder) override
    {
        folder = mWritable;
        return 0;
    }

private:
    GFileSystemSpec mResources;
    GFileSystemSpec mWritable;
};

// The stream is a temporary that dies at the end of the statement, so the text is flushed and the
// file closed before the caller reads or copies it. An existing file is truncated, which the tests
// use to edit a template in place.
void WriteFile(GFileSystemSpec path, const std::string& text)
{
    std::ofstream(path.GetFullPath()) << text;
}

// Takes the whole stream buffer, so spaces and line ends come back unchanged. A missing file gives
// an empty string, which the tests notice because they expect text.
std::string ReadFile(GFileSystemSpec path)
{
    std::ifstream in(path.GetFullPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The folder comes by value, so the append changes only the local copy and calls can be nested:
// Child(Child(templates, "specimen"), "manifest-en.xml") leaves templates as it was.
GFileSystemSpec Child(GFileSystemSpec folder, const std::string& name)
{
    folder.AppendPathComponent(name);
    return folder;
}
}  // namespace

TEST(GOrchidraDataFacadeUsageTest, CountersAndSettingsGoToThePreferences)
{
    // The product mode is static state, so it is set here before the facade is created and the
    // test does not depend on what an earlier one left.
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    boost::shared_ptr<GOrchidraFacade> owner;
    ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(owner));
    GOrchidraDataFacade data(owner);
    GOrchidraPreferences& prefs = GOrchidraPreferences::GetSharedInstance();
    // The shared preferences may already hold a count, so the check is relative: from 4, two
    // increments must give 6.
    TUInt32 before = 0;
    ASSERT_EQ(0u, prefs.GetNumHelpUses(before));
    ASSERT_EQ(0u, data.IncrementNumHelpUses());
    ASSERT_EQ(0u, data.IncrementNumHelpUses());
    TUInt32 count = 0;
    ASSERT_EQ(0u, prefs.GetNumHelpUses(count));
    EXPECT_EQ(before + 2, count);

    // Each pair is the number given to SetPreviewMode and the word the preferences must hold
    // afterwards.
    const std::pair<TUInt32, const char*> modes[] = {{0, "abc123"}, {3, "typeline"}, {5, "templatecomp"}, {6, ""}};
    for (const auto& mode : modes)
    {
        ASSERT_EQ(0u, data.SetPreviewMode(mode.first));
        // Starts as none of the expected words, so a getter that returned 0 without writing
        // anything would fail the comparison.
        std::string word = "unset";
        ASSERT_EQ(0u, prefs.GetPreviewMode(word));
        EXPECT_EQ(mode.second, word) << mode.first;
    }

    ASSERT_EQ(0u, data.SetInstalledPlugins({"one"}));
    std::vector<std::string> plugins;
    ASSERT_EQ(0u, prefs.GetInstalledPlugins(plugins));
    EXPECT_EQ((std::vector<std::string>{"one"}), plugins);
    ASSERT_EQ(0u, data.SetIsFamilyViewOn(true));
    bool familyView = false;
    ASSERT_EQ(0u, prefs.GetIsFamilyViewOn(familyView));
    EXPECT_TRUE(familyView);

    // Pasteboard flags start clear and keep what they are given.
    EXPECT_FALSE(data.GetPasteboardFilesCopied());
    EXPECT_FALSE(data.GetPasteboardPickerGenerated());
    data.SetPasteboardPickerGenerated(true);
    EXPECT_TRUE(data.GetPasteboardPickerGenerated());
    EXPECT_EQ(0u, GOrchidraFacade::DeleteInstance(owner));
}

TEST(GOrchidraDataFacadeUsageTest, TemplatesAreCopiedOncePerFacadeReplacingEditedCopies)
{
    GScopedAutoTempFolder temp;
    GFileSystemSpec root;
    ASSERT_EQ(0u, temp.GetFolderPath(root));
    const GFileSystemSpec resources = Child(root, "Resources");
    // The facade is told only the resources folder and finds this subfolder itself. Its contents
    // go straight into the writable folder: preview-templates/specimen/manifest-en.xml becomes
    // Support Files/specimen/manifest-en.xml.
    const GFileSystemSpec templates = Child(resources, "preview-templates");
    const GFileSystemSpec writable = Child(root, "Support Files");
    // Neither Resources nor preview-templates exists yet, so this one call has to create the
    // parents too.
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(Child(templates, "specimen"), true));
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(writable, true));
    WriteFile(Child(templates, "picker-template.html"), "picker");
    WriteFile(Child(Child(templates, "specimen"), "manifest-en.xml"), "manifest");

    boost::shared_ptr<GOrchidraFacade> owner;
    ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(owner));
    {
        GTemplateFacade data(owner, resources, writable);
        ASSERT_EQ(0u, data.CopyPasteboardFiles());
        EXPECT_TRUE(data.GetPasteboardFilesCopied());
        EXPECT_EQ("picker", ReadFile(Child(writable, "picker-template.html")));
        EXPECT_EQ("manifest", ReadFile(Child(Child(writable, "specimen"), "manifest-en.xml")));

        // Copied once per facade: a changed bundle is not copied again.
        WriteFile(Child(templates, "picker-template.html"), "picker 2");
        // Still returns 0 although nothing is copied: from here on the bundle says "picker 2" and
        // the copy "picker".
        ASSERT_EQ(0u, data.CopyPasteboardFiles());
        EXPECT_EQ("picker", ReadFile(Child(writable, "picker-template.html")));
    }
    // A new facade replaces the user's edited copy with the bundle's file.
    WriteFile(Child(writable, "picker-template.html"), "edited");
    GTemplateFacade next(owner, resources, writable);
    ASSERT_EQ(0u, next.CopyPasteboardFiles());
    // Three texts are in play: "picker" from the first copy, "edited" from the user and "picker 2"
    // in the bundle. Only a fresh copy over the existing file gives the last one.
    EXPECT_EQ("picker 2", ReadFile(Child(writable, "picker-template.html")));

    // A bundle without templates: a failure, and the next call tries again.
    GTemplateFacade broken(owner, Child(root, "missing"), writable);
    EXPECT_NE(0u, broken.CopyPasteboardFiles());
    EXPECT_FALSE(broken.GetPasteboardFilesCopied());
    EXPECT_EQ(0u, GOrchidraFacade::DeleteInstance(owner));
}

namespace
{
// A facade whose program resources are a test folder; the writable template
// folder is the real one (in the test's sandboxed home).
class GResourcesFacade : public GOrchidraDataFacade
{
public:
    GResourcesFacade(const boost::shared_ptr<GOrchidraFacade>& facade, const GFileSystemSpec& resources)
        : GOrchidraDataFacade(facade), mResources(resources)
    {
    }
    TUInt32 GetAppResourcesDirectory(GFileSystemSpec& folder) override
    {
        folder = mResources;
        return 0;
    }

private:
    GFileSystemSpec mResources;
};

// The title also goes into the element's name, so "Carte" gives the element "Carte name" and
// either value shows which language file was read. The only element has the id that
// default-selection names. The arguments are inserted without XML escaping, so pass plain text.
std::string TemplateManifest(const std::string& id, const std::string& title)
{
    return "<template id=\"" + id + "\" category=\"Cards\" title=\"" + title +
           "\" page=\"card.html\" default-selection=\"name\"><element id=\"name\" name=\"" + title +
           " name\"/></template>";
}
}  // namespace

TEST(GOrchidraDataFacadeUsageTest, ResourcesLieBesideTheExecutable)
{
    boost::shared_ptr<GOrchidraFacade> owner;
    ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(owner));
    GOrchidraDataFacade data(owner);
    GFileSystemSpec folder;
    ASSERT_EQ(0u, data.GetAppResourcesDirectory(folder));
    char executable[4096] = {};
    // readlink does not end the path with a zero byte. The zeroed buffer and the one byte held
    // back do: at most 4095 of the 4096 are filled.
    ASSERT_GT(readlink("/proc/self/exe", executable, sizeof(executable) - 1), 0);
    // The suffix is added to the program's full path, so /tmp/tests would give
    // /tmp/tests-resources.
    EXPECT_EQ(std::string(executable) + "-resources", folder.GetFullPath());
    EXPECT_EQ(0u, GOrchidraFacade::DeleteInstance(owner));
}

TEST(GOrchidraDataFacadeUsageTest, PickerIsWrittenOncePerFacadeAndTemplatesAreLookedUpInTheCopy)
{
    GScopedAutoTempFolder temp;
    GFileSystemSpec root;
    ASSERT_EQ(0u, temp.GetFolderPath(root));
    const GFileSystemSpec templates = Child(root, "preview-templates");
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(Child(templates, "card"), true));
    // The cell between the markers is repeated for each template, with the id and title from its
    // manifest, and the marker lines are left out of the page. One template therefore gives one
    // list item between the ul lines.
    WriteFile(Child(templates, "picker-template.html"),
              "<ul>\n<!--@section-->\n<!--@cell-->\n<li data-template-id=\"{{id}}\">{{title}}</li>\n"
              "<!--@section-end-->\n<!--@page-end-->\n</ul>\n");
    // The three manifests share id and category and differ in the title, which makes the title the
    // sign of the language used.
    WriteFile(Child(Child(templates, "card"), "manifest-en.xml"), TemplateManifest("card", "Card"));
    WriteFile(Child(Child(templates, "card"), "manifest-de.xml"), TemplateManifest("card", "Karte"));
    WriteFile(Child(Child(templates, "card"), "manifest-fr.xml"), TemplateManifest("card", "Carte"));
    WriteFile(Child(Child(templates, "card"), "card.html"), "<p id=\"name\">Name</p>");

    boost::shared_ptr<GOrchidraFacade> owner;
    ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(owner));
    GFileSystemSpec writable;
    {
        // A facade without overrides is enough to ask for the real writable folder, because
        // GResourcesFacade replaces only the resources folder.
        GOrchidraDataFacade plain(owner);
        ASSERT_EQ(0u, plain.GetPasteboardTemplateDirectory(writable));
    }
    // The first run: the writable folder does not exist yet.
    if (GFileSystem::OSDoesDirectoryExist(writable))
    {
        // A picker.html left by an earlier run could satisfy the checks below without this facade
        // having written anything.
        ASSERT_EQ(0u, GFileSystem::OSDeleteDirectory(writable, true));
    }

    GResourcesFacade facade(owner, root);
    std::string picker;
    // No CopyPasteboardFiles call comes first, so this call has to cope with a missing writable
    // folder and still leave picker.html in it.
    ASSERT_EQ(0u, facade.GetPasteboardPickerFilePath("de", picker));
    EXPECT_EQ(Child(writable, "picker.html").GetFullPath(), picker);
    EXPECT_TRUE(facade.GetPasteboardPickerGenerated());
    EXPECT_EQ("<ul>\n<li data-template-id=\"card\">Karte</li>\n</ul>\n", ReadFile(Child(writable, "picker.html")));

    // French after German: the German page, not written again.
    std::string again;
    ASSERT_EQ(0u, facade.GetPasteboardPickerFilePath("fr", again));
    EXPECT_EQ(picker, again);
    EXPECT_NE(std::string::npos, ReadFile(Child(writable, "picker.html")).find("Karte"));

    // The look-up follows the language it is asked in, over the copy.
    std::string filePath, category, title, selection;
    std::map<std::string, std::string> elements;
    ASSERT_EQ(0u,
              facade.GetPastebordTemplateForIdentifier("card", "fr", filePath, category, title, elements, selection));
    // The path is relative to the writable folder and ends in the page that the manifest names.
    EXPECT_EQ("card/card.html", filePath);
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(Child(writable, filePath)));
    EXPECT_EQ("Carte", title);
    EXPECT_EQ("Cards", category);
    EXPECT_EQ("name", selection);
    // The outer parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas of the map type and its braces.
    EXPECT_EQ((std::map<std::string, std::string>{{"name", "Carte name"}}), elements);
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              facade.GetPastebordTemplateForIdentifier("none", "fr", filePath, category, title, elements, selection));

    // A new facade writes the page again, in its own first language.
    GResourcesFacade next(owner, root);
    // The German page is still on disk, so finding "Carte" shows that the once-only rule belongs
    // to the facade object and not to the file's existence.
    ASSERT_EQ(0u, next.GetPasteboardPickerFilePath("fr", picker));
    EXPECT_NE(std::string::npos, ReadFile(Child(writable, "picker.html")).find("Carte"));
    EXPECT_EQ(0u, GOrchidraFacade::DeleteInstance(owner));
}

TEST(GOrchidraDataFacadeUsageTest, ABrokenPickerTemplateLeavesTheFlagClear)
{
    GScopedAutoTempFolder temp;
    GFileSystemSpec root;
    ASSERT_EQ(0u, temp.GetFolderPath(root));
    const GFileSystemSpec templates = Child(root, "preview-templates");
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(templates, true));
    // The file exists and can be read, so what fails is its content: it has none of the section
    // and cell markers that the other test's template has.
    WriteFile(Child(templates, "picker-template.html"), "no markers\n");

    boost::shared_ptr<GOrchidraFacade> owner;
    ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(owner));
    GResourcesFacade facade(owner, root);
    // Preset so that the test can tell whether a failing call touches the caller's path.
    std::string picker = "unchanged";
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, facade.GetPasteboardPickerFilePath("en", picker));
    EXPECT_EQ("unchanged", picker);
    EXPECT_FALSE(facade.GetPasteboardPickerGenerated());
    EXPECT_EQ(0u, GOrchidraFacade::DeleteInstance(owner));
}
