#include "GPasteboardTemplateEngine.h"

#include <algorithm>
#include <array>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDurableFile.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GLibXML.h"
#include "GLogger.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "Templates";
const char* const kFallbackLanguage = "en";

// The marker lines between the picker template's five parts, in order.
const std::array<const char*, 4> kPickerMarkers = {"<!--@section-->", "<!--@cell-->", "<!--@section-end-->",
                                                   "<!--@page-end-->"};

enum EPickerPart
{
    kPageHeader,
    kSectionHeader,
    kCell,
    kSectionFooter,
    kPageFooter,
    kPickerPartCount
};

std::string ManifestName(const std::string& languageCode)
{
    return "manifest-" + languageCode + ".xml";
}

bool IsSafeRelativePath(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return false;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

// Splits the picker template at its marker lines; false when a marker is
// missing, repeated or out of order.
bool SplitPickerTemplate(const std::string& text, std::array<std::string, kPickerPartCount>& parts)
{
    size_t part = 0;
    size_t lineStart = 0;
    std::string current;
    while (lineStart < text.size())
    {
        size_t lineEnd = text.find('\n', lineStart);
        const size_t next = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        std::string line = text.substr(lineStart, lineEnd - lineStart);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto marker = std::find(kPickerMarkers.begin(), kPickerMarkers.end(), line);
        if (marker != kPickerMarkers.end())
        {
            if (static_cast<size_t>(marker - kPickerMarkers.begin()) != part)
                return false;
            parts[part++] = std::move(current);
            current.clear();
        }
        else
        {
            current.append(text, lineStart, next - lineStart);
        }
        lineStart = next;
    }
    if (part != kPickerMarkers.size())
        return false;
    parts[part] = std::move(current);
    return true;
}

// The template folders of the base folder (the walk reports the base
// folder first, then its items with their kinds, so no stat per item).
struct SFolderCollector : public GEnumFolderContentsCallback
{
    bool baseSeen = false;
    std::vector<GFileSystemSpec> folders;
    bool OnFileFound(const GFileSystemSpec&) override { return true; }
    bool OnFolderFound(const GFileSystemSpec& folder, bool& skip) override
    {
        if (!baseSeen)
        {
            baseSeen = true;
            return true;
        }
        skip = true;
        folders.push_back(folder);
        return true;
    }
};

enum EManifestRead
{
    kManifest_Read,
    kManifest_None,
    kManifest_Unreadable
};

// The manifest of the language, else the English one: one open for each
// file tried, read no further than one byte past the bound.
EManifestRead ReadManifest(const GFileSystemSpec& folder, const std::string& language, GFileSystemSpec& manifest,
                           std::string& text)
{
    for (const std::string& tried : {language, std::string(kFallbackLanguage)})
    {
        manifest = folder;
        manifest.AppendPathComponent(ManifestName(tried));
        GFile file;
        const TUInt32 opened = file.Open(manifest, GFile::eRead | GFile::eBinary);
        if (opened == GFileSystem::kFileNotFound)
            continue;
        // One byte past the bound tells a manifest too large, without a
        // seek for its size.
        std::vector<TByte> bytes;
        if (opened != 0 || file.Read(GPasteboardTemplateEngine::kMaxManifestBytes + 1, bytes) != 0 ||
            bytes.size() > GPasteboardTemplateEngine::kMaxManifestBytes)
            return kManifest_Unreadable;
        text.assign(bytes.begin(), bytes.end());
        return kManifest_Read;
    }
    return kManifest_None;
}

// Whether file already holds exactly these bytes: read at most one byte past
// their size, so a longer file is told without reading it whole.
bool HoldsBytes(const GFileSystemSpec& fileSpec, const std::string& bytes)
{
    GFile file;
    if (file.Open(fileSpec, GFile::eRead | GFile::eBinary) != 0)
        return false;
    std::vector<TByte> held;
    return file.Read(bytes.size() + 1, held) == 0 && held.size() == bytes.size() &&
           std::equal(held.begin(), held.end(), bytes.begin(), [](TByte a, char b) { return a == TByte(b); });
}

struct SPlaceholders
{
    const std::string* category = nullptr;
    const GPasteboardTemplateEngine::STemplate* templ = nullptr;
};

void AppendFilled(const std::string& part, const SPlaceholders& values, std::string& out)
{
    size_t pos = 0;
    while (pos < part.size())
    {
        const size_t open = part.find("{{", pos);
        if (open == std::string::npos)
            break;
        const size_t close = part.find("}}", open + 2);
        if (close == std::string::npos)
            break;
        const std::string name = part.substr(open + 2, close - open - 2);
        const std::string* value = nullptr;
        if (name == "category" && values.category)
            value = values.category;
        else if (values.templ && name == "id")
            value = &values.templ->identifier;
        else if (values.templ && name == "title")
            value = &values.templ->title;
        else if (values.templ && name == "folder")
            value = &values.templ->folder;
        out.append(part, pos, open - pos);
        if (value)
            out += GStringUtils::EscapeRequiredXMLEntities(*value);
        else
            out.append(part, open, close + 2 - open);
        pos = close + 2;
    }
    out.append(part, pos, std::string::npos);
}
}  // namespace

