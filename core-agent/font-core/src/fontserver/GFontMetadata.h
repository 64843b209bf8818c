#pragma once

// The font server's "fonts" resources as REST models (RestfulMapperModel.h):
//
//   GFontMetadata            one face's metadata, keyed by its font
//                            identifier; after a download (reload_one_file
//                            with the nested path "file") also its file bytes
//   GFontToUpload            a face announced for adding; the answer gives
//                            the URL its file is to be uploaded to
//   GFontMetadataCollection  the fonts of the server, of a library or of a
//                            set: records, fonts to upload, and the server's
//                            lists of entries it refused
//
// Keys the server alone supplies ("file_url", "font_upload_url", the two
// invalid lists) are read, never sent; the local font id and the file bytes
// never appear in JSON. Plain values without locks, one thread at a time.

#include <map>
#include <string>
#include <vector>

#include "GFontFaceTableDef.h"
#include "GFontManagerConstants.h"
#include "GHTTP.h"
#include "RestfulMapperModel.h"

class GFontMetadata : public restful_mapper::Model<GFontMetadata>
{
public:
    // The face's id in the local font database; never mapped.
    restful_mapper::Field<std::int64_t> fontID;
    restful_mapper::Primary font_identifier;
    // File names, without folders; the printer file is empty for most faces.
    restful_mapper::Field<std::string> dizovari_filename;
    restful_mapper::Field<std::string> printer_filename;
    restful_mapper::Field<std::string> display_name;
    restful_mapper::Field<std::string> postScriptName;
    restful_mapper::Field<std::string> full_name;
    restful_mapper::Field<std::string> win_full_name;
    restful_mapper::Field<std::string> foundry;
    restful_mapper::Field<std::int64_t> legacyGlyphSeal;
    restful_mapper::Field<std::int64_t> glyphSeal;
    restful_mapper::Field<std::int64_t> kerning_checksum;
    restful_mapper::Field<std::string> version;
    restful_mapper::Field<std::string> classification;
    restful_mapper::Field<std::string> family;
    restful_mapper::FlatCollectionField<std::string> styles;
    // Where the server keeps the file; read only.
    restful_mapper::Field<std::string> file_url;
    // The file after a download; never mapped.
    TByteVector rawFileData;
    // "mac", "win" or "xplatform".
    restful_mapper::Field<std::string> platform;
    // The stored word of the font type ("TrueType", "OpenType - PS", ...).
    restful_mapper::Field<std::string> type;

    restful_mapper::ModelKeys<GFontMetadata> keys() const override;
    // Replaces rawFileData with the downloaded bytes.
    void map_get_file(const TByteVector& data) override;
    std::string endpoint() const override;
    const restful_mapper::Primary& primary() const override;

    // The "platform" text compared exactly: kPlatform_CrossPlatform, _Mac or
    // _Win; kPlatform_None for any other text and for an unset field.
    EPlatformType GetPlatform() const;
    // Outside 0..2 the text becomes "" (set, and sent as an empty string).
    void SetPlatform(EPlatformType platformType);
    // Through GFontManagerConstants: kFontType_Invalid, logged, for a text
    // outside the table (an unset field included).
    EFontType GetFontType() const;
    void SetFontType(EFontType fontType);
};

class GFontToUpload : public restful_mapper::Model<GFontToUpload>
{
public:
    restful_mapper::Primary font_identifier;
    // Read only: where the face's file is to be uploaded.
    restful_mapper::Field<std::string> font_upload_url;

    restful_mapper::ModelKeys<GFontToUpload> keys() const override;
    std::string endpoint() const override;
    const restful_mapper::Primary& primary() const override;
};

class GFontMetadataCollection : public restful_mapper::Model<GFontMetadataCollection>
{
public:
    typedef std::map<std::string, GFontMetadata> TFontMetadataMap;

    restful_mapper::Primary uuid; // never set: the endpoint addresses it
    restful_mapper::HasMany<GFontMetadata> font_metadata;
    restful_mapper::HasMany<GFontToUpload> fonts_to_upload;
    // Read only: identifiers the server refused.
    restful_mapper::FlatCollectionField<std::string> invalid_font_rows;
    restful_mapper::FlatCollectionField<std::string> invalid_fonts_to_upload;

    GFontMetadataCollection();
    // The records in the map's key order.
    explicit GFontMetadataCollection(const TFontMetadataMap& records);

    restful_mapper::ModelKeys<GFontMetadataCollection> keys() const override;
    std::string endpoint() const override;
    const restful_mapper::Primary& primary() const override;

    // The fonts of a library or set: "libraries/<uuid>" gives
    // "libraries/<uuid>/fonts"; the empty text the top-level "fonts".
    void SetBaseURL(const std::string& baseURL);

    // Every record's identifier in list order, duplicates kept.
    virtual std::vector<std::string> GetFontIdentifiers() const;
    // The records by identifier; the last of duplicates wins.
    virtual TFontMetadataMap GetFontMetadataMap() const;

private:
    std::string mEndpoint;
};
