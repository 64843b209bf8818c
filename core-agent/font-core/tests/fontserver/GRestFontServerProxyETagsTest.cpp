// The ETag store (what each clearing empties, what the deletion of a library
// removes), the ETag header of an answer, and the name sanitiser.

#include "FcFontServerTestSupport.h"

namespace
{
class GRestFontServerProxyETagsTest : public FcFontServerTest
{
protected:
    std::string ETag(const std::string& url)
    {
        std::string etag;
        EXPECT_EQ(0u, GRestFontServerProxy::GetETagFromDatabase(url, etag));
        return etag;
    }
    // Each ETag is its own URL in quotes, so a value that ends up under the wrong key shows where
    // it came from.
    void Store(const std::vector<std::string>& urls)
    {
        for (const std::string& url : urls)
            ASSERT_EQ(0u, GOrchidraSql::SetETagForURL(m_db, url, "\"" + url + "\""));
    }
};
}  // namespace

TEST_F(GRestFontServerProxyETagsTest, EachClearingEmptiesTheListItNames)
{
    using P = GRestFontServerProxy;
    const GUuid library = TestUuid(1);
    const GUuid set = TestUuid(2);
    const std::string lib = "libraries/" + library.GetString();
    const std::string setURL = lib + "/sets/" + set.GetString();
    const struct
    {
        const char* name;
        // The call is stored and not made here, because it must run after all the ETags were
        // written for its case.
        std::function<TUInt32()> clear;
        std::vector<std::string> cleared;
    } cases[] = {
        {"libraries", [&] { return P::ClearLibraryETag(GUuid::kEmptyUuid); }, {"libraries"}},
        {"one library", [&] { return P::ClearLibraryETag(library); }, {lib}},
        {"set tree", [&] { return P::ClearSetETag(library, GUuid::kEmptyUuid); }, {lib + "/sets"}},
        {"one set", [&] { return P::ClearSetETag(library, set); }, {setURL}},
        {"set fonts", [&] { return P::ClearSetFontsETag(library, set); }, {setURL + "/fonts"}},
        {"library fonts", [&] { return P::ClearLibraryFontsETag(library); }, {lib + "/fonts"}},
        {"smart searches", [] { return P::ClearSmartSearchesETag(); }, {"smartsearches"}},
        {"favourites", [] { return P::ClearFavoritesETag(); }, {"favorites"}},
        {"attributes", [] { return P::ClearAttributeETag("tags"); }, {"metadata/tags"}},
        {"relations", [] { return P::ClearAttributeFontRelationsETag("styles"); }, {"metadata/styles/fonts"}},
        {"all relations",
         [] { return P::ClearAllAttributeFontRelationsETags(); },
         {"metadata/classifications/fonts", "metadata/foundries/fonts", "metadata/styles/fonts",
          "metadata/tags/fonts"}},
    };
    // Holds every key that any case clears, so each case is also checked against the keys it must
    // leave alone.
    const std::vector<std::string> all = {"libraries",
                                          lib,
                                          lib + "/sets",
                                          setURL,
                                          setURL + "/fonts",
                                          lib + "/fonts",
                                          "smartsearches",
                                          "favorites",
                                          "metadata/tags",
                                          "metadata/tags/fonts",
                                          "metadata/styles/fonts",
                                          "metadata/classifications/fonts",
                                          "metadata/foundries/fonts"};
    for (const auto& c : cases)
    {
        // Fills the whole list again, which undoes what the case before it emptied.
        Store(all);
        ASSERT_EQ(0u, c.clear()) << c.name;
        for (const std::string& url : all)
        {
            // A key counts as cleared only if the case names it exactly. Clearing one library, for
            // instance, must not touch the keys for its sets or fonts, although they start with
            // the same text.
            const bool cleared = std::find(c.cleared.begin(), c.cleared.end(), url) != c.cleared.end();
            EXPECT_EQ(cleared ? std::string() : "\"" + url + "\"", ETag(url)) << c.name << ": " << url;
        }
    }
}

