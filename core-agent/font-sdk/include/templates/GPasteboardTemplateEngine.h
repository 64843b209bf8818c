#pragma once

// GPasteboardTemplateEngine: the sample templates and their picker page.
//
// A template is a subfolder of the base folder holding a manifest for the
// language, "manifest-<lang>.xml", else "manifest-en.xml" (neither: the
// folder is no template). A manifest is UTF-8 XML of at most
// kMaxManifestBytes:
//
//   <template id="…" category="…" title="…" page="…" default-selection="…">
//     <element id="…" name="…"/>
//   </template>
//
// Every attribute but default-selection is required and not empty; page is a
// relative path inside the template's folder (not absolute, no ".."
// component); element ids are unique within a manifest. A manifest breaking
// a rule, or naming an id that an earlier folder (byte order of folder names)
// took, is skipped with a log line under "Templates": one broken template
// never hides the others.
//
// Each call reads the manifests of its language again, so the answers follow
// the folder as it is now; the engine keeps what it read (identifier to
// template, category to identifiers) only until the next call.
//
// The picker page is made from a template file of five parts split by the
// lines <!--@section-->, <!--@cell-->, <!--@section-end-->, <!--@page-end-->:
// page header, section header, cell, section footer, page footer. One section
// per category (byte order), one cell per template (title, then id, byte
// order). {{category}}, {{id}}, {{title}} and {{folder}} become HTML-escaped
// text; no script is ever made from a name, the page's own handler reads the
// cell's data-template-id. The page is written beside and put in place by
// one rename, so a reader sees the old page or the new one, never a part; a
// page in place holding the same bytes already is left as it is.
//
// Threads: one engine is used by one thread at a time.

#include <map>
#include <string>
#include <vector>

#include "GFileSystemSpec.h"
#include "GTypes.h"

class GPasteboardTemplateEngine
{
public:
    // Manifests are a few elements; anything larger is not one of ours, and
    // the bound keeps a stray file from being read whole at every call.
    static const TUInt64 kMaxManifestBytes = 64u * 1024u;

    struct STemplate
    {
        std::string identifier;
        std::string category;
        std::string title;
        std::string folder;  // the template's folder name in the base folder
        std::string page;    // relative to the template's folder
        std::string defaultSelection;
        std::map<std::string, std::string> elements;  // element id to name
    };

    GPasteboardTemplateEngine() = default;

    // Writes the picker page of the language's templates in baseFolder to
    // resultFile, from templateFile. A template file lacking a marker line (or
    // holding them out of order) gives CoreErrorCodes::kInvalidParam; then, as
    // on every failure, resultFile is left as it was.
    TUInt32 WritePickerFileFromTemplate(const std::string& languageCode, const GFileSystemSpec& baseFolder,
                                        const GFileSystemSpec& templateFile, const GFileSystemSpec& resultFile);

    // The template of the identifier in the language: filePath is
    // "<folder>/<page>", relative to baseFolder. CoreErrorCodes::kNotFound when
    // no manifest of the language holds the identifier; the outputs are left
    // as they were on failure.
    TUInt32 GetTemplateForIdentifier(const std::string& identifier, const std::string& languageCode,
                                     const GFileSystemSpec& baseFolder, std::string& filePath, std::string& category,
                                     std::string& title, std::map<std::string, std::string>& elements,
                                     std::string& defaultSelection);

    // What the last call read: identifier to template, category to its
    // identifiers in cell order.
    const std::map<std::string, STemplate>& GetTemplates() const { return mTemplates; }
    const std::map<std::string, std::vector<std::string>>& GetCategories() const { return mCategories; }

    // Reads one manifest's text; false (with the reason) when it breaks a rule.
    static bool ParseManifest(const std::string& text, STemplate& outTemplate, std::string& outReason);

private:
    GPasteboardTemplateEngine(const GPasteboardTemplateEngine&) = delete;
    GPasteboardTemplateEngine& operator=(const GPasteboardTemplateEngine&) = delete;

    // Refills both maps from the language's manifests in baseFolder.
    TUInt32 ParseManifests(const std::string& languageCode, const GFileSystemSpec& baseFolder);

    std::map<std::string, STemplate> mTemplates;
    std::map<std::string, std::vector<std::string>> mCategories;
};
