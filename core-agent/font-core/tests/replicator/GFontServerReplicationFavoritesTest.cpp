// Favourites and smart searches replicated against the fake font server:
// who wins a conflict (one table of cases each), what an unchanged list or
// a failure leaves, and the smart-set changes made while a pass runs.

#include "FcReplicationEngineTestSupport.h"

#include <functional>
#include <utility>

#include "GFontServerLibrary.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GStringUtils.h"

namespace
{
// These stamps share one fixed-width UTC form, so their text order is also their time order: kMar,
// kApr, kMay1, kMay2. The favourites tests use the March and April pair, the smart search tests
// the May pair.
const char* const kMay1 = "2016-05-01T08:00:00.000Z";
const char* const kMay2 = "2016-05-02T08:00:00.000Z";
const char* const kMar = "2016-03-01T10:00:00.000Z";
const char* const kApr = "2016-04-01T10:00:00.000Z";
const char* const kQuery =
    "<custom-find criteria=\"Any\"><query-term target=\"favorite\" operator=\"Matches\" value=\"1\" /></custom-find>";

// Local state is written straight into the tables and server state through the fake server's
// Apply, so a test picks the flags and dates on both sides itself. It then runs a pass and reads
// both sides back as short strings, with a marker such as "{none}" or "{gone}" where nothing is
// found.
class GFontServerReplicationFavoritesTest : public FcFakeServerEngineTest<>
{
protected:
    void SetUp() override
    {
        FcFakeServerEngineTest::SetUp();
        // Points the shared connection manager at this test's own database file, so code that goes
        // through the singleton and code that uses m_db work on the same data.
        ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().SetDatabase(GFileSystemSpec(m_strPath), m_spSchema));
        AddFaceParents();
        // AddFace puts its faces into library 10, so the library has to exist before a test adds
        // one.
        AddLibrary(10, kWorkgroupType_LocalPersonal, "Mine");
    }
    // The face must have been added already, since the identifier is looked up from its id in the
    // database. FavoriteJSON and ServerFlag both rely on this text to tie a server record to a
    // local face.
    std::string Identifier(int face)
    {
        std::string identifier;
        EXPECT_EQ(0u, GOrchidraSql::GetFontIdentifierFromFontID(m_db, face, identifier));
        return identifier;
    }
    void AddFace(int face)
    {
        AddFaceRow(face, "PS" + std::to_string(face), kLocationType_Vault);
        AddToLibrary(face, 10);
    }
    // A row with uploaded false stands for a mark still waiting to be sent; a pass that has sent
    // it leaves the column at 1. The row belongs to user 0.
    void AddFavorite(int face, bool favorite, const std::string& date, bool uploaded)
    {
        Exec("INSERT INTO Favorite (FontFace_id, User_id, is_favorite, uploaded, date_updated) VALUES (" +
             std::to_string(face) + ", 0, " + (favorite ? "1" : "0") + ", " + (uploaded ? "1" : "0") + ", " +
             Quoted(date) + ");");
    }
    // The values go in without escaping, so an identifier must hold no quotes or backslashes.
    static std::string FavoriteJSON(const std::string& identifier, bool favorite, const std::string& date)
    {
        return "{\"font_identifier\":\"" + identifier + "\",\"is_favorite\":" + (favorite ? "true" : "false") +
               ",\"date_updated\":\"" + date + "\"}";
    }
    void PutServerFavorites(const std::vector<std::string>& favorites)
    {
        std::string list;
        // The comma goes in front of each record but the first, so an empty vector gives a valid
        // empty list.
        for (const std::string& favorite : favorites)
            list += (list.empty() ? "" : ",") + favorite;
        ASSERT_EQ(200, mServer->Apply("PUT", "favorites", "{\"font_favorites\":[" + list + "]}"));
    }
    // "flag|uploaded|date" of the face's row; "{none}" without one.
    std::string FavoriteRow(int face)
    {
        // The lookup goes by face alone, which is enough because AddFavorite writes rows for user
        // 0 only.
        const std::string row = Text(
            "SELECT is_favorite || '|' || uploaded || '|' || date_updated FROM Favorite "
            "WHERE FontFace_id = " +
            std::to_string(face));
        return row;
    }
    // The server's flag for the face: "true", "false" or "{none}".
    std::string ServerFlag(int face)
    {
        const std::string json = mServer->GetResourceJSON("favorites");
        // The search needs is_favorite to follow font_identifier directly and without spaces, the
        // layout FavoriteJSON writes. With another layout the result would be "{none}" even for a
        // stored record.
        const std::string key = "\"font_identifier\":\"" + Identifier(face) + "\",\"is_favorite\":";
        const size_t at = json.find(key);
        if (at == std::string::npos)
            return "{none}";
        // Takes four characters if the value starts with "true", otherwise five, the length of
        // "false".
        return json.substr(at + key.size(), json.compare(at + key.size(), 4, "true") == 0 ? 4 : 5);
    }