TEST_F(GRestFontServerProxyETagsTest, ADeletedLibraryLosesEveryETagBelowIt)
{
    const std::string lib = "libraries/" + TestUuid(1).GetString();
    const std::string other = "libraries/" + TestUuid(3).GetString();
    Store({"libraries", lib, lib + "/fonts", lib + "/sets", lib + "/sets/" + TestUuid(2).GetString() + "/fonts",
           other, other + "/sets"});
    // An empty UUID names no library. It is refused before anything is removed, so all 7 rows are
    // still there.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, GRestFontServerProxy::ClearDeletedLibraryETags(GUuid::kEmptyUuid));
    EXPECT_EQ("7", Text("SELECT COUNT(*) FROM ReplicationETags"));
    ASSERT_EQ(0u, GRestFontServerProxy::ClearDeletedLibraryETags(TestUuid(1)));
    // The rows are removed, not just emptied as by the other clearings. The library's own key goes
    // too, while the list of libraries and the other library's two keys stay.
    EXPECT_EQ("libraries," + other + "," + other + "/sets",
              Text("SELECT group_concat(key) FROM (SELECT key FROM ReplicationETags ORDER BY key)"));
}

TEST_F(GRestFontServerProxyETagsTest, ALibraryWithoutSetsClearsNoSetFonts)
{
    // The library has a server UUID but no sets, so there is no set whose font list could be
    // cleared.
    AddLibrary(5, kWorkgroupType_FontServer);
    ASSERT_EQ(0u, GOrchidraSql::SetServerUUID(m_db, 5, "FontWorkgroup", TestUuid(5)));
    EXPECT_EQ(0u, GRestFontServerProxy::ClearAllSetsFontsETags(TestUuid(5)));
    // The call succeeds and adds no row, not even for the library itself.
    EXPECT_EQ("0", Text("SELECT COUNT(*) FROM ReplicationETags"));
}

TEST_F(GRestFontServerProxyETagsTest, TheETagHeaderIsFoundInAnyCase)
{
    // HTTP header names are case-insensitive, so a server may use any of these forms. The quotes
    // belong to the ETag's value and are kept.
    for (const char* name : {"ETag", "etag", "Etag", "ETAG"})
        EXPECT_EQ("\"x\"", GRestFontServerProxy::FindETagHeader({{"Content-Type", "a"}, {name, "\"x\""}})) << name;
    // An answer without the header gives an empty string, not an error.
    EXPECT_EQ("", GRestFontServerProxy::FindETagHeader({{"Content-Type", "a"}}));
}

TEST(GRestFontServerProxySanitizeName, KeepsWhatIsVisibleAndWellFormed)
{
    // Some literals are split, as in "\x85" "B", because a hex escape takes in every hex digit
    // that follows and B is one. Joined, the two would be read as a single, longer escape.
    const struct
    {
        const char* name;
        std::string in;
        // "?" stands in when nothing visible is left. A no-break space alone is not visible, but
        // between two letters it is kept.
        std::string out;
    } cases[] = {
        {"empty", "", "?"},
        {"one space", " ", "?"},
        {"no-break spaces and soft hyphens", "\xC2\xA0\xC2\xAD\xC2\xA0", "?"},
        {"tab then A", "\tA", "A"},
        {"two words", "A B", "A B"},
        {"accented letter", "Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"lone lead byte at the end", "Ab\xC3", "Ab"},
        {"C1 control", "A\xC2\x85" "B", "AB"},
        {"three-byte lead without continuations", "\xE2" "AB", "?"},
        {"three-byte lead then letters", "x\xE2" "ABc", "xc"},
        {"DEL and controls", "\x7F" "a\x01" "b\x1F", "ab"},
        {"euro sign", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"four-byte emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"no-break space inside", "A\xC2\xA0" "B", "A\xC2\xA0" "B"},
        {"five-byte lead", "\xF8" "A", "A"},
        // Ill-formed UTF-8, walked as above but dropped.
        {"stray continuation", "A\x80" "BC", "AC"},
        {"overlong two-byte", "A\xC0\xAF" "B", "AB"},
        {"overlong two-byte C1", "\xC1\xBF" "B", "B"},
        {"overlong three-byte", "A\xE0\x80\xAF" "B", "AB"},
        {"surrogate", "A\xED\xA0\x80" "B", "AB"},
        {"above U+10FFFF", "A\xF4\x90\x80\x80" "B", "AB"},
        {"lead F5", "A\xF5\x80\x80\x80" "B", "AB"},
        {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    };
    // A lead byte takes its full length with it, whatever follows: in "x\xE2" "ABc" the three-byte
    // lead swallows A and B, which leaves "xc". A stray continuation byte takes the next byte
    // along, so "A\x80" "BC" becomes "AC", but a five-byte lead drops only itself.
    for (const auto& c : cases)
        EXPECT_EQ(c.out, GRestFontServerProxy::SanitizeName(c.in)) << c.name;
}
