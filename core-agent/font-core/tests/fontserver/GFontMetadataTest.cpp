/*
 * Checks the font record's JSON mapping, its conversions between enums and stored words, and the
 * download of a face's file into the record. The collection tests then follow a list of fonts to
 * the server and back: identifiers go out, upload URLs and rejected identifiers come in. Requests
 * are caught by FcRestRecorder, so bodies and paths are compared as text.
 */
#include <gtest/gtest.h>

#include "FcRestRecorder.h"
#include "GFontMetadata.h"
#include "GLogCapture.h"

using restful_mapper::kIgnoreDirtyFlag;
using restful_mapper::kIgnoreMissingFields;

namespace
{
// Read both as a single record and as an element of a collection. The glyphSeal value is 2 to the
// power of 53 plus 1, which a double cannot hold, so a parser going through floating point would
// change its last digit.
const char* const kServerRecord =
    R"({"font_identifier":"F1","dizovari_filename":"Inter.otf","printer_filename":"","display_name":"Inter",)"
    R"("postscript_name":"Inter-Regular","full_name":"Inter Regular","win_full_name":"Inter",)"
    R"("foundry":"RSMS","legacyGlyphSeal":-12,"glyphSeal":9007199254740993,"kerning_checksum":3,)"
    R"("version":"4.0","type":"OpenType - PS","platform":"xplatform","classification":"Sans",)"
    R"("family":"Inter","styles":["Regular","Text"],"file_url":"https://files.test/F1"})";

// Sets two fields only; the others stay unset.
GFontMetadata Record(const std::string& identifier, const std::string& family)
{
    GFontMetadata record;
    record.font_identifier = identifier;
    record.family = family;
    return record;
}
} // namespace

