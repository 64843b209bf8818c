// The templates the program ships (copied beside the test program by the
// build, as beside the program): every manifest valid in each language,
// every page present holding its elements, the picker page made from them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "GAutoTempFolder.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GPasteboardTemplateEngine.h"

namespace
{
// Binary mode keeps the bytes as they are on disk, so the size compared with kMaxManifestBytes is
// the real one. A file that cannot be opened gives an empty string rather than an error.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts from the running executable, not the working directory: a program at /b/tests gives
// /b/tests-resources/preview-templates. readlink writes no terminator, so its length sets the end
// of the string; on failure the prefix is empty.
GFileSystemSpec ShippedTemplates()
{
    char executable[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    return GFileSystemSpec(std::string(executable, length > 0 ? length : 0) + "-resources/preview-templates");
}
}  // namespace

TEST(ShippedTemplatesTest, EveryManifestIsValidAndEveryPageHoldsItsElements)
{
    const GFileSystemSpec base = ShippedTemplates();
    ASSERT_TRUE(GFileSystem::OSDoesDirectoryExist(base)) << base.GetFullPath();
    std::vector<GFileSystemSpec> items;
    ASSERT_EQ(0u, GFileSystem::GetFolderContents(base, false, items));
    int bilingual = 0;
    for (const char* language : {"en", "de"})
    {
        // Made anew for each language, because a template has the same identifier in English and
        // German but may use it just once within a language.
        std::set<std::string> ids;
        for (const GFileSystemSpec& folder : items)
        {
            GFileSystemSpec manifest(folder);
            manifest.AppendPathComponent(std::string("manifest-") + language + ".xml");
            // An entry without a manifest in this language is passed over, so a missing
            // translation does not fail here; the count after the loops sets the minimum.
            if (!GFileSystem::OSDoesFileExist(manifest))
                continue;
            GPasteboardTemplateEngine::STemplate parsed;
            std::string reason;
            const std::string text = ReadText(manifest.GetFullPath());
            ASSERT_LE(text.size(), static_cast<size_t>(GPasteboardTemplateEngine::kMaxManifestBytes))
                << manifest.GetFullPath();
            ASSERT_TRUE(GPasteboardTemplateEngine::ParseManifest(text, parsed, reason))
                << manifest.GetFullPath() << ": " << reason;
            EXPECT_TRUE(ids.insert(parsed.identifier).second) << parsed.identifier;
            const std::string page = folder.GetFullPath() + "/" + parsed.page;
            // Stops at an unreadable page, which would otherwise be reported as one lacking every
            // element.
            ASSERT_EQ(0, ::access(page.c_str(), R_OK)) << page;
            const std::string html = ReadText(page);
            // The search is for the literal attribute with double quotes: the element company has
            // to appear as data-element="company".
            for (const auto& element : parsed.elements)
                EXPECT_NE(std::string::npos, html.find("data-element=\"" + element.first + "\""))
                    << page << " lacks " << element.first;
            EXPECT_TRUE(parsed.elements.count(parsed.defaultSelection)) << manifest.GetFullPath();
            if (std::string(language) == "de")
            {
                // A translation may change the wording, but identifier, page and the set of
                // element IDs have to equal those of the English manifest in the same folder.
                GFileSystemSpec english(folder);
                english.AppendPathComponent("manifest-en.xml");
                GPasteboardTemplateEngine::STemplate en;
                ASSERT_TRUE(GPasteboardTemplateEngine::ParseManifest(ReadText(english.GetFullPath()), en, reason));
                EXPECT_EQ(en.identifier, parsed.identifier);
                EXPECT_EQ(en.page, parsed.page);
                std::set<std::string> enIDs, deIDs;
                for (const auto& e : en.elements)
                    enIDs.insert(e.first);
                for (const auto& e : parsed.elements)
                    deIDs.insert(e.first);
                EXPECT_EQ(enIDs, deIDs) << parsed.identifier;
                ++bilingual;
            }
        }
    }
    // Without this minimum the loops would also pass on a folder with no manifests at all.
    EXPECT_GE(bilingual, 2);

    // The picker template makes a page listing every template.
    GScopedAutoTempFolder temp;
    GFileSystemSpec out;
    ASSERT_EQ(0u, temp.GetFolderPath(out));
    out.AppendPathComponent("picker.html");
    GFileSystemSpec pickerTemplate(base);
    pickerTemplate.AppendPathComponent("picker-template.html");
    GPasteboardTemplateEngine engine;
    ASSERT_EQ(0u, engine.WritePickerFileFromTemplate("de", base, pickerTemplate, out));
    const std::string page = ReadText(out.GetFullPath());
    for (const auto& [id, templ] : engine.GetTemplates())
        EXPECT_NE(std::string::npos, page.find("data-template-id=\"" + id + "\"")) << id;
    // The IDs are the same in both languages, so they cannot show which one was used; the German
    // word does.
    EXPECT_NE(std::string::npos, page.find("Briefbogen"));
}
