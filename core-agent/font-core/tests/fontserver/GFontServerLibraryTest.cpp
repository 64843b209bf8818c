/*
 * Exercises the library, smart search and favourites models against FcRestRecorder, which records
 * the requests and supplies the text set as its answer. A test fills a model, calls save, del, put
 * or find_all, then compares the recorded method, URL and body with literal strings, and in places
 * the fields read back from the answer. Requests are indexed in call order, so adding a call in
 * the middle of a test shifts the indexes after it.
 */
#include <gtest/gtest.h>

#include "FcRestRecorder.h"
#include "GFontServerLibrary.h"

TEST(GFontServerLibrary, CreatingSendsUnsetFieldsAsNullAndTakesTheServersUuid)
{
    FcRestRecorder rest;
    GFontServerLibrary library;
    library.name = "Team";
    library.id = 12;
    rest.answer = R"({"uuid":"0A1B2C3D-0000-4000-8000-00000000000A","name":"Team",)"
                  R"("created":"2026-12-19T10:00:00.000Z","is_cohortia":true})";
    // Without a uuid, save becomes a POST. The local id 12 has no key in the body, and it must
    // still be 12 after the answer has been read.
    library.save(rest.headers);
    ASSERT_EQ(rest.requests.size(), 1u);
    EXPECT_EQ(rest.requests[0].method, "POST");
    EXPECT_EQ(rest.requests[0].url, "libraries");
    EXPECT_EQ(rest.requests[0].body, R"({"name":"Team","created":null,"is_cohortia":null})");
    EXPECT_EQ(library.uuid.get(), "0A1B2C3D-0000-4000-8000-00000000000A");
    EXPECT_TRUE(library.isCohortiaLib);
    EXPECT_EQ(library.id, 12u);

    // A change goes to the library's own URL, without its key in the body.
    library.name = "Team 2";
    // The uuid taken from the first answer turns this save into a PUT. Only the name changed, yet
    // the body repeats created and is_cohortia as the server sent them.
    library.save(rest.headers);
    EXPECT_EQ(rest.requests[1].method, "PUT");
    EXPECT_EQ(rest.requests[1].url, "libraries/0A1B2C3D-0000-4000-8000-00000000000A");
    EXPECT_EQ(rest.requests[1].body, R"({"name":"Team 2","created":"2026-12-19T10:00:00.000Z","is_cohortia":true})");

    library.del(rest.headers);
    EXPECT_EQ(rest.requests[2].method, "DELETE");
    EXPECT_EQ(rest.requests[2].url, "libraries/0A1B2C3D-0000-4000-8000-00000000000A");
}

TEST(GFontServerLibrary, CopiesKeepTheLocalIdWhileReadRecordsHaveNone)
{
    GFontServerLibrary library;
    library.id = 5;
    library.name = "Mine";
    const GFontServerLibrary copy = library;
    EXPECT_EQ(copy.id, 5u);
    EXPECT_EQ(copy.name.get(), "Mine");
    // The dirty mark is copied along with the value, so a copy still counts its name as changed.
    EXPECT_TRUE(copy.name.is_dirty());

    GFontServerLibraryCollection libraries;
    // The flag lets an item omit keys, here created and is_cohortia, and the last argument marks
    // what is read as already existing on the server.
    libraries.from_json(R"({"libraries":[{"uuid":"u1","name":"A"}]})", restful_mapper::kIgnoreMissingFields, true);
    ASSERT_EQ(libraries.libraries.size(), 1u);
    const GFontServerLibrary& read = libraries.libraries[0];
    EXPECT_EQ(read.id, 0u);
    // Keys an item lacks read as unset.
    EXPECT_FALSE(read.isCohortiaLib);
    // An absent flag and a real false both convert to false, so only is_null tells them apart.
    EXPECT_TRUE(read.isCohortiaLib.is_null());
    EXPECT_TRUE(read.created.empty());
}

TEST(GFontServerLibrary, AnAnswerWithoutTheListLeavesItEmpty)
{
    FcRestRecorder rest;
    for (const char* answer : {"{}", R"({"libraries":null})"})
    {
        // A missing list and a null list must both end as an empty vector, not as an error.
        rest.answer = answer;
        const GFontServerLibraryCollection libraries =
            GFontServerLibraryCollection::find_all(rest.headers, rest.responseHeaders);
        EXPECT_TRUE(libraries.libraries.empty()) << answer;
        EXPECT_TRUE(libraries.exists());
    }
    EXPECT_EQ(rest.requests.back().method, "GET");
    EXPECT_EQ(rest.requests.back().url, "libraries");
}

TEST(GFontServerSmartSearch, PostsWithoutAKeyAndPutsWithOne)
{
    FcRestRecorder rest;
    GFontServerSmartSearch search;
    search.name = "Bold";
    // The entities and the slash must reach the body exactly as typed, neither decoded nor escaped
    // again.
    search.query = "&lt;q/&gt;";
    search.date_updated = "2026-12-19T10:00:00.123Z";
    search.save(rest.headers);
    EXPECT_EQ(rest.requests[0].method, "POST");
    EXPECT_EQ(rest.requests[0].url, "smartsearches");
    EXPECT_EQ(rest.requests[0].body,
              R"({"name":"Bold","query":"&lt;q/&gt;","date_updated":"2026-12-19T10:00:00.123Z"})");

    GFontServerSmartSearch known;
    known.uuid = "S1";
    // The key is set by hand here, not taken from an answer, and the save still has to address
    // that record with a PUT.
    known.save(rest.headers, true);
    EXPECT_EQ(rest.requests[1].method, "PUT");
    EXPECT_EQ(rest.requests[1].url, "smartsearches/S1");

    rest.answer = R"({"smartsearches":[{"uuid":"S1","name":"Bold","query":"q","date_updated":"d"}]})";
    const GFontServerSmartSearchCollection all = GFontServerSmartSearchCollection::find_all(rest.headers,
                                                                                          rest.responseHeaders);
    ASSERT_EQ(all.smartsearches.size(), 1u);
    EXPECT_EQ(all.smartsearches[0].query.get(), "q");
}

TEST(GFontServerFavoritesCollection, UploadsEveryItemWithItsFontIdentifier)
{
    FcRestRecorder rest;
    GFontServerFavoritesCollection none;
    // Even with no items the list is sent, as an empty array and not as null or a missing key.
    none.put(rest.headers);
    EXPECT_EQ(rest.requests[0].method, "PUT");
    EXPECT_EQ(rest.requests[0].url, "favorites");
    EXPECT_EQ(rest.requests[0].body, R"({"font_favorites":[]})");

    GFontServerFavoritesCollection favorites;
    GFontServerFavorite favorite;
    favorite.font_identifier = "F1";
    favorite.is_favorite = false;
    favorite.date_updated = "2026-12-19T10:00:00.000Z";
    favorites.font_favorites.push_back(favorite);
    // The answer contradicts the value sent, true against false, so the last checks pass only if
    // put replaces the items with those of the answer.
    rest.answer = R"({"font_favorites":[{"font_identifier":"F1","is_favorite":true,"date_updated":"x"}]})";
    favorites.put(rest.headers);
    EXPECT_EQ(rest.requests[1].body,
              R"({"font_favorites":[{"font_identifier":"F1","is_favorite":false,)"
              R"("date_updated":"2026-12-19T10:00:00.000Z"}]})");
    // Read back into the collection.
    ASSERT_EQ(favorites.font_favorites.size(), 1u);
    EXPECT_TRUE(favorites.font_favorites[0].is_favorite);
    EXPECT_TRUE(favorites.font_favorites[0].exists());
}