    // An empty uuid stands for a smart set the server has not been told of; uploaded false marks a
    // change that still has to be sent.
    void AddSmartSet(int id, const std::string& name, const std::string& uuid, const std::string& date, bool uploaded,
                     bool locked = false, const std::string& query = kQuery)
    {
        Exec(
            "INSERT INTO FontSmartSet (id, name, query_terms, isLocked, is_uploaded, date_updated, "
            "serverAssignedUuid) VALUES (" +
            std::to_string(id) + ", " + Quoted(name) + ", " + Quoted(query) + ", " + (locked ? "1" : "0") + ", " +
            (uploaded ? "1" : "0") + ", " + Quoted(date) + ", " + Quoted(uuid) + ");");
    }
    // A smart search as the server keeps it (its query escaped).
    void PutServerSmartSearch(const std::string& uuid, const std::string& name, const std::string& query,
                              const std::string& date)
    {
        // The query holds double quotes that would end the JSON string early, so it cannot go in
        // raw. The name is not escaped and must hold no quotes.
        std::string body =
            "{\"name\":\"" + name + "\",\"query\":\"" + GStringUtils::EscapeRequiredXMLEntities(query) + "\"";
        // An empty date leaves the key out altogether instead of sending an empty value, which
        // gives the undated record one test needs.
        if (!date.empty())
            body += ",\"date_updated\":\"" + date + "\"";
        ASSERT_EQ(200, mServer->Apply("PUT", "smartsearches/" + uuid, body + "}"));
    }
    // "name|uploaded|date" of a smart set; "{gone}" without it.
    std::string SmartSetRow(int id)
    {
        const std::string row = Text(
            "SELECT name || '|' || is_uploaded || '|' || date_updated FROM FontSmartSet "
            "WHERE id = " +
            std::to_string(id));
        // A missing row reads the same as a missing server entry in ServerName, so one expected
        // word serves both sides.
        return row == "{none}" ? "{gone}" : row;
    }
    // The next GET of the list is answered as unchanged.
    static SFakeServerFault Unchanged(const std::string& path)
    {
        SFakeServerFault fault;
        fault.method = "GET";
        fault.path = path;
        fault.status = 304;
        // The fault is used up by one GET, so a later pass sees the real list again.
        fault.times = 1;
        return fault;
    }
    std::string ServerName(const std::string& uuid)
    {
        const std::string json = mServer->GetResourceJSON("smartsearches/" + uuid);
        if (json.empty())
            return "{gone}";
        // Eight is the length of the key with its colon and opening quote; the name runs from
        // there to the next quote.
        const size_t at = json.find("\"name\":\"") + 8;
        return json.substr(at, json.find('"', at) - at);
    }
};
}  // namespace

