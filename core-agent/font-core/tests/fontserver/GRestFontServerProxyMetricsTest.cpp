// The usage report against the fake server: the seven-day gate, what a
// report holds, and the counters reset after it.

#include <cstdlib>
#include <optional>

#include "FcReplicationRecorder.h"
#include "GFontClientMetrics.h"
#include "GOrchidraPreferences.h"

namespace
{
// The client with a clock the test sets.
class FcClockedFontServerProxy : public FcRecordingFontServerProxy
{
public:
    // The weekly gate takes its time from this override, so a test moves the gate by setting now
    // instead of waiting.
    GDateTime GetCurrentTime() override { return now; }
    GDateTime now{TUInt64(1800000000)};
};

// The locale and the preferences are shared by the whole process, so SetUp puts both into a known
// state and TearDown gives the locale back.
class GRestFontServerProxyMetricsTest : public FcFakeServerReplicationTest
{
protected:
    void SetUp() override
    {
        FcFakeServerReplicationTest::SetUp();
        // The report names the user's language, which the locale gives.
        const char* saved = std::getenv("LC_ALL");
        // Copied into a string because the pointer from getenv may no longer be valid after
        // setenv. nullopt marks a variable that was not set, which TearDown restores with unsetenv
        // and not with an empty value.
        mSavedLocale = saved ? std::optional<std::string>(saved) : std::nullopt;
        ::setenv("LC_ALL", "de_DE.UTF-8", 1);
        mClocked = std::make_unique<FcClockedFontServerProxy>();
        // The preferences outlive a test within one process.
        ASSERT_EQ(0u, Preferences().SetSendMetrics(true));
        // With no date stored, the next call counts as a first run: it starts the week and sends
        // nothing.
        ASSERT_EQ(0u, Preferences().SetDateMetricsReported(GDateTime::kEmptyDateTime));
        ASSERT_EQ(0u, Preferences().ResetNumAppLaunches());
        ASSERT_EQ(0u, Preferences().ResetNumFindUses());
        ASSERT_EQ(0u, Preferences().ResetNumHelpUses());
    }
    void TearDown() override
    {
        // The proxy goes before the base fixture is taken down, the reverse of the order in SetUp.
        mClocked.reset();
        if (mSavedLocale)
            ::setenv("LC_ALL", mSavedLocale->c_str(), 1);
        else
            ::unsetenv("LC_ALL");
        FcFakeServerReplicationTest::TearDown();
    }
    static GOrchidraPreferences& Preferences() { return GOrchidraPreferences::GetSharedInstance(); }
    // Zero means that no date is stored. The checks are EXPECT because a failing ASSERT returns
    // without a value, which a function with a result cannot do.
    TUInt64 LastReport()
    {
        GDateTime last(GDateTime::kEmptyDateTime);
        EXPECT_EQ(0u, Preferences().GetDateMetricsReported(last));
        TUInt64 seconds = 0;
        if (!last.IsEmpty())
        {
            EXPECT_EQ(0u, last.GetSecondsSince1970(seconds));
        }
        return seconds;
    }
    void At(TUInt64 seconds) { mClocked->now = GDateTime(seconds); }
    TUInt32 Send() { return mClocked->SendMetrics(GFontClientMetrics()); }

    std::unique_ptr<FcClockedFontServerProxy> mClocked;
    std::optional<std::string> mSavedLocale;
};
}  // namespace

TEST_F(GRestFontServerProxyMetricsTest, AReportGoesOutOnceAWeekAndResetsTheCounters)
{
    const TUInt64 start = 1800000000;
    ASSERT_EQ(0u, Preferences().IncrementNumAppLaunches());
    ASSERT_EQ(0u, Preferences().IncrementNumFindUses());
    ASSERT_EQ(0u, Preferences().SetIsFamilyViewOn(true));
    struct SRow
    {
        const char* name;
        TUInt64 at;
        size_t reports;
        TUInt64 lastReport;
    };
    // A week is 7 * 24 * 3600 = 604800 seconds. The rows build on each other through the stored
    // date and the growing list of reports. The first call stores start; at start + 604799 the
    // gate is still closed; at start + 604800 a report goes out and the date moves on, so one
    // second later the gate is closed again.
    const SRow kRows[] = {
        {"the first run only starts the week", start, 0, start},
        {"a second short of a week", start + 604799, 0, start},
        {"a week to the second", start + 604800, 1, start + 604800},
        {"right after a report", start + 604801, 1, start + 604800},
    };
    for (const SRow& row : kRows)
    {
        At(row.at);
        EXPECT_EQ(0u, Send()) << row.name;
        EXPECT_EQ(row.reports, mServer->GetMetricsReports().size()) << row.name;
        EXPECT_EQ(row.lastReport, LastReport()) << row.name;
    }
    ASSERT_EQ(1u, mServer->GetMetricsReports().size());
    restful_mapper::Json::Parser parser;
    parser.load(mServer->GetMetricsReports()[0]);
    const restful_mapper::Json::Node report = parser.root();
    // The expected platform and word size hold for a 64-bit Linux build.
    EXPECT_EQ("linux", JsonMember(JsonMember(report, "system"), "platform").to_string());
    EXPECT_EQ(64, JsonMember(JsonMember(report, "system"), "cpu_bits").to_int64());
    // LC_ALL is de_DE.UTF-8; the report drops the encoding and joins language and region with a
    // hyphen.
    EXPECT_EQ("de-DE", JsonMember(JsonMember(report, "system"), "language").to_string());
    // Both counters were raised once before the first row. They still read 1 here because the two
    // calls that sent nothing left them alone.
    EXPECT_EQ(1, JsonMember(JsonMember(report, "general"), "app_num_launches").to_int64());
    EXPECT_EQ(1, JsonMember(JsonMember(report, "general"), "find_num_uses").to_int64());
    EXPECT_TRUE(JsonMember(JsonMember(report, "general"), "family_view").to_bool());
    EXPECT_FALSE(JsonMember(report, "client_version").to_string().empty());
    for (const char* key : {"attributes", "fonts", "libraries_sets", "plugins"})
        EXPECT_TRUE(JsonMember(report, key).is_object()) << key;
    for (const SFakeServerRequest& request : mServer->GetRequests())
        EXPECT_EQ(mSession->session, request.GetHeader("com-corvanta-sessionid"));

    // Starting from 99 shows that the zero comes from the preferences. The family view is a
    // setting and not a counter, so it outlasts the report.
    TUInt32 count = 99;
    ASSERT_EQ(0u, Preferences().GetNumAppLaunches(count));
    EXPECT_EQ(0u, count);
    bool familyView = false;
    ASSERT_EQ(0u, Preferences().GetIsFamilyViewOn(familyView));
    EXPECT_TRUE(familyView);
}

