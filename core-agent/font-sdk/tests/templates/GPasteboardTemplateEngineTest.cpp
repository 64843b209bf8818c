#include "GPasteboardTemplateEngine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "CoreErrorCodes.h"
#include "GAutoTempFolder.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"

namespace
{
GFileSystemSpec Child(GFileSystemSpec folder, const std::string& name)
{
    folder.AppendPathComponent(name);
    return folder;
}

void WriteFile(const GFileSystemSpec& path, const std::string& text)
{
    std::ofstream(path.GetFullPath(), std::ios::binary) << text;
}

std::string ReadFile(const GFileSystemSpec& path)
{
    std::ifstream in(path.GetFullPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Manifest(const std::string& id, const std::string& category, const std::string& title,
                     const std::string& page = "index.html", const std::string& extra = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template id=\"" + id + "\" category=\"" + category +
           "\" title=\"" + title + "\" page=\"" + page + "\"" + extra +
           ">\n  <element id=\"headline\" name=\"Headline\"/>\n  <element id=\"body\" name=\"Body\"/>\n</template>\n";
}

const char* const kPickerTemplate =
    "<html><body>\n"
    "<!--@section-->\n"
    "<h2>{{category}}</h2><ul>\n"
    "<!--@cell-->\n"
    "<li data-template-id=\"{{id}}\">{{title}} [{{folder}}]</li>\n"
    "<!--@section-end-->\n"
    "</ul>\n"
    "<!--@page-end-->\n"
    "</body></html>\n";

class GPasteboardTemplateEngineTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(0u, mTemp.GetFolderPath(mBase)); }

    // One template folder with the given manifests (file name to text).
    void AddTemplate(const std::string& folder, const std::map<std::string, std::string>& manifests)
    {
        const GFileSystemSpec dir = Child(mBase, folder);
        ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(dir, true));
        for (const auto& [name, text] : manifests)
            WriteFile(Child(dir, name), text);
    }

    std::string Picker(const std::string& language, TUInt32 expected = 0)
    {
        const GFileSystemSpec pickerTemplate = Child(mBase, "picker-template.html");
        if (!GFileSystem::OSDoesFileExist(pickerTemplate))
            WriteFile(pickerTemplate, kPickerTemplate);
        EXPECT_EQ(expected, mEngine.WritePickerFileFromTemplate(language, mBase, pickerTemplate, PickerPath()));
        return ReadFile(PickerPath());
    }

    GFileSystemSpec PickerPath() const { return Child(mBase, "picker.html"); }

    GScopedAutoTempFolder mTemp;
    GFileSystemSpec mBase;
    GPasteboardTemplateEngine mEngine;
};

TEST_F(GPasteboardTemplateEngineTest, ReadsTheLanguagesManifestElseEnglishAndSkipsFoldersWithNeither)
{
    AddTemplate(
        "a-letter",
        {{"manifest-en.xml", Manifest("letter", "Stationery", "Letter")},
         {"manifest-de.xml", Manifest("letter", "Briefpapier", "Brief", "index.html", " default-selection=\"body\"")}});
    AddTemplate("b-poster", {{"manifest-en.xml", Manifest("poster", "Posters", "Poster", "pages/poster.html")}});
    AddTemplate("c-empty", {{"notes.txt", "no manifest here"}});
    AddTemplate("d-french", {{"manifest-fr.xml", Manifest("menu", "Menus", "Menu")}});

    std::string filePath, category, title, selection;
    std::map<std::string, std::string> elements;
    ASSERT_EQ(0u,
              mEngine.GetTemplateForIdentifier("letter", "de", mBase, filePath, category, title, elements, selection));
    EXPECT_EQ("a-letter/index.html", filePath);
    EXPECT_EQ("Briefpapier", category);
    EXPECT_EQ("Brief", title);
    EXPECT_EQ("body", selection);
    EXPECT_EQ((std::map<std::string, std::string>{{"body", "Body"}, {"headline", "Headline"}}), elements);

    // German missing: the English manifest, the page relative to the base folder.
    ASSERT_EQ(0u,
              mEngine.GetTemplateForIdentifier("poster", "de", mBase, filePath, category, title, elements, selection));
    EXPECT_EQ("b-poster/pages/poster.html", filePath);
    EXPECT_EQ("Poster", title);
    EXPECT_EQ("", selection);

    // Only a French manifest: no template in German, one in French.
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              mEngine.GetTemplateForIdentifier("menu", "de", mBase, filePath, category, title, elements, selection));
    EXPECT_EQ("b-poster/pages/poster.html", filePath) << "outputs untouched on failure";
    EXPECT_EQ(0u,
              mEngine.GetTemplateForIdentifier("menu", "fr", mBase, filePath, category, title, elements, selection));
    EXPECT_EQ(3u, mEngine.GetTemplates().size()) << "letter and poster fall back to English";

    EXPECT_EQ(CoreErrorCodes::kNotFound,
              mEngine.GetTemplateForIdentifier("nothing", "en", mBase, filePath, category, title, elements, selection));
}

