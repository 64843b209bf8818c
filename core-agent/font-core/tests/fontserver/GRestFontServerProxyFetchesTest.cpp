// The reads of replication against the fake server: the ETag of the answer
// in whatever case the server writes it, 304 for a stored ETag, and the
// argument checks that send nothing.

#include "FcFontServerTestSupport.h"
#include "GFontMetadata.h"
#include "GFontServerAttributesCollection.h"
#include "GFontServerLibrary.h"
#include "GFontServerSet.h"

namespace
{
class GRestFontServerProxyFetchesTest : public FcFakeFontServerTest
{
};
}  // namespace

TEST_F(GRestFontServerProxyFetchesTest, AStoredETagGivesNotChangedAndLeavesTheModel)
{
    mServer->AddLibrary("First");
    mServer->SetETagHeaderName("etag");
    GFontServerLibraryCollection libraries;
    std::string etag;
    ASSERT_EQ(0u, mProxy->GetLibraries(libraries, etag));
    ASSERT_FALSE(etag.empty());
    ASSERT_EQ(1u, libraries.libraries.size());

    ASSERT_EQ(0u, GOrchidraSql::SetETagForURL(m_db, "libraries", etag));
    mServer->AddLibrary("Second");
    std::string kept = "kept";
    // The list changed on the server: its ETag no longer matches.
    ASSERT_EQ(0u, mProxy->GetLibraries(libraries, kept));
    EXPECT_EQ(2u, libraries.libraries.size());
    ASSERT_EQ(0u, GOrchidraSql::SetETagForURL(m_db, "libraries", kept));
    std::string unchanged = "unchanged";
    EXPECT_EQ(GFontServerProxy::kServerDataNotChanged, mProxy->GetLibraries(libraries, unchanged));
    EXPECT_EQ("unchanged", unchanged);
    EXPECT_EQ(2u, libraries.libraries.size());
    const std::vector<SFakeServerRequest> requests = mServer->GetRequests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_FALSE(requests[0].HasHeader("If-None-Match"));
    EXPECT_EQ(kept, requests[2].GetHeader("If-None-Match"));
}

TEST_F(GRestFontServerProxyFetchesTest, EachReadGetsItsPath)
{
    const std::string uuidText = mServer->AddLibrary("Lib");
    GUuid library;
    ASSERT_EQ(0u, library.Set(uuidText));
    const std::string lib = "libraries/" + library.GetString();
    std::string etag;
    GFontMetadataCollection fonts;
    GFontServerSetHierarchy sets;
    GFontServerFavoritesCollection favorites;
    GFontServerAttributesCollection attributes;
    GFontServerAttributeRelationsCollection relations;
    GFontServerSmartSearchCollection smartSearches;
    EXPECT_EQ(0u, mProxy->GetFontsForLibrary(library, fonts, etag));
    EXPECT_EQ(0u, mProxy->GetSetsForLibrary(library, sets, etag));
    EXPECT_EQ(0u, mProxy->GetFontFavorites(favorites, etag));
    EXPECT_EQ(0u, mProxy->GetAttributes("tags", attributes, etag));
    EXPECT_EQ(0u, mProxy->GetAttributeRelations("styles", relations, etag));
    EXPECT_EQ(0u, mProxy->GetSmartSearches(smartSearches, etag));
    EXPECT_EQ((std::vector<std::string>{"GET " + lib + "/fonts", "GET " + lib + "/sets", "GET favorites",
                                        "GET metadata/tags", "GET metadata/styles/fonts", "GET smartsearches"}),
              Log());

    mServer->ClearRequests();
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mProxy->GetFontsForSet(library, GUuid::kEmptyUuid, fonts, etag));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mProxy->GetSetsForLibrary(GUuid::kEmptyUuid, sets, etag));
    mSession->user.clear();
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, mProxy->GetFontsForLibrary(library, fonts, etag));
    EXPECT_TRUE(Log().empty());
}