bool GPasteboardTemplateEngine::ParseManifest(const std::string& text, STemplate& outTemplate, std::string& outReason)
{
    GLibXMLDoc doc;
    GLibXMLNode root;
    if (GLibXML::ParseString(text, doc) != 0 || doc.GetRootElement(root) != 0)
    {
        outReason = "not well-formed XML";
        return false;
    }
    if (!root.VerifyName("template"))
    {
        outReason = "root element is not <template>";
        return false;
    }
    STemplate parsed;
    const std::array<std::pair<const char*, std::string*>, 4> required = {
        {{"id", &parsed.identifier}, {"category", &parsed.category}, {"title", &parsed.title}, {"page", &parsed.page}}};
    for (const auto& [name, value] : required)
    {
        if (root.GetAttributeValue(name, *value) != 0 || value->empty())
        {
            outReason = std::string("attribute '") + name + "' missing or empty";
            return false;
        }
    }
    if (root.GetAttributeValue("default-selection", parsed.defaultSelection) != 0)
    {
        outReason = "attribute 'default-selection' unreadable";
        return false;
    }
    if (!IsSafeRelativePath(parsed.page))
    {
        outReason = "page '" + parsed.page + "' leaves the template's folder";
        return false;
    }
    GLibXMLNode child;
    for (TUInt32 err = root.GetFirstChild(child); err == 0; err = child.ToNextSibling())
    {
        if (child.GetNodeType() != GLibXMLNode::kNodeType_ELEMENT)
            continue;
        if (!child.VerifyName("element"))
        {
            outReason = "unexpected child element";
            return false;
        }
        std::string id;
        std::string name;
        if (child.GetAttributeValue("id", id) != 0 || id.empty() || child.GetAttributeValue("name", name) != 0 ||
            name.empty())
        {
            outReason = "element without id or name";
            return false;
        }
        if (!parsed.elements.emplace(id, name).second)
        {
            outReason = "element id '" + id + "' repeated";
            return false;
        }
    }
    outTemplate = std::move(parsed);
    return true;
}