TEST_F(GPasteboardTemplateEngineTest, SkipsManifestsBreakingARuleAndKeepsTheOthers)
{
    struct SCase
    {
        const char* name;
        std::string manifest;
    };
    const std::string oversized =
        Manifest("huge", "C", "Huge", "index.html", " default-selection=\"" + std::string(70 * 1024, 'x') + "\"");
    const SCase cases[] = {
        {"parent page", Manifest("parent", "C", "Parent", "../x.html")},
        {"page in a parent folder", Manifest("deep", "C", "Deep", "pages/../../x.html")},
        {"absolute page", Manifest("absolute", "C", "Absolute", "/etc/passwd")},
        {"missing title", "<template id=\"untitled\" category=\"C\" page=\"p.html\"/>"},
        {"empty category", "<template id=\"nocat\" category=\"\" title=\"T\" page=\"p.html\"/>"},
        {"missing page", "<template id=\"nopage\" category=\"C\" title=\"T\"/>"},
        {"wrong root", "<page id=\"wrongroot\" category=\"C\" title=\"T\" page=\"p.html\"/>"},
        {"element without name",
         "<template id=\"noname\" category=\"C\" title=\"T\" page=\"p.html\">"
         "<element id=\"a\"/></template>"},
        {"element id twice",
         "<template id=\"twice\" category=\"C\" title=\"T\" page=\"p.html\">"
         "<element id=\"a\" name=\"A\"/><element id=\"a\" name=\"B\"/></template>"},
        {"stranger child", "<template id=\"stranger\" category=\"C\" title=\"T\" page=\"p.html\"><script/></template>"},
        {"not XML", "<template id=\"broken\""},
        {"too large", oversized},
    };
    int index = 0;
    for (const SCase& c : cases)
        AddTemplate("bad-" + std::to_string(index++), {{"manifest-en.xml", c.manifest}});
    AddTemplate("good", {{"manifest-en.xml", Manifest("good", "C", "Good", "./pages/index.html")}});

    std::string filePath, category, title, selection;
    std::map<std::string, std::string> elements;
    EXPECT_EQ(0u,
              mEngine.GetTemplateForIdentifier("good", "en", mBase, filePath, category, title, elements, selection));
    EXPECT_EQ("good/./pages/index.html", filePath);
    ASSERT_EQ(1u, mEngine.GetTemplates().size());
}

TEST_F(GPasteboardTemplateEngineTest, TheFirstFolderInNameOrderKeepsADuplicateId)
{
    AddTemplate("b-second", {{"manifest-en.xml", Manifest("same", "C", "Second")}});
    AddTemplate("a-first", {{"manifest-en.xml", Manifest("same", "C", "First")}});
    std::string filePath, category, title, selection;
    std::map<std::string, std::string> elements;
    ASSERT_EQ(0u,
              mEngine.GetTemplateForIdentifier("same", "en", mBase, filePath, category, title, elements, selection));
    EXPECT_EQ("First", title);
    EXPECT_EQ("a-first/index.html", filePath);
    EXPECT_EQ(1u, mEngine.GetTemplates().size());
    EXPECT_EQ((std::vector<std::string>{"same"}), mEngine.GetCategories().at("C"));
}

TEST_F(GPasteboardTemplateEngineTest, PickerEscapesTextAndOrdersSectionsAndCells)
{
    AddTemplate("t1", {{"manifest-en.xml", Manifest("zeta", "Books", "Alpha")}});
    AddTemplate("t2", {{"manifest-en.xml", Manifest("beta", "Books", "Alpha")}});
    AddTemplate("t3", {{"manifest-en.xml", Manifest("alpha", "Books", "Omega")}});
    AddTemplate("t4", {{"manifest-en.xml", Manifest("bold", "Art &amp; Ads", "&lt;b&gt;&amp;")}});
    AddTemplate("t5\"x", {{"manifest-en.xml", Manifest("quote", "Zines", "It&apos;s")}});

    const std::string page = Picker("en");
    const std::string expected =
        "<html><body>\n"
        "<h2>Art &amp; Ads</h2><ul>\n"
        "<li data-template-id=\"bold\">&lt;b&gt;&amp; [t4]</li>\n"
        "</ul>\n"
        "<h2>Books</h2><ul>\n"
        "<li data-template-id=\"beta\">Alpha [t2]</li>\n"
        "<li data-template-id=\"zeta\">Alpha [t1]</li>\n"
        "<li data-template-id=\"alpha\">Omega [t3]</li>\n"
        "</ul>\n"
        "<h2>Zines</h2><ul>\n"
        "<li data-template-id=\"quote\">It&apos;s [t5&quot;x]</li>\n"
        "</ul>\n"
        "</body></html>\n";
    EXPECT_EQ(expected, page);
    EXPECT_EQ((std::vector<std::string>{"beta", "zeta", "alpha"}), mEngine.GetCategories().at("Books"));
}

