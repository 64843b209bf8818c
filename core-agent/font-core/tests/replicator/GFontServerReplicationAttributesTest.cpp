// Attribute values and their relations to fonts, replicated against the fake
// font server: who wins a conflict (one table of cases each), what a list
// the server answers as unchanged, without its list key, or with an
// unreadable entry does, and what a long list commits on the way.

#include "FcReplicationEngineTestSupport.h"

#include <functional>

#include "GSqliteDatabaseConnMgr.h"

namespace
{
// The three dates rise by a month each, so a case picks the newer side by picking a constant.
// Expected rows compare the stored text, so a pass has to write a date back in exactly this form,
// milliseconds and Z included.
const char* const kJan = "2016-01-01T00:00:00.000Z";
const char* const kFeb = "2016-02-01T00:00:00.000Z";
const char* const kMar = "2016-03-01T00:00:00.000Z";

// A server attribute value.
std::string ValueJSON(const std::string& uuid, const std::string& name, const std::string& date, bool locked = false)
{
    // The arguments are pasted in without escaping, so a name with a quote or a backslash would
    // break the JSON. The UUID is not checked either, which lets a test build an unreadable entry.
    return "{\"uuid\":\"" + uuid + "\",\"name\":\"" + name + "\",\"date_updated\":\"" + date +
           "\",\"is_locked\":" + (locked ? "true" : "false") + "}";
}

std::string RelationJSON(const std::string& uuid, const std::string& fontIdentifier, const std::string& date)
{
    return "{\"metadata_uuid\":\"" + uuid + "\",\"font_identifier\":\"" + fontIdentifier + "\",\"date_updated\":\"" +
           date + "\"}";
}

// Tests fill the local tables with raw SQL and the fake server through Apply, run a pass on
// mEngine, and then compare rows as short strings. Raw SQL lets a test set the uploaded flag and
// the date independently of each other.
class GFontServerReplicationAttributesTest : public FcFakeServerEngineTest<>
{
protected:
    void SetUp() override
    {
        FcFakeServerEngineTest::SetUp();
        // The pass's connection is this thread's; a second one reads what
        // was committed.
        ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().SetDatabase(GFileSystemSpec(m_strPath), m_spSchema));
    }

    // A value row of a table ("FontFoundry", "FontKeyword", ...).
    void AddValue(const std::string& table, int id, const std::string& name, const std::string& uuid,
                  const std::string& date, bool uploaded, bool locked = false)
    {
        const std::string column = ValueColumn(table);
        // The insert names isLocked for every table but FontKeyword, so the locked argument has no
        // effect on a tag. For a foundry with id 11, uploaded and not locked, the values end in ",
        // 1, 0"; for a tag they end in ", 1".
        const bool lockable = table != "FontKeyword";
        Exec("INSERT INTO " + table + " (id, " + column + ", serverAssignedUuid, date_updated, uploaded" +
             (lockable ? ", isLocked" : "") + ") VALUES (" + std::to_string(id) + ", " + Quoted(name) + ", " +
             Quoted(uuid) + ", " + Quoted(date) + ", " + (uploaded ? "1" : "0") +
             (lockable ? std::string(", ") + (locked ? "1" : "0") : "") + ");");
    }
    static std::string ValueColumn(const std::string& table)
    {
        return table == "FontKeyword" ? "keyword" : table == "FontStyle" ? "style" : "value";
    }
    // "name|uuid|uploaded|date" of the row of a table's id; "{gone}" without one.
    std::string ValueRow(const std::string& table, int id)
    {
        // In SQL a concatenation with a NULL part is NULL as a whole, so the row is readable only
        // if no column is NULL. AddValue stores a missing UUID as an empty string, which shows as
        // two bars in a row: "Local||1|" and the date.
        const std::string row = Text("SELECT " + ValueColumn(table) +
                                     " || '|' || serverAssignedUuid || '|' || uploaded || '|' || date_updated FROM " +
                                     table + " WHERE id = " + std::to_string(id));
        return row == "{none}" ? "{gone}" : row;
    }
    // Apply changes the fake server without going through the client, so these PUTs do not turn up
    // in Requests. An empty vector still sends the list key with an empty list, which is a
    // different case from an answer that lacks the key.
    void PutServerValues(const std::string& category, const std::vector<std::string>& values)
    {
        std::string list;
        for (const std::string& value : values)
            list += (list.empty() ? "" : ",") + value;
        ASSERT_EQ(200, mServer->Apply("PUT", "metadata/" + category, "{\"metadata_collection\":[" + list + "]}"));
    }
    std::vector<std::string> Requests(const std::string& method)
    {
        std::vector<std::string> paths;
        // A log line reads as method, space, path, and the lines keep the order of the requests.
        // The rfind from position 0 is a prefix test, so "GET metadata/tags" yields
        // "metadata/tags" for GET and nothing for PUT.
        for (const std::string& line : Log())
            if (line.rfind(method + " ", 0) == 0)
                paths.push_back(line.substr(method.size() + 1));
        return paths;
    }