TEST_F(GRestFontServerProxyMetricsTest, NothingIsReadOrSentWhenReportsAreOffOrTheServerRefuses)
{
    ASSERT_EQ(0u, Preferences().SetSendMetrics(false));
    At(1800000000);
    EXPECT_EQ(0u, Send());
    // With reports off, not even the start of the week is stored; a first run with reports on
    // would have stored 1800000000.
    EXPECT_EQ(0u, LastReport());
    EXPECT_TRUE(mServer->GetRequests().empty());

    // A refused report keeps the counters and the time of the last one.
    ASSERT_EQ(0u, Preferences().SetSendMetrics(true));
    // The clock still stands at 1800000000, far more than a week after this date, so the gate is
    // open and the request reaches the injected fault.
    ASSERT_EQ(0u, Preferences().SetDateMetricsReported(GDateTime(TUInt64(1700000000))));
    ASSERT_EQ(0u, Preferences().IncrementNumHelpUses());
    SFakeServerFault fault;
    fault.method = "POST";
    fault.path = "metrics";
    fault.status = 503;
    mServer->InjectFault(fault);
    EXPECT_EQ(GFontServerProxy::kServerUnavailable, Send());
    // As the old date is kept, the next call is due at once, and the help use is still there for
    // it to report.
    EXPECT_EQ(1700000000u, LastReport());
    TUInt32 count = 0;
    ASSERT_EQ(0u, Preferences().GetNumHelpUses(count));
    EXPECT_EQ(1u, count);
}

TEST_F(GRestFontServerProxyMetricsTest, FontsAreCountedByWhereTheyAreAndWhatTheyAre)
{
    AddFaceParents();
    AddFaceRow(1, "InVault", kLocationType_Vault);
    AddFaceRow(2, "System", kLocationType_Vault);
    AddFaceRow(3, "InPlace", kLocationType_LeftInPlace);
    AddFaceRow(4, "Outline", kLocationType_Vault);
    for (int id = 1; id <= 4; ++id)
        Exec("INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile) VALUES (" +
             std::to_string(id) + ", 'face" + std::to_string(id) + ".otf', '', 1, 1);"
             "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (" + std::to_string(id) + ", " +
             std::to_string(id) + ");");
    // Face 2 keeps its vault location and becomes a system font as well, which tests which of the
    // two counts it falls under.
    Exec("UPDATE FontFace SET system_font_kind = 1 WHERE id = 2;"
         "UPDATE FontFace SET type = 'TrueType' WHERE id = 3;"
         "UPDATE FontFace SET type = 'Outline' WHERE id = 4;");
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddLibrary(2, kWorkgroupType_FontServer);
    AddSet(10, 1);
    AddSet(11, 2, 0, 1, false, "com.example.app");
    // An old date opens the gate. Without one the call would only start the week, and there would
    // be no report to parse.
    ASSERT_EQ(0u, Preferences().SetDateMetricsReported(GDateTime(TUInt64(1700000000))));
    At(1800000000);
    ASSERT_EQ(0u, Send());
    ASSERT_EQ(1u, mServer->GetMetricsReports().size());
    restful_mapper::Json::Parser parser;
    parser.load(mServer->GetMetricsReports()[0]);
    const restful_mapper::Json::Node fonts = JsonMember(parser.root(), "fonts");
    // Face 2 counts as system and not as vault, so vault holds faces 1 and 4 and inplace holds
    // face 3: 1 + 2 + 1 = 4, the total.
    EXPECT_EQ(R"({"total":4,"system":1,"vault":2,"inplace":1,"typekit":0,"corrupt":0,"favorite":0})",
              JsonMember(fonts, "counts").dump());
    // Faces 1 and 2 keep the type OpenType - PS, and face 3 is TrueType. The type Outline of face
    // 4 falls into none of these counts, not even unknown, so they add up to 3 where the total is
    // 4.
    EXPECT_EQ(R"({"ot_ps":2,"ot_tt":0,"tt":1,"ps":0,"ps_mm":0,"ttc":0,"cid":0,"ocf":0,"unknown":0})",
              JsonMember(fonts, "types").dump());
    // Set 11 has an application identifier, so it is counted in appsets_count and not in
    // sets_count.
    EXPECT_EQ(R"({"libraries_count":2,"local_personal_count":1,"vellumix_count":1,"cohortia_count":0,)"
              R"("sets_count":1,"appsets_count":1})",
              JsonMember(parser.root(), "libraries_sets").dump());
}