TEST_F(GFontServerReplicationFavoritesTest, AFavouriteConflictGoesToTheStrictlyNewerSide)
{
    // A null serverDate means the server has no record for the face. With hasLocal false, the
    // other local fields are not used.
    struct SCase
    {
        const char* name;
        int face;
        bool hasLocal;
        bool localFlag;
        const char* localDate;
        bool localUploaded;
        bool serverFlag;
        const char* serverDate;
        std::string expectedRow;
        const char* expectedServer;
    };
    // In the first case the local row is 0 from March and unsent while the server says 1 from
    // April, so the row ends as "1|1|" with the April date. In the second both dates are March, so
    // the local 0 stays and the server's flag turns to false. The uploaded column ends at 1
    // throughout, whether the mark was sent or taken from the server.
    const SCase cases[] = {
        {"a newer server record wins and the local change is not sent", 1, true, false, kMar, false, true, kApr,
         "1|1|" + std::string(kApr), "true"},
        {"equal dates keep the local mark, which is then sent", 2, true, false, kMar, false, true, kMar,
         "0|1|" + std::string(kMar), "false"},
        {"a newer local mark is kept and sent", 3, true, true, kApr, false, false, kMar, "1|1|" + std::string(kApr),
         "true"},
        {"a record for a font without a row makes one", 4, false, false, "", false, true, kMar,
         "1|1|" + std::string(kMar), "true"},
        {"a local mark the server lacks is sent", 5, true, true, kMar, false, false, nullptr,
         "1|1|" + std::string(kMar), "true"},
    };
    std::vector<std::string> server;
    for (const SCase& c : cases)
    {
        // The face comes first, because Identifier reads its row for the server record below.
        AddFace(c.face);
        if (c.hasLocal)
            AddFavorite(c.face, c.localFlag, c.localDate, c.localUploaded);
        if (c.serverDate != nullptr)
            server.push_back(FavoriteJSON(Identifier(c.face), c.serverFlag, c.serverDate));
    }
    // A record for a font this database lacks is skipped.
    server.insert(server.begin(), FavoriteJSON("Nobody:CRV:F:CRV:1:CRV:1:CRV:2:CRV:5", true, kMar));
    // The unknown font leads the list, so a pass that gave up at that record would leave the cases
    // behind it unapplied and fail their checks.
    PutServerFavorites(server);

    ASSERT_EQ(0u, mEngine->ReplicateFavorites());
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.expectedRow, FavoriteRow(c.face)) << c.name;
        EXPECT_EQ(c.expectedServer, ServerFlag(c.face)) << c.name;
    }
}

TEST_F(GFontServerReplicationFavoritesTest, AnUnchangedListStillSendsTheWaitingMarksAndAFailedFetchSendsNothing)
{
    AddFace(1);
    AddFace(2);
    PutServerFavorites({FavoriteJSON(Identifier(1), true, kMar)});
    ASSERT_EQ(0u, mEngine->ReplicateFavorites());
    ASSERT_EQ("1|1|" + std::string(kMar), FavoriteRow(1));
    // A newer record the server hides behind "unchanged" is not applied, but
    // the waiting local mark still goes.
    PutServerFavorites({FavoriteJSON(Identifier(1), false, kApr)});
    // The fault matches GET alone, so sending the waiting mark is not disturbed.
    mServer->InjectFault(Unchanged("favorites"));
    AddFavorite(2, true, kApr, false);
    ASSERT_EQ(0u, mEngine->ReplicateFavorites());
    // Had the hidden record been applied, the row would read "0|1|" with the April date.
    EXPECT_EQ("1|1|" + std::string(kMar), FavoriteRow(1));
    EXPECT_EQ("1|1|" + std::string(kApr), FavoriteRow(2));
    EXPECT_EQ("true", ServerFlag(2));

    // Not logged in: nothing is sent.
    AddFace(3);
    AddFavorite(3, true, kApr, false);
    // An empty user makes the pass return kNotLoggedIn.
    mSession->user.clear();
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, mEngine->ReplicateFavorites());
    // The uploaded column must stay 0, or the mark would no longer count as waiting and would be
    // lost to later passes.
    EXPECT_EQ("1|0|" + std::string(kApr), FavoriteRow(3));
    EXPECT_EQ("{none}", ServerFlag(3));
}