    // Faces 1-3 in the vault in a font-server library (shared), face 4 in a
    // local library only.
    void AddSharedFaces()
    {
        // The faces' own values are no user's change to send.
        AddFaceParents();
        Exec("UPDATE FontFoundry SET uploaded = 1; UPDATE FontClassification SET uploaded = 1;");
        AddLibrary(10, kWorkgroupType_FontServer, "Shared");
        Exec("UPDATE FontWorkgroup SET serverAssignedUuid = '" + TestUuidText(900) + "' WHERE id = 10");
        AddLibrary(11, kWorkgroupType_LocalPersonal, "Mine");
        // Face 4 goes to the local library alone and so serves as the control: a pass that touched
        // fonts outside the shared library would show up in its links.
        for (int face = 1; face <= 4; ++face)
        {
            AddFaceRow(face, "PS" + std::to_string(face), kLocationType_Vault);
            AddToLibrary(face, face == 4 ? 11 : 10);
        }
    }
    // Server relations name a font by this identifier and not by its local id, so the face row
    // must exist before a relation is built. EXPECT is used because ASSERT cannot return from a
    // function with a result.
    std::string Identifier(int face)
    {
        std::string identifier;
        EXPECT_EQ(0u, GOrchidraSql::GetFontIdentifierFromFontID(m_db, face, identifier));
        return identifier;
    }
    void PutServerRelations(const std::string& category, const std::vector<std::string>& relations)
    {
        std::string list;
        for (const std::string& relation : relations)
            list += (list.empty() ? "" : ",") + relation;
        ASSERT_EQ(200,
                  mServer->Apply("PUT", "metadata/" + category + "/fonts", "{\"metadata_collection\":[" + list + "]}"));
    }
    std::string Links(const std::string& table, const std::string& column, const std::string& extra = "")
    {
        // Each link reads face>value:uploaded, so "1>12:1" is face 1 with value 12, already sent.
        // The inner ORDER BY gives the joined text a stable order, and IFNULL turns the NULL that
        // group_concat yields for no rows into an empty string. The extra SQL is appended to each
        // link.
        return Text("SELECT IFNULL(group_concat(x, ','), '') FROM (SELECT FontFace_id || '>' || " + column +
                    " || ':' || uploaded" + extra + " AS x FROM " + table + " ORDER BY FontFace_id, " + column + ")");
    }
};
}  // namespace