TEST(GFontMetadata, ReadsEveryKeyAndNeverSendsWhatOnlyTheServerGives)
{
    GFontMetadata record;
    record.from_json(kServerRecord);
    EXPECT_EQ(record.postScriptName.get(), "Inter-Regular");
    EXPECT_EQ(record.legacyGlyphSeal.get(), -12);
    EXPECT_EQ(record.glyphSeal.get(), 9007199254740993);
    EXPECT_EQ(record.styles.get(), (std::vector<std::string>{"Regular", "Text"}));
    EXPECT_EQ(record.file_url.get(), "https://files.test/F1");
    EXPECT_EQ(record.GetPlatform(), kPlatform_CrossPlatform);
    EXPECT_EQ(record.GetFontType(), kFontType_OpenTypePostscript);

    // Neither the local id nor the raw bytes belong to the JSON. The value 77 works as a probe
    // because no other field of the record contains those two digits in a row.
    record.fontID = 77;
    record.rawFileData = {'O', 'T', 'T', 'O'};
    // Ignoring the dirty flag writes unchanged fields too, so a missing key here means it is never
    // written, not merely that it was unmodified.
    const std::string sent = record.to_json(kIgnoreDirtyFlag);
    EXPECT_EQ(sent.find("file_url"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("77"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("OTTO"), std::string::npos) << sent;

    // A GET answer lacking keys keeps those fields unset.
    GFontMetadata partial;
    partial.from_json(R"({"font_identifier":"F2","family":"Inter"})", kIgnoreMissingFields);
    EXPECT_TRUE(partial.version.is_null());
    EXPECT_TRUE(partial.styles.is_null());
    // An unset number reads as 0, so get() alone cannot tell a missing seal from a seal of 0.
    EXPECT_EQ(partial.glyphSeal.get(), 0);

    GFontToUpload upload;
    upload.from_json(R"({"font_identifier":"F1","font_upload_url":"https://up.test/F1"})");
    EXPECT_EQ(upload.font_upload_url.get(), "https://up.test/F1");
    // Even with unchanged fields included, the upload URL stays out; the identifier is the primary
    // key and is asked for by its own flag.
    EXPECT_EQ(upload.to_json(kIgnoreDirtyFlag | restful_mapper::kIncludePrimaryKey), R"({"font_identifier":"F1"})");
}

TEST(GFontMetadata, PlatformWordsAreExact)
{
    struct SCase
    {
        const char* word;
        EPlatformType platform;
    };
    // Matching is case-sensitive: "mac" is known, while "Mac" falls to kPlatform_None just as an
    // unknown or empty word does.
    const SCase kCases[] = {
        {"mac", kPlatform_Mac},  {"win", kPlatform_Win}, {"xplatform", kPlatform_CrossPlatform},
        {"Mac", kPlatform_None}, {"WIN", kPlatform_None}, {"linux", kPlatform_None},
        {"", kPlatform_None},
    };
    for (const SCase& c : kCases)
    {
        GFontMetadata record;
        record.platform = c.word;
        EXPECT_EQ(record.GetPlatform(), c.platform) << c.word;
    }
    EXPECT_EQ(GFontMetadata().GetPlatform(), kPlatform_None);

    // The numbers on both sides of the valid range, -1 and 3, must give an empty word.
    const std::pair<int, const char*> kWords[] = {{0, "mac"}, {1, "win"}, {2, "xplatform"}, {-1, ""}, {3, ""}};
    for (const auto& word : kWords)
    {
        GFontMetadata record;
        record.SetPlatform(static_cast<EPlatformType>(word.first));
        EXPECT_EQ(record.platform.get(), word.second) << word.first;
        // The empty word is a set value, not null, so it is sent and can overwrite a platform held
        // elsewhere.
        EXPECT_FALSE(record.platform.is_null()) << word.first;
    }
    GFontMetadata none;
    none.SetPlatform(kPlatform_None);
    // Without flags only changed fields are written, which is why the body has this single key.
    EXPECT_EQ(none.to_json(), R"({"platform":""})");
}

TEST(GFontMetadata, FontTypesGoBothWaysThroughTheStoredWords)
{
    // The index is the numeric value of EFontType, so 0 is "--" and 9 is "TrueType Collection".
    // Renumbering the enum or rewording an entry breaks the round trip with stored data.
    const char* const kWords[] = {"--",           "TrueType",      "PostScript",      "Outline", "OpenType - TT",
                                  "OpenType - PS", "PostScript - MM", "OCF",          "CID",     "TrueType Collection"};
    for (int type = 0; type <= 9; ++type)
    {
        GFontMetadata record;
        record.SetFontType(static_cast<EFontType>(type));
        EXPECT_EQ(record.type.get(), kWords[type]);
        EXPECT_EQ(record.GetFontType(), type);
    }

    GSharedLogCapture log;
    GFontMetadata invalid;
    invalid.SetFontType(kFontType_Invalid);
    EXPECT_EQ(invalid.type.get(), "Invalid");
    EXPECT_EQ(invalid.GetFontType(), kFontType_Invalid);

    // Cleared so that the count below covers just the one lookup that follows.
    log.Clear();
    // A record without a type reads as invalid and logs one line, unlike the stored word "--",
    // which is a proper value for an unknown type and logs nothing.
    EXPECT_EQ(GFontMetadata().GetFontType(), kFontType_Invalid);
    EXPECT_EQ(log.CountContaining("Unsupported font type"), 1u) << log.All();
    log.Clear();
    GFontMetadata unknown;
    unknown.type = "--";
    EXPECT_EQ(unknown.GetFontType(), kFontType_Unknown);
    EXPECT_EQ(log.Lines().size(), 0u) << log.All();
}

TEST(GFontMetadata, DownloadsTheFaceFileIntoTheRecord)
{
    FcRestRecorder rest;
    GFontMetadata record;
    record.font_identifier = "F 1";
    record.rawFileData = {'o', 'l', 'd'};
    // The explicit length is needed because the bytes contain zeros; built from the bare literal,
    // the string would be empty.
    rest.answer = std::string("\0\1\0\0", 4);
    record.reload_one_file("file", rest.headers);
    ASSERT_EQ(rest.requests.size(), 1u);
    EXPECT_EQ(rest.requests[0].method, "GET");
    // The space in the identifier is escaped as %20 by the callback the recorder installs.
    EXPECT_EQ(rest.requests[0].url, "fonts/F%201/file");
    // The answer is taken as raw bytes, not parsed as JSON, and replaces the old content instead
    // of being appended to it.
    EXPECT_EQ(std::string(record.rawFileData.begin(), record.rawFileData.end()), rest.answer);
}

TEST(GFontMetadataCollection, AnnouncesFontsAndReadsWhatTheServerWants)
{
    FcRestRecorder rest;
    GFontMetadataCollection fonts;
    // The base goes in front of the collection's own endpoint "fonts", which gives the path
    // checked below.
    fonts.SetBaseURL("libraries/L1/sets/S1");
    GFontToUpload upload;
    upload.font_identifier = "F1";
    fonts.fonts_to_upload.push_back(upload);
    rest.answer = R"({"fonts_to_upload":[{"font_identifier":"F1","font_upload_url":"https://up.test/F1"}],)"
                  R"("invalid_fonts_to_upload":["F9"]})";
    fonts.put(rest.headers);
    ASSERT_EQ(rest.requests.size(), 1u);
    EXPECT_EQ(rest.requests[0].method, "PUT");
    EXPECT_EQ(rest.requests[0].url, "libraries/L1/sets/S1/fonts");
    // The empty metadata list is still written as [], and the entry carries its identifier but no
    // upload URL.
    EXPECT_EQ(rest.requests[0].body, R"({"font_metadata":[],"fonts_to_upload":[{"font_identifier":"F1"}]})");
    ASSERT_EQ(fonts.fonts_to_upload.size(), 1u);
    EXPECT_EQ(fonts.fonts_to_upload[0].font_upload_url.get(), "https://up.test/F1");
    EXPECT_EQ(fonts.invalid_fonts_to_upload.get(), std::vector<std::string>{"F9"});
    // The answer lacked this list, so it stays null, which differs from a list that came back
    // empty.
    EXPECT_TRUE(fonts.invalid_font_rows.is_null());

    // The invalid lists are never sent back.
    const std::string again = fonts.to_json(kIgnoreDirtyFlag);
    EXPECT_EQ(again.find("invalid"), std::string::npos) << again;
}

TEST(GFontMetadataCollection, BuildsFromAMapAndGivesRecordsBack)
{
    const GFontMetadataCollection empty{GFontMetadataCollection::TFontMetadataMap()};
    EXPECT_EQ(empty.to_json(kIgnoreDirtyFlag), R"({"font_metadata":[],"fonts_to_upload":[]})");
    EXPECT_EQ(empty.endpoint(), "fonts");

    const GFontMetadataCollection fromMap{{{"B", Record("B", "Beta")}, {"A", Record("A", "Alpha")}}};
    // The map was given B before A; the records come out in key order.
    EXPECT_EQ(fromMap.GetFontIdentifiers(), (std::vector<std::string>{"A", "B"}));

    GFontMetadataCollection fonts;
    fonts.font_metadata.push_back(Record("X", "first"));
    fonts.font_metadata.push_back(Record("Y", "other"));
    fonts.font_metadata.push_back(Record("X", "second"));
    // The list itself keeps duplicates and their order; only the map merges them.
    EXPECT_EQ(fonts.GetFontIdentifiers(), (std::vector<std::string>{"X", "Y", "X"}));
    const GFontMetadataCollection::TFontMetadataMap records = fonts.GetFontMetadataMap();
    ASSERT_EQ(records.size(), 2u);
    // For a repeated identifier the last record wins, so three entries give two in the map.
    EXPECT_EQ(records.at("X").family.get(), "second");

    // A read replaces the records, each with all its keys.
    fonts.from_json(std::string(R"({"font_metadata":[)") + kServerRecord + "]}", kIgnoreMissingFields);
    ASSERT_EQ(fonts.font_metadata.size(), 1u);
    EXPECT_EQ(fonts.font_metadata[0].file_url.get(), "https://files.test/F1");
    EXPECT_TRUE(fonts.fonts_to_upload.empty());
}
