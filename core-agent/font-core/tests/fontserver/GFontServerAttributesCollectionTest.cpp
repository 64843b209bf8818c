/*
 * Checks the two collections that carry font attributes and their links to fonts. A category
 * chosen by SetURLCategory decides the path, a put sends the list, and the answer is read back
 * into the same object. Bodies are compared as exact text, so key order matters.
 */
#include <gtest/gtest.h>

#include "FcRestRecorder.h"
#include "GFontServerAttributesCollection.h"

using restful_mapper::kIgnoreMissingFields;

TEST(GFontServerAttributesCollection, TheCategoryNamesTheUrl)
{
    EXPECT_EQ(GFontServerAttribute::kClassificationCategory, "classifications");
    EXPECT_EQ(GFontServerAttribute::kFoundryCategory, "foundries");
    EXPECT_EQ(GFontServerAttribute::kStyleCategory, "styles");
    EXPECT_EQ(GFontServerAttribute::kTagCategory, "tags");

    GFontServerAttributesCollection values;
    values.SetURLCategory(GFontServerAttribute::kStyleCategory);
    // A second category replaces the first instead of extending the path.
    values.SetURLCategory(GFontServerAttribute::kTagCategory);
    EXPECT_EQ(values.endpoint(), "metadata/tags");
    GFontServerAttributeRelationsCollection relations;
    relations.SetURLCategory(GFontServerAttribute::kFoundryCategory);
    // Relations share the attribute's path and add "/fonts" to it.
    EXPECT_EQ(relations.endpoint(), "metadata/foundries/fonts");

    // The path travels with copies, and so does its absence.
    GFontServerAttributesCollection copy = values;
    EXPECT_EQ(copy.endpoint(), "metadata/tags");
    // Assigning a collection that has no category clears the path; the old one must not survive,
    // or a request would go to the wrong list.
    copy = GFontServerAttributesCollection();
    EXPECT_EQ(copy.endpoint(), "");
}

TEST(GFontServerAttributesCollection, UploadsValuesWithTheirKeysAndReadsTheAnswer)
{
    FcRestRecorder rest;
    GFontServerAttributesCollection values;
    values.SetURLCategory(GFontServerAttribute::kClassificationCategory);
    GFontServerAttribute known;
    known.uuid = "A1";
    known.name = "Sans";
    // The date is handled as plain text, so its offset and milliseconds come out unchanged.
    known.date_updated = "2026-12-19T10:00:00.000+01:00";
    known.is_locked = true;
    values.attributes.push_back(known);
    // A new value has no uuid yet. That key is left out of the body, while the unset date and lock
    // are sent as null.
    GFontServerAttribute fresh;
    fresh.name = "Serif";
    values.attributes.push_back(fresh);
    rest.answer = R"({"metadata_collection":[{"uuid":"A1","name":"Sans","date_updated":"d1","is_locked":true},)"
                  R"({"uuid":"A2","name":"Serif","date_updated":"d2","is_locked":false}]})";
    values.put(rest.headers);
    EXPECT_EQ(rest.requests[0].method, "PUT");
    EXPECT_EQ(rest.requests[0].url, "metadata/classifications");
    EXPECT_EQ(rest.requests[0].body,
              R"({"metadata_collection":[{"uuid":"A1","name":"Sans","date_updated":"2026-12-19T10:00:00.000+01:00",)"
              R"("is_locked":true},{"name":"Serif","date_updated":null,"is_locked":null}]})");
    ASSERT_EQ(values.attributes.size(), 2u);
    // The list now holds the server's entries, which is how the new value "Serif" gets its uuid,
    // A2.
    EXPECT_EQ(values.attributes[1].uuid.get(), "A2");
    // url() ends with a slash, whereas the put above went to the path without one.
    EXPECT_EQ(values.url(), "metadata/classifications/");

    values.from_json(R"({"metadata_collection":[]})", kIgnoreMissingFields);
    // A list that is present but empty removes the old entries.
    EXPECT_TRUE(values.attributes.empty());
}

TEST(GFontServerAttributeRelationsCollection, ARelationInAListCarriesItsFontIdentifier)
{
    GFontServerAttributeRelationsCollection relations;
    GFontServerAttributeRelation relation;
    relation.font_identifier = "F1";
    relation.metadata_uuid = "A1";
    relation.date_updated = "2026-12-19";
    relations.relations.push_back(relation);
    // The identifier is written without any flag being passed; a relation sent without it would
    // name no font.
    EXPECT_EQ(relations.to_json(),
              R"({"metadata_collection":[{"metadata_uuid":"A1","font_identifier":"F1","date_updated":"2026-12-19"}]})");

    GFontServerAttributeRelationsCollection read;
    read.from_json(R"({"metadata_collection":[{"metadata_uuid":"A2","font_identifier":"F2","date_updated":"x"}]})",
                   kIgnoreMissingFields);
    ASSERT_EQ(read.relations.size(), 1u);
    EXPECT_EQ(read.relations[0].font_identifier.get(), "F2");
    // Any text is accepted as a date, here "x"; reading does not validate it.
    EXPECT_EQ(read.relations[0].date_updated.get(), "x");
}