// All cases share one pass, each with its own row id, because a category is replicated as a whole
// list: a case without a server value is tested by its absence from the list that carries the
// others.
TEST_F(GFontServerReplicationAttributesTest, AValueConflictIsSettledByTheDateAndAListReplacesTheServersRows)
{
    struct SCase
    {
        const char* name;
        const char* table;
        int id;
        const char* localName;
        std::string localUuid;
        const char* localDate;
        bool uploaded;
        bool locked;
        std::string serverValue;  // empty: the server's list lacks it
        std::string expected;
    };
    // The name match overrides the date rule: Mono has no UUID and the newer local date kMar, yet
    // it ends with the server's UUID and kJan. Script New differs in being pending (uploaded 0):
    // it is sent before the list is read, so its content and kMar survive and only the flag turns
    // to 1.
    const SCase cases[] = {
        {"the server's newer value wins", "FontFoundry", 11, "Serif", TestUuidText(1), kJan, true, false,
         ValueJSON(TestUuidText(1), "Serif Pro", kFeb), "Serif Pro|" + TestUuidText(1) + "|1|" + kFeb},
        {"a newer local value keeps its content", "FontFoundry", 12, "Slab", TestUuidText(2), kFeb, true, false,
         ValueJSON(TestUuidText(2), "Slab Old", kJan), "Slab|" + TestUuidText(2) + "|1|" + kFeb},
        {"equal dates go to the server", "FontFoundry", 13, "Grot", TestUuidText(3), kJan, true, false,
         ValueJSON(TestUuidText(3), "Grotesk", kJan), "Grotesk|" + TestUuidText(3) + "|1|" + kJan},
        {"a local value of the same name takes the server's UUID", "FontFoundry", 14, "Mono", "", kMar, true, false,
         ValueJSON(TestUuidText(4), "Mono", kJan), "Mono|" + TestUuidText(4) + "|1|" + kJan},
        {"a pending local change is sent first and stays", "FontFoundry", 15, "Script New", TestUuidText(5), kMar,
         false, false, ValueJSON(TestUuidText(5), "Script", kJan), "Script New|" + TestUuidText(5) + "|1|" + kMar},
        {"a value the server dropped goes", "FontFoundry", 16, "Gone", TestUuidText(6), kJan, true, false, "",
         "{gone}"},
        {"a locked value the server dropped stays", "FontFoundry", 17, "Kept", TestUuidText(7), kJan, true, true, "",
         "Kept|" + TestUuidText(7) + "|1|" + kJan},
        {"a value the server never saw stays", "FontFoundry", 18, "Local", "", kJan, true, false, "",
         "Local||1|" + std::string(kJan)},
        // The tags' list is empty: every tag the server knew goes.
        {"a tag the server dropped goes", "FontKeyword", 21, "bold", TestUuidText(21), kJan, true, false, "", "{gone}"},
        {"a tag the server never saw stays", "FontKeyword", 22, "mine", "", kJan, true, false, "",
         "mine||1|" + std::string(kJan)},
    };
    // One vector is enough because the tag cases have no server value. A tag case that had one
    // would land in the foundries' list here and would need a list of its own.
    std::vector<std::string> foundries;
    for (const SCase& c : cases)
    {
        AddValue(c.table, c.id, c.localName, c.localUuid, c.localDate, c.uploaded, c.locked);
        if (!c.serverValue.empty())
            foundries.push_back(c.serverValue);
    }
    // No local row has this UUID or name, so the pass has to insert it.
    foundries.push_back(ValueJSON(TestUuidText(8), "Brand New", kFeb));
    PutServerValues("foundries", foundries);
    PutServerValues("tags", {});

    ASSERT_EQ(0u, mEngine->ReplicateAllAttributes());
    for (const SCase& c : cases)
        EXPECT_EQ(c.expected, ValueRow(c.table, c.id)) << c.name;
    // The database picks the id of the inserted row, so it is looked up by its UUID instead of
    // through ValueRow.
    EXPECT_EQ(
        "Brand New|1|" + std::string(kFeb),
        Text("SELECT value || '|' || uploaded || '|' || date_updated FROM FontFoundry WHERE serverAssignedUuid = '" +
             TestUuidText(8) + "'"));
    // The name match must update the existing row; an insert next to it would give 2 here.
    EXPECT_EQ(1, Count("FontFoundry WHERE value = 'Mono'"));
    // Only the pending value was sent, and it reached the server.
    EXPECT_EQ((std::vector<std::string>{"metadata/foundries"}), Requests("PUT"));
    EXPECT_NE(std::string::npos, mServer->GetResourceJSON("metadata/foundries").find("Script New"));
    // Every category's ETag is stored, so the next pass reads 304s and
    // writes nothing: a local edit the server never heard of stays.
    Exec("UPDATE FontFoundry SET value = 'Edited' WHERE id = 11");
    // Clearing the log leaves only the second pass's requests for the header check below. The edit
    // before it keeps uploaded at 1, so it is not sent as a pending change, and applying the list
    // again would turn the name back to Serif Pro.
    mServer->ClearRequests();
    ASSERT_EQ(0u, mEngine->ReplicateAllAttributes());
    EXPECT_EQ("Edited|" + TestUuidText(1) + "|1|" + kFeb, ValueRow("FontFoundry", 11));
    for (const SFakeServerRequest& request : mServer->GetRequests())
        EXPECT_TRUE(request.HasHeader("If-None-Match")) << request.path;
}

