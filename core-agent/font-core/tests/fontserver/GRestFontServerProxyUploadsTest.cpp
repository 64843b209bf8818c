// The font upload pipeline against the fake server: which requests go out
// in which batches, with which headers and bodies, which files arrive, and
// which library and set links end up marked uploaded, also when the server
// refuses fonts or files, when the task stops between passes and when no
// library is named.

#include "FcFontUploadFixture.h"
#include "GLogCapture.h"
#include "GStringUtils.h"

namespace
{
class GRestFontServerProxyUploadsTest : public FcFontUploadTest
{
protected:
    // The log as "VERB path", every upload as "PUT upload".
    std::vector<std::string> Shape()
    {
        std::vector<std::string> lines;
        for (const std::string& line : Log())
            lines.push_back(line.rfind("PUT upload/", 0) == 0 ? "PUT upload" : line);
        return lines;
    }
    // One announcement, then batches of uploads each followed by their
    // final add request, all to path.
    static void ExpectPass(std::vector<std::string>& lines, const std::string& path,
                           const std::vector<int>& uploadBatches)
    {
        lines.push_back("PUT " + path);
        for (int count : uploadBatches)
        {
            lines.insert(lines.end(), static_cast<size_t>(count), "PUT upload");
            lines.push_back("PUT " + path);
        }
    }
    // The bodies of the requests to path, in order.
    std::vector<std::string> Bodies(const std::string& method, const std::string& path)
    {
        std::vector<std::string> bodies;
        for (const SFakeServerRequest& request : mServer->GetRequests())
            if (request.method == method && request.GetRelativePath() == path)
                bodies.push_back(request.body);
        return bodies;
    }
    static size_t Occurrences(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
    // The record a face is sent with: every key, in the server's order.
    std::string RecordJSON(int face)
    {
        const std::string ps = PostScriptName(face);
        return "{\"font_identifier\":\"" + FontIdentifier(face) + "\",\"dizovari_filename\":\"" + ps +
               ".otf\",\"printer_filename\":\"\",\"display_name\":\"D\",\"postscript_name\":\"" + ps +
               "\",\"full_name\":\"F\",\"win_full_name\":\"W\",\"foundry\":\"Sample Foundry\","
               "\"legacyGlyphSeal\":5,\"glyphSeal\":77,\"kerning_checksum\":3,\"version\":\"Version 2.001\","
               "\"type\":\"OpenType - PS\",\"platform\":\"xplatform\",\"classification\":\"Sans\","
               "\"family\":\"Sample\",\"styles\":[]}";
    }
    std::vector<int> FilesOnServer(int first, int last)
    {
        std::vector<int> faces;
        for (int face = first; face <= last; ++face)
        {
            std::string bytes;
            if (mServer->GetUploadedFile(FontIdentifier(face), bytes))
            {
                EXPECT_EQ(FileBytes(face), bytes) << face;
                faces.push_back(face);
            }
        }
        return faces;
    }
    void ExpectPausesMatched(int pauses)
    {
        EXPECT_EQ(pauses, mReplication->pauses);
        EXPECT_EQ(pauses, mReplication->restarts);
        EXPECT_EQ(0u, mReplication->GetPauseCount());
    }
};
}  // namespace

TEST_F(GRestFontServerProxyUploadsTest, TwoHundredSixtyNewFontsGoInTwoAnnouncementsAndSixUploadBatches)
{
    AddUploadableFaces(1, 260);
    const GUuid library = ShareLibrary();
    const std::string fonts = "libraries/" + library.GetString() + "/fonts";
    ASSERT_EQ(0u, GOrchidraSql::SetETagForURL(m_db, fonts, "\"old\""));
    ASSERT_EQ(0u, mProxy->AddFonts(false, Faces(1, 260), 1, library, 0, GUuid::kEmptyUuid));

    std::vector<std::string> expected;
    ExpectPass(expected, fonts, {50, 50, 50, 50, 50});
    ExpectPass(expected, fonts, {10});
    EXPECT_EQ(expected, Shape());

    // Announcements name identifiers only; final requests carry the full
    // records of the files sent, in identifier order.
    const std::vector<std::string> bodies = Bodies("PUT", fonts);
    ASSERT_EQ(8u, bodies.size());
    EXPECT_EQ(0u, bodies[0].rfind("{\"font_metadata\":[],\"fonts_to_upload\":[{\"font_identifier\":\"" +
                                  FontIdentifier(1) + "\"},{\"font_identifier\":\"" + FontIdentifier(2) + "\"},",
                                  0))
        << bodies[0].substr(0, 300);
    EXPECT_EQ(250u, Occurrences(bodies[0], "\"font_identifier\""));
    EXPECT_EQ(0u, bodies[1].rfind("{\"font_metadata\":[" + RecordJSON(1) + "," + RecordJSON(2) + ",", 0))
        << bodies[1].substr(0, 600);
    EXPECT_NE(std::string::npos, bodies[1].find(RecordJSON(50) + "],\"fonts_to_upload\":[]}"));
    EXPECT_EQ(50u, Occurrences(bodies[1], "\"font_identifier\""));
    EXPECT_EQ(10u, Occurrences(bodies[6], "\"font_identifier\""));
    EXPECT_NE(std::string::npos, bodies[6].find("{\"font_identifier\":\"" + FontIdentifier(251) + "\"}"));
    EXPECT_EQ(0u, bodies[7].rfind("{\"font_metadata\":[" + RecordJSON(251) + ",", 0));

    // Add requests carry the login and the partial-failure header; uploads
    // go to the https URL they were given with nothing of the login.
    for (const SFakeServerRequest& request : mServer->GetRequests())
    {
        const bool isUpload = request.GetRelativePath().rfind("upload/", 0) == 0;
        EXPECT_EQ(isUpload ? "" : mSession->user, request.GetHeader("com-corvanta-username"));
        EXPECT_EQ(isUpload ? "" : mSession->session, request.GetHeader("com-corvanta-sessionid"));
        EXPECT_EQ(!isUpload, request.HasHeader("com-corvanta-machineid"));
        EXPECT_EQ(isUpload ? "" : GOrchidraConfig::GetProductID(), request.GetHeader("com-corvanta-productid"));
        EXPECT_EQ(isUpload ? "" : "true", request.GetHeader("com-corvanta-partial"));
        EXPECT_FALSE(request.HasHeader("com-corvanta-password"));
        if (!isUpload)
        {
            EXPECT_EQ("application/json", request.GetHeader("Content-Type"));
        }
    }

    EXPECT_EQ(Range(1, 260), FilesOnServer(1, 260));
    EXPECT_EQ(260u, mServer->GetLibraryFontIdentifiers(library.GetString()).size());
    EXPECT_EQ(Range(1, 260), UploadedInLibrary());
    EXPECT_EQ("", Text("SELECT value FROM ReplicationETags WHERE key = '" + fonts + "'"));
    ExpectPausesMatched(1);
    EXPECT_TRUE(mUploader->backoffPauses.empty());
}

TEST_F(GRestFontServerProxyUploadsTest, AShortUploadBatchWaitsForTheNextPass)
{
    // Of the first 250, the server holds 130 and wants the files of 120; ten
    // more follow.
    AddUploadableFaces(1, 260);
    const GUuid library = ShareLibrary();
    const std::string fonts = "libraries/" + library.GetString() + "/fonts";
    for (int face = 1; face <= 130; ++face)
        mServer->AddServerFont(FontIdentifier(face), "{\"font_identifier\":\"" + FontIdentifier(face) + "\"}",
                               FileBytes(face));

    // Replication's own upload, stopped at the end of the first pass (its
    // sixth stop check): the held fonts and two batches are marked, the
    // twenty left over are not.
    mReplication->stopAfterChecks = 6;
    EXPECT_EQ(CoreErrorCodes::kStopped, mProxy->AddFonts(true, Faces(1, 260), 1, library, 0, GUuid::kEmptyUuid));
    std::vector<std::string> expected;
    ExpectPass(expected, fonts, {50, 50});
    EXPECT_EQ(expected, Shape());
    EXPECT_EQ(Range(1, 230), UploadedInLibrary());
    EXPECT_EQ(Range(131, 230), FilesOnServer(131, 260));
    EXPECT_EQ(0, mReplication->pauses);

    // Run through: the twenty go with the ten of the next pass.
    mServer->ClearRequests();
    mReplication->stopAfterChecks = 0;
    ASSERT_EQ(0u, mProxy->AddFonts(true, Faces(1, 260), 1, library, 0, GUuid::kEmptyUuid));
    // First pass: 250 announced, 20 files wanted (held back); second: 10
    // announced, then all 30 uploaded together.
    expected = {"PUT " + fonts, "PUT " + fonts};
    expected.insert(expected.end(), 30, "PUT upload");
    expected.push_back("PUT " + fonts);
    EXPECT_EQ(expected, Shape());
    EXPECT_EQ(Range(1, 260), UploadedInLibrary());
    EXPECT_EQ(Range(131, 260), FilesOnServer(131, 260));
}

TEST_F(GRestFontServerProxyUploadsTest, AFileTheServerKeepsRefusingIsGivenUpWhileTheRestUploads)
{
    AddUploadableFaces(1, 10);
    const GUuid library = ShareLibrary();
    const std::string fonts = "libraries/" + library.GetString() + "/fonts";
    SFakeServerFault refuse;
    refuse.method = "PUT";
    refuse.path = "upload/" + GStringUtils::EscapeURLComponent(FontIdentifier(3)) + "/*";
    refuse.status = 413;
    mServer->InjectFault(refuse);

    GSharedLogCapture log;
    EXPECT_EQ(CoreErrorCodes::kError, mProxy->AddFonts(false, Faces(1, 10), 1, library, 0, GUuid::kEmptyUuid));

    // Pass 1 sends 1 and 2 (announced with their metadata) and fails on 3;
    // passes 2 to 5 ask again for 3 to 10 and fail on 3 at once; pass 6
    // gives 3 up and sends the other seven.
    const std::vector<std::string> bodies = Bodies("PUT", fonts);
    ASSERT_EQ(8u, bodies.size()) << log.All();
    EXPECT_EQ(10u, Occurrences(bodies[0], "font_identifier"));
    EXPECT_EQ("{\"font_metadata\":[" + RecordJSON(1) + "," + RecordJSON(2) + "],\"fonts_to_upload\":[]}", bodies[1]);
    for (size_t pass = 2; pass <= 5; ++pass)
    {
        EXPECT_EQ(8u, Occurrences(bodies[pass], "font_identifier")) << pass;
        EXPECT_NE(std::string::npos, bodies[pass].find(FontIdentifier(3))) << pass;
    }
    EXPECT_EQ(7u, Occurrences(bodies[6], "font_identifier"));
    EXPECT_EQ(std::string::npos, bodies[6].find(FontIdentifier(3)));
    EXPECT_EQ(0u, bodies[7].rfind("{\"font_metadata\":[" + RecordJSON(4) + ",", 0));

    // Eight tries in each of five passes, every pass with a fresh URL.
    std::set<std::string> urls;
    size_t tries = 0;
    for (const SFakeServerRequest& request : mServer->GetRequests())
        if (request.GetRelativePath().rfind(refuse.path.substr(0, refuse.path.size() - 1), 0) == 0)
        {
            ++tries;
            urls.insert(request.GetRelativePath());
        }
    EXPECT_EQ(40u, tries);
    EXPECT_EQ(5u, urls.size());
    ASSERT_EQ(35u, mUploader->backoffPauses.size());
    EXPECT_EQ(25u, mUploader->backoffPauses[0]);
    EXPECT_EQ(1600u, mUploader->backoffPauses[6]);

    std::vector<int> sent = Range(1, 10);
    sent.erase(sent.begin() + 2);
    EXPECT_EQ(sent, FilesOnServer(1, 10));
    EXPECT_EQ(sent, UploadedInLibrary());
    EXPECT_EQ(1u, log.CountContaining("Failed to upload font files after 3 retries")) << log.All();
    EXPECT_EQ(5u, log.CountContaining("Need to retry"));
    ExpectPausesMatched(1);
}

TEST_F(GRestFontServerProxyUploadsTest, FontsTheServerHoldsAreAddedToLibraryAndSetWithoutUpload)
{
    AddUploadableFaces(1, 3);
    const GUuid library = ShareLibrary();
    const GUuid set = ShareSet(library, 20);
    for (int face = 1; face <= 3; ++face)
    {
        AddToSet(face, 20);
        mServer->AddServerFont(FontIdentifier(face), "{\"font_identifier\":\"" + FontIdentifier(face) + "\"}",
                               FileBytes(face));
    }
    const std::string setFonts = "libraries/" + library.GetString() + "/sets/" + set.GetString() + "/fonts";
    ASSERT_EQ(0u, GOrchidraSql::SetETagForURL(m_db, setFonts, "\"old\""));
    ASSERT_EQ(0u, mProxy->AddFonts(false, Faces(1, 3), 1, library, 20, set));
    EXPECT_EQ((std::vector<std::string>{"PUT " + setFonts}), Log());
    EXPECT_EQ(Range(1, 3), UploadedInLibrary());
    EXPECT_EQ(Range(1, 3), UploadedInSet(20));
    EXPECT_EQ(3u, mServer->GetSetFontIdentifiers(library.GetString(), set.GetString()).size());
    EXPECT_EQ("", Text("SELECT value FROM ReplicationETags WHERE key = '" + setFonts + "'"));
}

TEST_F(GRestFontServerProxyUploadsTest, WithoutALibraryTheAccountCollectionIsPostedAndNothingIsMarked)
{
    AddUploadableFaces(1, 2);
    AddSet(20, 1);
    AddToSet(1, 20);
    ASSERT_EQ(0u, mProxy->AddFonts(false, Faces(1, 2), 1, GUuid::kEmptyUuid, 20, TestUuid(20)));
    EXPECT_EQ((std::vector<std::string>{"POST fonts", "PUT upload", "PUT upload", "POST fonts"}), Shape());
    EXPECT_EQ(Range(1, 2), FilesOnServer(1, 2));
    EXPECT_TRUE(UploadedInLibrary().empty());
    EXPECT_TRUE(UploadedInSet(20).empty());
}

TEST_F(GRestFontServerProxyUploadsTest, RefusedFontsAndFilesStayUnmarkedWhileTheRestGoes)
{
    AddUploadableFaces(1, 4);
    const GUuid library = ShareLibrary();
    const std::string fonts = "libraries/" + library.GetString() + "/fonts";
    // 2 is refused when announced; 3's file is answered 200 but never kept,
    // so its record comes back among "invalid_font_rows".
    mServer->MarkFontInvalid(FontIdentifier(2));
    SFakeServerFault swallow;
    swallow.method = "PUT";
    swallow.path = "upload/" + GStringUtils::EscapeURLComponent(FontIdentifier(3)) + "/*";
    swallow.status = 200;
    mServer->InjectFault(swallow);
    ASSERT_EQ(0u, mProxy->AddFonts(false, Faces(1, 4), 1, library, 0, GUuid::kEmptyUuid));
    EXPECT_EQ((std::vector<std::string>{"PUT " + fonts, "PUT upload", "PUT upload", "PUT upload", "PUT " + fonts}),
              Shape());
    EXPECT_EQ((std::vector<int>{1, 4}), UploadedInLibrary());
    EXPECT_EQ((std::vector<int>{1, 4}), FilesOnServer(1, 4));
}

TEST_F(GRestFontServerProxyUploadsTest, AnUploadEndsWithoutMarkingOnAnUnusableAnswer)
{
    struct SCase
    {
        const char* name;
        // The answer to the first announcement.
        std::string answer;
        TUInt32 result;
        const char* logged;
    };
    FcClosedPort closed;
    const SCase kCases[] = {
        // A plain-http URL is never sent to.
        {"http url",
         "{\"fonts_to_upload\":[{\"font_identifier\":\"ID1\",\"font_upload_url\":\"" + closed.Url("http", "/up/1") +
             "\"}]}",
         CoreErrorCodes::kInvalidParam, "IsHttpsURL(uploadURL)"},
        // A URL for a font that was not asked about: an empty record with
        // no local font, whose bytes cannot be read.
        {"stranger",
         "{\"fonts_to_upload\":[{\"font_identifier\":\"stranger\",\"font_upload_url\":\"" +
             closed.Url("https", "/up/s") + "\"}]}",
         CoreErrorCodes::kNotFound, "missing font with identifier stranger"},
    };
    AddUploadableFaces(1, 1);
    const GUuid library = ShareLibrary();
    for (const SCase& c : kCases)
    {
        std::string answer = c.answer;
        const std::string placeholder = "ID1";
        if (answer.find(placeholder) != std::string::npos)
            answer.replace(answer.find(placeholder), placeholder.size(), FontIdentifier(1));
        Exec("UPDATE FontFaceWorkgroup SET uploaded = 0;");
        mServer->ClearRequests();
        SFakeServerFault fault;
        fault.method = "PUT";
        fault.path = "libraries/*";
        fault.status = 200;
        fault.body = answer;
        fault.times = 1;
        mServer->InjectFault(fault);
        GSharedLogCapture log(GLogger::kLoggingLevel_Debug);
        const TUInt32 result = mProxy->AddFonts(false, Faces(1, 1), 1, library, 0, GUuid::kEmptyUuid);
        EXPECT_NE(0u, result) << c.name;
        if (c.result == CoreErrorCodes::kInvalidParam)
        {
            EXPECT_EQ(c.result, result) << c.name;
        }
        EXPECT_EQ(1u, Log().size()) << c.name;
        EXPECT_GE(log.CountContaining(c.logged), 1u) << c.name << log.All();
    }
    // The stranger's answer named no local font: the one asked about counts
    // as held and is marked; the http case marked nothing.
    EXPECT_EQ((std::vector<int>{1}), UploadedInLibrary());
    ExpectPausesMatched(2);
}

TEST_F(GRestFontServerProxyUploadsTest, NothingToSendOrNobodyLoggedInSendsNoRequest)
{
    const GUuid library = ShareLibrary();
    GFontMetadataCollection empty;
    ASSERT_EQ(0u, mProxy->AddFonts(false, 1, library, 0, GUuid::kEmptyUuid, empty));
    ASSERT_EQ(0u, mProxy->AddFonts(true, 1, library, 0, GUuid::kEmptyUuid, empty));
    EXPECT_TRUE(Log().empty());
    ExpectPausesMatched(1);

    AddUploadableFaces(1, 2);
    mSession->user.clear();
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn,
              mProxy->AddFonts(false, Faces(1, 2), 1, library, 0, GUuid::kEmptyUuid));
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(UploadedInLibrary().empty());
    ExpectPausesMatched(2);
}