TEST_F(GPasteboardTemplateEngineTest, PickerTemplateLackingAMarkerIsRefusedAndTheOldPageKept)
{
    AddTemplate("t1", {{"manifest-en.xml", Manifest("one", "C", "One")}});
    const std::string good = Picker("en");
    ASSERT_NE(std::string::npos, good.find("data-template-id=\"one\""));

    const std::string full = kPickerTemplate;
    struct SCase
    {
        const char* name;
        std::string text;
    };
    auto without = [&](const std::string& marker)
    {
        std::string text = full;
        text.erase(text.find(marker + "\n"), marker.size() + 1);
        return text;
    };
    auto swapped = [&]()
    {
        std::string text = full;
        const size_t a = text.find("<!--@cell-->");
        text.replace(a, 12, "<!--@tmp-->");
        const size_t b = text.find("<!--@section-->");
        text.replace(b, 15, "<!--@cell-->");
        text.replace(text.find("<!--@tmp-->"), 11, "<!--@section-->");
        return text;
    };
    const SCase cases[] = {
        {"no section", without("<!--@section-->")},
        {"no cell", without("<!--@cell-->")},
        {"no section end", without("<!--@section-end-->")},
        {"no page end", without("<!--@page-end-->")},
        {"out of order", swapped()},
        {"marker not on a line of its own", "<!--@section--> <!--@cell-->\n<!--@section-end-->\n<!--@page-end-->\n"},
        {"empty", ""},
    };
    for (const SCase& c : cases)
    {
        WriteFile(Child(mBase, "picker-template.html"), c.text);
        EXPECT_EQ(good, Picker("en", CoreErrorCodes::kInvalidParam)) << c.name;
    }
    // CRLF marker lines are markers too.
    std::string crlf = full;
    for (size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2))
        crlf.replace(at, 1, "\r\n");
    WriteFile(Child(mBase, "picker-template.html"), crlf);
    EXPECT_NE(std::string::npos, Picker("en").find("data-template-id=\"one\""));
}

TEST_F(GPasteboardTemplateEngineTest, EachCallReadsTheFolderAsItIsNow)
{
    AddTemplate("t1", {{"manifest-en.xml", Manifest("one", "C", "One")}});
    EXPECT_NE(std::string::npos, Picker("en").find("\"one\""));
    AddTemplate("t2", {{"manifest-en.xml", Manifest("two", "C", "Two")}});
    ASSERT_EQ(0u, GFileSystem::OSDeleteDirectory(Child(mBase, "t1"), true));
    const std::string page = Picker("en");
    EXPECT_EQ(std::string::npos, page.find("\"one\""));
    EXPECT_NE(std::string::npos, page.find("\"two\""));
    EXPECT_EQ(1u, mEngine.GetTemplates().size());
}

TEST_F(GPasteboardTemplateEngineTest, APageOfOtherBytesIsReplacedAndTheSamePageLeftInPlace)
{
    AddTemplate("t1", {{"manifest-en.xml", Manifest("one", "C", "One")}});
    const std::string good = Picker("en");
    ASSERT_NE(std::string::npos, good.find("data-template-id=\"one\""));
    std::string changed = good;
    changed[changed.size() / 2] ^= 1;
    const std::string stale[] = {good + "tail", good.substr(0, good.size() - 1), "", changed};
    for (const std::string& text : stale)
    {
        WriteFile(PickerPath(), text);
        EXPECT_EQ(good, Picker("en")) << text.size() << " bytes before";
    }
    // The same bytes: the file is not put in place again.
    struct stat before = {};
    ASSERT_EQ(0, ::stat(PickerPath().GetFullPath().c_str(), &before));
    EXPECT_EQ(good, Picker("en"));
    struct stat after = {};
    ASSERT_EQ(0, ::stat(PickerPath().GetFullPath().c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
}
}  // namespace