TEST_F(GFontServerReplicationFavoritesTest, ASmartSearchConflictGoesToTheServerUnlessTheLocalRowIsNewer)
{
    // The operator is already an entity inside the XML, and PutServerSmartSearch escapes the whole
    // query on top of that. Reading it back must take off just the outer layer.
    const std::string lessThan =
        "<custom-find criteria=\"Any\"><query-term target=\"size\" operator=\"&lt;\" "
        "value=\"9\" /></custom-find>";
    // An empty localUuid means the smart set has never been on the server; its uuid is then read
    // from the row after the pass.
    struct SCase
    {
        const char* name;
        int id;
        const char* localName;
        std::string localUuid;
        const char* localDate;
        bool uploaded;
        bool locked;
        const char* serverName;  // null: not on the server
        const char* serverDate;
        std::string expectedRow;
        const char* expectedServerName;
    };
    // The uploaded flag, not the date, decides what is sent: "Mine" is newer than "Theirs" but
    // already uploaded, so the two sides stay different, while "Changed" is unsent and replaces
    // "Before". An uploaded row missing from the server's list is deleted, unlike the locked one.
    // "Brand New" has its uuid after the pass, though its is_uploaded still reads 0.
    const SCase cases[] = {
        {"the server's later rename wins", 1, "Old", TestUuidText(1), kMay1, true, false, "Renamed", kMay2,
         "Renamed|1|" + std::string(kMay2), "Renamed"},
        {"a later local name stays", 2, "Mine", TestUuidText(2), kMay2, true, false, "Theirs", kMay1,
         "Mine|1|" + std::string(kMay2), "Theirs"},
        {"a local change is sent first and stays", 3, "Changed", TestUuidText(3), kMay2, false, false, "Before", kMay1,
         "Changed|1|" + std::string(kMay2), "Changed"},
        {"a shared smart set the server dropped goes", 4, "Dropped", TestUuidText(4), kMay1, true, false, nullptr,
         nullptr, "{gone}", "{gone}"},
        {"a locked smart set is neither sent nor deleted", 5, "Built In", TestUuidText(5), kMay1, false, true, nullptr,
         nullptr, "Built In|0|" + std::string(kMay1), "{gone}"},
        {"a new local smart set is created on the server", 6, "Brand New", "", kMay1, false, false, nullptr, nullptr,
         "Brand New|0|" + std::string(kMay1), "Brand New"},
    };
    for (const SCase& c : cases)
    {
        AddSmartSet(c.id, c.localName, c.localUuid, c.localDate, c.uploaded, c.locked);
        if (c.serverName != nullptr)
            PutServerSmartSearch(c.localUuid, c.serverName, kQuery, c.serverDate);
    }
    // New on the server: one with a "<" in its query, one without a date.
    PutServerSmartSearch(TestUuidText(7), "Small", lessThan, kMay1);
    PutServerSmartSearch(TestUuidText(8), "Undated", kQuery, "");
    // Deleted here while the server was away: the server hears of it first.
    PutServerSmartSearch(TestUuidText(9), "Deleted Here", kQuery, kMay1);
    // If the list were applied before this deletion was sent, the smart set would come back as a
    // new one from the server.
    Exec("INSERT INTO DeletedSmartSets (uuid) VALUES ('" + TestUuidText(9) + "');");

    ASSERT_EQ(0u, mEngine->ReplicateSmartSearches());
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.expectedRow, SmartSetRow(c.id)) << c.name;
        // The uuid of the new smart set is known only after the pass has stored it in the row.
        const std::string uuid =
            c.localUuid.empty() ? Text("SELECT serverAssignedUuid FROM FontSmartSet WHERE id = " + std::to_string(c.id))
                                : c.localUuid;
        EXPECT_EQ(c.expectedServerName, ServerName(uuid)) << c.name;
    }
    // The server's entities are turned back: the stored query is XML again.
    EXPECT_EQ("Small|1|<custom-find",
              Text("SELECT name || '|' || is_uploaded || '|' || substr(query_terms, 1, 12) FROM "
                   "FontSmartSet WHERE serverAssignedUuid = '" +
                   TestUuidText(7) + "'"));
    // The server record carried no date, yet the row must have one. The comparison is by text, so
    // the 2016 stamps used elsewhere would not pass.
    EXPECT_EQ(1, Count("FontSmartSet WHERE serverAssignedUuid = '" + TestUuidText(8) + "' AND date_updated > '2020'"));
    EXPECT_EQ("{gone}", ServerName(TestUuidText(9)));
    EXPECT_EQ(0, Count("FontSmartSet WHERE serverAssignedUuid = '" + TestUuidText(9) + "'"));
    // The waiting deletion is cleared once the server has taken it, so it is not sent again.
    EXPECT_EQ(0, Count("DeletedSmartSets"));
}