TUInt32 GPasteboardTemplateEngine::ParseManifests(const std::string& languageCode, const GFileSystemSpec& baseFolder)
{
    mTemplates.clear();
    mCategories.clear();
    SFolderCollector collector;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSEnumFolderContents(baseFolder, collector, false));
    // Names taken once: the sort compares them many times.
    std::vector<std::pair<std::string, GFileSystemSpec>> folders;
    folders.reserve(collector.folders.size());
    for (const GFileSystemSpec& folder : collector.folders)
        folders.emplace_back(folder.GetLastPathComponent(), folder);
    std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A code naming a path would read outside the template's folder.
    const bool usableLanguage = !languageCode.empty() && languageCode.find('/') == std::string::npos;
    GLogger& logger = GLogger::GetSharedInstance();
    for (const auto& [folderName, folder] : folders)
    {
        GFileSystemSpec manifest;
        std::string text;
        const EManifestRead read =
            ReadManifest(folder, usableLanguage ? languageCode : kFallbackLanguage, manifest, text);
        if (read == kManifest_None)
            continue;
        if (read == kManifest_Unreadable)
        {
            logger.LogWarning(kLogId, "Skipping template manifest '%s': unreadable or larger than %llu bytes",
                              manifest.GetFullPath().c_str(), static_cast<unsigned long long>(kMaxManifestBytes));
            continue;
        }
        STemplate templ;
        std::string reason;
        if (!ParseManifest(text, templ, reason))
        {
            logger.LogWarning(kLogId, "Skipping template manifest '%s': %s", manifest.GetFullPath().c_str(),
                              reason.c_str());
            continue;
        }
        templ.folder = folderName;
        if (mTemplates.count(templ.identifier) != 0)
        {
            logger.LogWarning(kLogId, "Skipping template manifest '%s': id '%s' already taken by folder '%s'",
                              manifest.GetFullPath().c_str(), templ.identifier.c_str(),
                              mTemplates[templ.identifier].folder.c_str());
            continue;
        }
        mCategories[templ.category].push_back(templ.identifier);
        const std::string identifier = templ.identifier;
        mTemplates.emplace(identifier, std::move(templ));
    }
    for (auto& [category, identifiers] : mCategories)
    {
        std::vector<std::pair<const std::string*, const std::string*>> keys;
        keys.reserve(identifiers.size());
        for (const std::string& identifier : identifiers)
        {
            const auto found = mTemplates.find(identifier);
            keys.emplace_back(&found->second.title, &found->first);
        }
        std::sort(keys.begin(), keys.end(),
                  [](const auto& a, const auto& b)
                  { return *a.first != *b.first ? *a.first < *b.first : *a.second < *b.second; });
        for (size_t i = 0; i < keys.size(); ++i)
            identifiers[i] = *keys[i].second;
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GPasteboardTemplateEngine::WritePickerFileFromTemplate(const std::string& languageCode,
                                                               const GFileSystemSpec& baseFolder,
                                                               const GFileSystemSpec& templateFile,
                                                               const GFileSystemSpec& resultFile)
{
    std::string pickerTemplate;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFile::Read(templateFile, pickerTemplate));
    std::array<std::string, kPickerPartCount> parts;
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, SplitPickerTemplate(pickerTemplate, parts),
             CoreErrorCodes::kInvalidParam);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ParseManifests(languageCode, baseFolder));

    std::string page;
    page.reserve(pickerTemplate.size() + mTemplates.size() * parts[kCell].size() * 2);
    AppendFilled(parts[kPageHeader], SPlaceholders(), page);
    for (const auto& [category, identifiers] : mCategories)
    {
        SPlaceholders section;
        section.category = &category;
        AppendFilled(parts[kSectionHeader], section, page);
        for (const std::string& identifier : identifiers)
        {
            SPlaceholders cell = section;
            cell.templ = &mTemplates.at(identifier);
            AppendFilled(parts[kCell], cell, page);
        }
        AppendFilled(parts[kSectionFooter], section, page);
    }
    AppendFilled(parts[kPageFooter], SPlaceholders(), page);
    // Every facade makes the page again, mostly the same bytes as the last
    // run's: then the page in place is that page already, and replacing it
    // would only cost a folder sweep and a rename (which makes ext4 start
    // writing the new file out at once).
    if (HoldsBytes(resultFile, page))
        return CoreErrorCodes::kSuccess;
    // Made again by every facade, so no sync: only the rename's
    // all-or-nothing matters to the page's reader.
    GDurableFile file;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Create(resultFile));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Write(page.data(), page.size()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Commit(GDurableFile::kReplace, GDurableFile::kSyncNever));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GPasteboardTemplateEngine::GetTemplateForIdentifier(const std::string& identifier,
                                                            const std::string& languageCode,
                                                            const GFileSystemSpec& baseFolder, std::string& filePath,
                                                            std::string& category, std::string& title,
                                                            std::map<std::string, std::string>& elements,
                                                            std::string& defaultSelection)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ParseManifests(languageCode, baseFolder));
    const auto found = mTemplates.find(identifier);
    CHK_COND(GLogger::kLoggingLevel_Warning, kLogId, found == mTemplates.end(), CoreErrorCodes::kNotFound);
    const STemplate& templ = found->second;
    filePath = templ.folder + "/" + templ.page;
    category = templ.category;
    title = templ.title;
    elements = templ.elements;
    defaultSelection = templ.defaultSelection;
    return CoreErrorCodes::kSuccess;
}
