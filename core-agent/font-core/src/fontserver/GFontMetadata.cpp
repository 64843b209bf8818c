#include "GFontMetadata.h"

using restful_mapper::Mapper;
using restful_mapper::Primary;

namespace
{
const char* const kFonts = "fonts";

// The platform words of kPlatform_Mac, _Win and _CrossPlatform.
const char* const kPlatformWords[] = {"mac", "win", "xplatform"};
} // namespace

// ---- one face ----

void GFontMetadata::map_set(Mapper& mapper) const
{
    mapper.set("font_identifier", font_identifier);
    mapper.set("dizovari_filename", dizovari_filename);
    mapper.set("printer_filename", printer_filename);
    mapper.set("display_name", display_name);
    mapper.set("postscript_name", postScriptName);
    mapper.set("full_name", full_name);
    mapper.set("win_full_name", win_full_name);
    mapper.set("foundry", foundry);
    mapper.set("legacyGlyphSeal", legacyGlyphSeal);
    mapper.set("glyphSeal", glyphSeal);
    mapper.set("kerning_checksum", kerning_checksum);
    mapper.set("version", version);
    mapper.set("type", type);
    mapper.set("platform", platform);
    mapper.set("classification", classification);
    mapper.set("family", family);
    mapper.set("styles", styles);
}

void GFontMetadata::map_get(const Mapper& mapper)
{
    mapper.get("font_identifier", font_identifier);
    mapper.get("dizovari_filename", dizovari_filename);
    mapper.get("printer_filename", printer_filename);
    mapper.get("display_name", display_name);
    mapper.get("postscript_name", postScriptName);
    mapper.get("full_name", full_name);
    mapper.get("win_full_name", win_full_name);
    mapper.get("foundry", foundry);
    mapper.get("legacyGlyphSeal", legacyGlyphSeal);
    mapper.get("glyphSeal", glyphSeal);
    mapper.get("kerning_checksum", kerning_checksum);
    mapper.get("version", version);
    mapper.get("type", type);
    mapper.get("platform", platform);
    mapper.get("classification", classification);
    mapper.get("family", family);
    mapper.get("styles", styles);
    mapper.get("file_url", file_url);
}

void GFontMetadata::map_get_file(const TByteVector& data)
{
    rawFileData = data;
}

std::string GFontMetadata::endpoint() const
{
    return kFonts;
}

const Primary& GFontMetadata::primary() const
{
    return font_identifier;
}

EPlatformType GFontMetadata::GetPlatform() const
{
    // An unset field reads as "", which matches no word.
    for (EPlatformType candidate : {kPlatform_CrossPlatform, kPlatform_Mac, kPlatform_Win})
        if (platform.get() == kPlatformWords[candidate])
            return candidate;
    return kPlatform_None;
}

void GFontMetadata::SetPlatform(EPlatformType platformType)
{
    if (platformType >= kPlatform_Mac && platformType <= kPlatform_CrossPlatform)
        platform = kPlatformWords[platformType];
    else
        platform = std::string();
}

EFontType GFontMetadata::GetFontType() const
{
    return GFontManagerConstants::GetFontTypeForString(type.get());
}

void GFontMetadata::SetFontType(EFontType fontType)
{
    type = GFontManagerConstants::GetStringForFontType(fontType);
}

// ---- a face to upload ----

void GFontToUpload::map_set(Mapper& mapper) const
{
    mapper.set("font_identifier", font_identifier);
}

void GFontToUpload::map_get(const Mapper& mapper)
{
    mapper.get("font_identifier", font_identifier);
    mapper.get("font_upload_url", font_upload_url);
}

std::string GFontToUpload::endpoint() const
{
    return kFonts;
}

const Primary& GFontToUpload::primary() const
{
    return font_identifier;
}

// ---- the collection ----

GFontMetadataCollection::GFontMetadataCollection() : mEndpoint(kFonts)
{
}

GFontMetadataCollection::GFontMetadataCollection(const TFontMetadataMap& records) : mEndpoint(kFonts)
{
    for (const auto& record : records)
        font_metadata.push_back(record.second);
}

void GFontMetadataCollection::map_set(Mapper& mapper) const
{
    mapper.set("font_metadata", font_metadata);
    mapper.set("fonts_to_upload", fonts_to_upload);
}

void GFontMetadataCollection::map_get(const Mapper& mapper)
{
    mapper.get("font_metadata", font_metadata);
    mapper.get("fonts_to_upload", fonts_to_upload);
    mapper.get("invalid_font_rows", invalid_font_rows);
    mapper.get("invalid_fonts_to_upload", invalid_fonts_to_upload);
}

std::string GFontMetadataCollection::endpoint() const
{
    return mEndpoint;
}

const Primary& GFontMetadataCollection::primary() const
{
    return uuid;
}

void GFontMetadataCollection::SetBaseURL(const std::string& baseURL)
{
    mEndpoint = baseURL.empty() ? std::string(kFonts) : baseURL + "/" + kFonts;
}

std::vector<std::string> GFontMetadataCollection::GetFontIdentifiers() const
{
    std::vector<std::string> identifiers;
    identifiers.reserve(font_metadata.size());
    for (const GFontMetadata& record : font_metadata)
        identifiers.push_back(record.font_identifier);
    return identifiers;
}

GFontMetadataCollection::TFontMetadataMap GFontMetadataCollection::GetFontMetadataMap() const
{
    TFontMetadataMap records;
    for (const GFontMetadata& record : font_metadata)
        records.insert_or_assign(record.font_identifier.get(), record);
    return records;
}