TEST_F(GFontServerReplicationFavoritesTest, AnUnchangedOrUnfinishedSmartSearchListDeletesNothing)
{
    // The row is marked as uploaded, the state in which absence from a complete server list means
    // deletion. That makes its survival in the passes below a real check.
    AddSmartSet(1, "Shared", TestUuidText(1), kMay1, true);
    PutServerSmartSearch(TestUuidText(1), "Shared", kQuery, kMay1);
    ASSERT_EQ(0u, mEngine->ReplicateSmartSearches());
    // The server drops it behind "unchanged": nothing is deleted, a new
    // local smart set is still created on the server.
    ASSERT_EQ(200, mServer->Apply("DELETE", "smartsearches/" + TestUuidText(1), ""));
    mServer->InjectFault(Unchanged("smartsearches"));
    AddSmartSet(2, "Fresh", "", kMay1, false);
    ASSERT_EQ(0u, mEngine->ReplicateSmartSearches());
    EXPECT_EQ("Shared|1|" + std::string(kMay1), SmartSetRow(1));
    EXPECT_EQ("Fresh", ServerName(Text("SELECT serverAssignedUuid FROM FontSmartSet WHERE id = 2")));
    // The server refuses a new one (an unreachable server is forgiven, a
    // refusal is not): the dropped one stays until a pass completes.
    AddSmartSet(3, "Refused", "", kMay1, false);
    SFakeServerFault refused;
    refused.method = "POST";
    refused.path = "smartsearches";
    refused.kind = EFakeServerFault::kValidationErrors;
    mServer->InjectFault(refused);
    // The "unchanged" answer was used up by the pass before, so here it is the refused creation
    // that keeps the dropped smart set from being deleted.
    EXPECT_NE(0u, mEngine->ReplicateSmartSearches());
    EXPECT_EQ("Shared|1|" + std::string(kMay1), SmartSetRow(1));
    // An answer without its list deletes nothing either.
    mServer->ClearFaults();
    SFakeServerFault noList;
    noList.method = "GET";
    noList.path = "smartsearches";
    noList.kind = EFakeServerFault::kMissingListKey;
    mServer->InjectFault(noList);
    // A missing list has to count as an error. Read as an empty list, it would delete the shared
    // smart sets.
    EXPECT_EQ(GFontServerProxy::kServerError, mEngine->ReplicateSmartSearches());
    EXPECT_EQ("Shared|1|" + std::string(kMay1), SmartSetRow(1));
    mServer->ClearFaults();
    // With no faults left the same row does go, which shows that the earlier passes held the
    // deletion back rather than missed the change.
    ASSERT_EQ(0u, mEngine->ReplicateSmartSearches());
    EXPECT_EQ("{gone}", SmartSetRow(1));
    // A removal that came from the server must not be queued as if the user had made it here.
    EXPECT_EQ(0, Count("DeletedSmartSets"));
}

TEST_F(GFontServerReplicationFavoritesTest, AChangeMadeWhileThePassRunsStaysPendingForTheNextPass)
{
    // The user renames the smart set after the pass sent the changed ones
    // and before the server's list is applied.
    class FcRenamingProxy : public FcRecordingFontServerProxy
    {
    public:
        TUInt32 GetSmartSearches(GFontServerSmartSearchCollection& searches, std::string& etag) override
        {
            // The hook is emptied before it is called, so it fires for one fetch and later passes
            // run undisturbed. An empty hook is skipped.
            if (before)
                std::exchange(before, nullptr)();
            return FcRecordingFontServerProxy::GetSmartSearches(searches, etag);
        }
        std::function<void()> before;
    };
    // The hook is set on this object after the engine has been built on it, so the engine must
    // work with this very proxy. Being declared first, the proxy also outlives the local engine
    // pointer.
    FcRenamingProxy proxy;
    auto engine = std::make_shared<FcFakeServerEngine>(proxy);
    GFontServerReplicationManager::SetSharedInstance(engine);
    AddSmartSet(1, "Before", TestUuidText(1), kMay1, true);
    PutServerSmartSearch(TestUuidText(1), "Before", kQuery, kMay1);
    // This pass runs without a hook and brings both sides to the same state.
    ASSERT_EQ(0u, engine->ReplicateSmartSearches());
    PutServerSmartSearch(TestUuidText(1), "Server Side", kQuery, kMay2);
    // The assertion returns from the lambda only, so a failed rename is reported but the fetch
    // still goes on.
    proxy.before = [&] { ASSERT_EQ(0u, GOrchidraSql::RenameSmartSet(m_db, 1, "User Name")); };
    ASSERT_EQ(0u, engine->ReplicateSmartSearches());
    // The server's May 2 record must not overwrite the rename, which would give "Server Side:1".
    // The 0 matters as much: with "User Name:1" the change would look sent and never reach the
    // server.
    EXPECT_EQ("User Name:0", Text("SELECT name || ':' || is_uploaded FROM FontSmartSet WHERE id = 1"));
    // The next pass sends it.
    ASSERT_EQ(0u, engine->ReplicateSmartSearches());
    EXPECT_EQ("User Name", ServerName(TestUuidText(1)));
    EXPECT_EQ("User Name:1", Text("SELECT name || ':' || is_uploaded FROM FontSmartSet WHERE id = 1"));
}
