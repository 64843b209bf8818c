#include "GFontMetadata.h"

using restful_mapper::model_key;
using restful_mapper::ModelKeys;
using restful_mapper::Primary;
using restful_mapper::SModelKey;

namespace
{
const char* const kFonts = "fonts";

// The platform words of kPlatform_Mac, _Win and _CrossPlatform.
const char* const kPlatformWords[] = {"mac", "win", "xplatform"};
} // namespace

// ---- one face ----

ModelKeys<GFontMetadata> GFontMetadata::keys() const
{
    static constexpr SModelKey<GFontMetadata> kKeys[] = {
        model_key<&GFontMetadata::font_identifier>("font_identifier"),
        model_key<&GFontMetadata::dizovari_filename>("dizovari_filename"),
        model_key<&GFontMetadata::printer_filename>("printer_filename"),
        model_key<&GFontMetadata::display_name>("display_name"),
        model_key<&GFontMetadata::postScriptName>("postscript_name"),
        model_key<&GFontMetadata::full_name>("full_name"),
        model_key<&GFontMetadata::win_full_name>("win_full_name"),
        model_key<&GFontMetadata::foundry>("foundry"),
        model_key<&GFontMetadata::legacyGlyphSeal>("legacyGlyphSeal"),
        model_key<&GFontMetadata::glyphSeal>("glyphSeal"),
        model_key<&GFontMetadata::kerning_checksum>("kerning_checksum"),
        model_key<&GFontMetadata::version>("version"),
        model_key<&GFontMetadata::type>("type"),
        model_key<&GFontMetadata::platform>("platform"),
        model_key<&GFontMetadata::classification>("classification"),
        model_key<&GFontMetadata::family>("family"),
        model_key<&GFontMetadata::styles>("styles"),
        model_key<&GFontMetadata::file_url, restful_mapper::kKeyNotWritten>("file_url"),
    };
    return kKeys;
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

ModelKeys<GFontToUpload> GFontToUpload::keys() const
{
    static constexpr SModelKey<GFontToUpload> kKeys[] = {
        model_key<&GFontToUpload::font_identifier>("font_identifier"),
        model_key<&GFontToUpload::font_upload_url, restful_mapper::kKeyNotWritten>("font_upload_url"),
    };
    return kKeys;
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

ModelKeys<GFontMetadataCollection> GFontMetadataCollection::keys() const
{
    static constexpr SModelKey<GFontMetadataCollection> kKeys[] = {
        model_key<&GFontMetadataCollection::font_metadata>("font_metadata"),
        model_key<&GFontMetadataCollection::fonts_to_upload>("fonts_to_upload"),
        model_key<&GFontMetadataCollection::invalid_font_rows, restful_mapper::kKeyNotWritten>("invalid_font_rows"),
        model_key<&GFontMetadataCollection::invalid_fonts_to_upload, restful_mapper::kKeyNotWritten>(
            "invalid_fonts_to_upload"),
    };
    return kKeys;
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