// The cases run one after another on the same database and server, and after each one both probe
// rows must read as they did at the start. The last path fetched tells where the pass stopped.
TEST_F(GFontServerReplicationAttributesTest, AFaultyListFailsItsCategoryBeforeAnythingIsWrittenAndStopsTheRest)
{
    // Both rows carry a server UUID and are not locked, so a list wrongly taken as empty would
    // delete them.
    AddValue("FontFoundry", 11, "Serif", TestUuidText(1), kJan, true);
    AddValue("FontKeyword", 21, "bold", TestUuidText(21), kJan, true);
    struct SCase
    {
        const char* name;
        std::function<void()> inject;
        TUInt32 expected;
        const char* lastFetched;  // the categories after it are not asked for
    };
    // In the first case the second entry is readable and newer than row 11, so applying it would
    // rename Serif to X. The login case must stay last, since it clears the session's user and
    // nothing in the loop sets it again.
    const SCase cases[] = {
        {"an unreadable UUID",
         [&] {
             PutServerValues("foundries",
                             {ValueJSON("not-a-uuid", "Odd", kFeb), ValueJSON(TestUuidText(1), "X", kMar)});
         },
         GUuid::kInvalidUUIDFormat, "metadata/foundries"},
        {"an answer without its list",
         [&]
         {
             // The unreadable entry from the case before has to be off the list, because foundries
             // must succeed here for the pass to get as far as tags.
             ASSERT_EQ(200, mServer->Apply("PATCH", "metadata/foundries",
                                           "{\"metadata_collection\":[{\"uuid\":\"not-a-uuid\"}]}"));
             // The first case also left X with kMar under this UUID. Putting back Serif with kJan
             // lets the foundries' list be applied and still leave row 11 as expected.
             PutServerValues("foundries", {ValueJSON(TestUuidText(1), "Serif", kJan)});
             SFakeServerFault fault;
             fault.method = "GET";
             fault.path = "metadata/tags";
             fault.kind = EFakeServerFault::kMissingListKey;
             mServer->InjectFault(fault);
         },
         GFontServerProxy::kServerError, "metadata/tags"},
        {"nobody logged in", [&] { mSession->user.clear(); }, GOrchidraServerFacade::kNotLoggedIn, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mServer->ClearFaults();
        mServer->ClearRequests();
        // Without stored ETags each case has its lists answered in full; a 304 would skip the very
        // list the case is about.
        Exec("DELETE FROM ReplicationETags;");
        // The injection runs after the resets above, which would otherwise wipe the fault it sets
        // up.
        c.inject();
        EXPECT_EQ(c.expected, mEngine->ReplicateAllAttributes());
        EXPECT_EQ("Serif|" + TestUuidText(1) + "|1|" + kJan, ValueRow("FontFoundry", 11));
        EXPECT_EQ("bold|" + TestUuidText(21) + "|1|" + kJan, ValueRow("FontKeyword", 21));
        const std::vector<std::string> fetched = Requests("GET");
        EXPECT_EQ(c.lastFetched[0] == 0 ? "" : c.lastFetched, fetched.empty() ? "" : fetched.back());
        // A stored ETag for a failed category would make the next pass read a 304 and never take
        // up the list. The login case has no path, and its pattern would match any key, so it is
        // left out.
        if (c.lastFetched[0] != 0)
        {
            EXPECT_EQ(0,
                      Count("ReplicationETags WHERE key LIKE '%" + std::string(c.lastFetched) + "' AND value != ''"));
        }
    }
}

// The engine overrides the write of a single value and looks at the table from outside just before
// each one, which makes the commits in the middle of the pass visible.
TEST_F(GFontServerReplicationAttributesTest, ALongListIsCommittedAHundredValuesAtATime)
{
    // Counts, at each write, the values another connection already sees.
    class FcCountingEngine : public FcFakeServerEngine
    {
    public:
        using FcFakeServerEngine::FcFakeServerEngine;
        TUInt32 UpsertAttribute(const std::string& table, const std::string& column, bool lockable, const GUuid& uuid,
                                const std::string& name, const GDateTime& date, bool locked) override
        {
            // A new connection sees only committed rows, whereas the pass's own connection would
            // also count those of its open transaction.
            GSqliteDatabase other(schema);
            EXPECT_EQ(0u, other.Open(GFileSystemSpec(path), false));
            // The count is taken before the base class writes, so seen[n] is what was committed
            // before value n, counted from 0. The Zq prefix keeps other styles in the table out of
            // the count.
            seen.push_back(std::stoll(QueryText(other, "SELECT COUNT(*) FROM FontStyle WHERE style LIKE 'Zq%'")));
            return FcFakeServerEngine::UpsertAttribute(table, column, lockable, uuid, name, date, locked);
        }
        boost::shared_ptr<GOrchidraSchemaDef> schema;
        std::string path;
        std::vector<long long> seen;
    };
    // This engine is called directly and only for styles; the fixture's mEngine stays installed as
    // the replication manager. The schema and path must be set before the call, because the first
    // write already opens a connection with them.
    FcCountingEngine engine(*mProxy);
    engine.schema = m_spSchema;
    engine.path = m_strPath;
    std::vector<std::string> styles;
    // 250 values make two full hundreds and a rest of 50, so the end of the list does not fall on
    // a commit boundary.
    for (int n = 0; n < 250; ++n)
        styles.push_back(ValueJSON(TestUuidText(1000 + n), "Zq" + std::to_string(n), kJan));
    PutServerValues("styles", styles);
    ASSERT_EQ(0u, engine.ReplicateAttributes(GFontServerAttribute::kStyleCategory, "FontStyle", "style", true,
                                             &GOrchidraSql::DeleteCustomStyles));
    ASSERT_EQ(250u, engine.seen.size());
    // Value 99 is the hundredth and is still written in the first transaction, so nothing is
    // visible yet. The commit falls between it and value 100, and the next one between 199 and
    // 200.
    EXPECT_EQ(0, engine.seen[99]);
    EXPECT_EQ(100, engine.seen[100]);
    EXPECT_EQ(100, engine.seen[199]);
    EXPECT_EQ(200, engine.seen[200]);
    // The rest of 50 never fills a hundred, so the total shows that it is written as well.
    EXPECT_EQ(250, Count("FontStyle WHERE style LIKE 'Zq%'"));
}

// One pass covers foundries, styles and tags, because they differ in what a dropped link leaves
// behind: a foundry falls back to the scanned one, a style stays if it was scanned, and a tag just
// goes.
TEST_F(GFontServerReplicationAttributesTest, TheServersRelationsReplaceThoseOfTheSharedFontsOnly)
{
    // The faces come first because the links below refer to their ids and Identifier reads their
    // rows.
    AddSharedFaces();
    AddValue("FontFoundry", 11, "F One", TestUuidText(1), kJan, true);
    AddValue("FontFoundry", 12, "F Two", TestUuidText(2), kJan, true);
    AddValue("FontStyle", 31, "Wide", TestUuidText(31), kJan, true);
    AddValue("FontKeyword", 41, "tagged", TestUuidText(41), kJan, true);
    AddValue("FontKeyword", 42, "dropped", TestUuidText(42), kJan, true);
    AddValue("FontKeyword", 43, "pending", TestUuidText(43), kJan, true);
    // Face 1: foundry F1, its style Wide added by the user, tags "tagged"
    // and "pending" (not yet sent). Face 2: foundry F1, style Wide read from
    // the file, tag "dropped". Face 3: foundry F2. Face 4 (local library
    // only): tag "dropped".
    Exec("INSERT INTO FontFaceFoundry (FontFace_id, FontFoundry_id, uploaded, date_updated) VALUES (1, 11, 1, '" +
         std::string(kJan) + "'), (2, 11, 1, '" + kJan + "'), (3, 12, 1, '" + kJan + "');");
    Exec(
        "INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned, uploaded, date_updated) VALUES (1, 31, 0, "
        "1, '" +
        std::string(kJan) + "'), (2, 31, 1, 1, '" + kJan + "');");
    Exec("INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id, uploaded, date_updated) VALUES (1, 41, 1, '" +
         std::string(kJan) + "'), (1, 43, 0, '" + kMar + "'), (2, 42, 1, '" + kJan + "'), (4, 42, 1, '" + kJan + "');");
    // The server: F2 now on face 1 (in place of F1), F1 gone from face 2,
    // face 3 keeps F2; no styles; tag "tagged" on face 1 and on a font
    // unknown here, an unknown tag on face 3.
    PutServerRelations("foundries", {RelationJSON(TestUuidText(2), Identifier(1), kFeb),
                                     RelationJSON(TestUuidText(2), Identifier(3), kJan)});
    PutServerRelations("tags", {RelationJSON(TestUuidText(41), Identifier(1), kJan),
                                RelationJSON(TestUuidText(41), "Nobody:CRV:F:CRV:1:CRV:1:CRV:2:CRV:5", kJan),
                                RelationJSON(TestUuidText(99), Identifier(3), kJan)});

    ASSERT_EQ(0u, mEngine->ReplicateAllAttributeRelations());
    struct SCase
    {
        const char* name;
        std::string actual;
        std::string expected;
    };
    // The actual strings are read while this table is built, so it has to stand after the pass.
    // For foundries, face 1 moves from 11 to 12, face 2 from 11 to the scanned 1, and face 3 keeps
    // 12. For tags, face 2 loses 42 while face 4 keeps it, and 43 turns from uploaded 0 to 1.
    const SCase cases[] = {
        // Face 2 falls back to its scanned foundry (1).
        {"foundries: the server's list, a dropped one back to the scanned value",
         Links("FontFaceFoundry", "FontFoundry_id"), "1>12:1,2>1:1,3>12:1"},
        {"styles: a user's dropped style goes, one read from the file stays",
         Links("FontFaceStyle", "FontStyle_id", " || ':' || IsScanned"), "2>31:1:1"},
        // The pending tag was sent first, so the server's list holds it;
        // the local library's font keeps its tag.
        {"tags: the server's list, unknown fonts and values skipped, local fonts untouched",
         Links("FontFaceKeyword", "FontKeyword_id"), "1>41:1,1>43:1,4>42:1"},
        {"the server's date", Text("SELECT date_updated FROM FontFaceFoundry WHERE FontFace_id = 1"), kFeb},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.expected, c.actual) << c.name;
}

// The stages build on one another in a single database: no shared library, then a pass that
// succeeds, then a tags list with an unreadable entry, and last an answer without its list.
TEST_F(GFontServerReplicationAttributesTest, RelationsAreLeftAloneWithoutASharedLibraryOrOnAFaultyList)
{
    // No shared library: the server is not asked.
    ASSERT_EQ(0u, mEngine->ReplicateAllAttributeRelations());
    EXPECT_TRUE(Log().empty());

    AddSharedFaces();
    AddValue("FontKeyword", 41, "tagged", TestUuidText(41), kJan, true);
    Exec("INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id, uploaded, date_updated) VALUES (1, 41, 1, '" +
         std::string(kJan) + "');");
    // Foundries answer 304: the other categories are still read.
    PutServerRelations("foundries", {});
    // The server has no tag relations yet, so this pass removes face 1's link to 41. That is why
    // the link is inserted once more before the last stage.
    ASSERT_EQ(0u, mEngine->ReplicateAllAttributeRelations());
    // The log now starts with the failing pass, so the list of GETs below is that pass alone. Tags
    // come last in it, which shows that the three categories before them went through.
    mServer->ClearRequests();
    // A tag relation with an unreadable date fails the category before any
    // relation is written, and its ETag is not stored.
    PutServerRelations("tags", {RelationJSON(TestUuidText(41), Identifier(2), "yesterday")});
    EXPECT_NE(0u, mEngine->ReplicateAllAttributeRelations());
    EXPECT_EQ((std::vector<std::string>{"metadata/foundries/fonts", "metadata/classifications/fonts",
                                        "metadata/styles/fonts", "metadata/tags/fonts"}),
              Requests("GET"));
    // Face 2 must not have gained the tag from the entry with the unreadable date; face 1's link
    // was already gone.
    EXPECT_EQ("", Links("FontFaceKeyword", "FontKeyword_id"));
    // An answer without its list removes nothing.
    Exec("INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id, uploaded, date_updated) VALUES (1, 41, 1, '" +
         std::string(kJan) + "');");
    // The fault takes the list key out of the answer for tag relations only, so the earlier
    // categories still pass.
    SFakeServerFault fault;
    fault.method = "GET";
    fault.path = "metadata/tags/fonts";
    fault.kind = EFakeServerFault::kMissingListKey;
    mServer->InjectFault(fault);
    EXPECT_EQ(GFontServerProxy::kServerError, mEngine->ReplicateAllAttributeRelations());
    // An empty list removed this same link earlier in the test. A missing one has to count as a
    // server error instead, or a damaged answer would wipe the tags of the shared fonts.
    EXPECT_EQ("1>41:1", Links("FontFaceKeyword", "FontKeyword_id"));
}
