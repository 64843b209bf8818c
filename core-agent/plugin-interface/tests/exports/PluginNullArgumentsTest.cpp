// Null arguments of the exported functions: which argument is tested first
// decides the line logged when several are null, so each case passes every
// pointer null and names the one line it must log.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CorvantaPluginInterface.h"
#include "GLogCapture.h"

namespace
{
// Calls the exported functions in-process with null pointers, zero counts and short buffers, and
// checks the returned code, the logged check line or the text left in the buffer. The first two
// tests run tables of lambdas: a refused call must return its code and log one expression, which
// ExpressionsOf cuts out of the captured log, while a count of zero must return 0. The other two
// mainly cover functions that write text into a caller's buffer. Lambdas capture the test's locals
// by reference, so what a call writes can be checked after the loop.
const uint32_t kNull = 0x05000000;
// Expected where the pointers are present but a value behind them is refused, as with a list
// length of 0.
const uint32_t kInvalid = 0x04000000;

// One refused call. The call is stored as a lambda without parameters, so exports with different
// signatures fit one table, and it runs only when the loop invokes it, after that case's log
// capture has begun.
struct SNullCase
{
    // Added to both failure messages, since the loop would otherwise not show which row failed.
    const char* name;
    std::function<uint32_t()> call;
    // Stored per row because not every refusal here is about a pointer: AddFontsToSets with no
    // sets expects 0x01000000.
    uint32_t code;
    const char* line;  // the expression of the one check line
};

// Reduces log lines to the text between "Expression='" and "'  Code=", in log order. A line
// holding Expression='(pFacade) == NULL'  Code=... yields (pFacade) == NULL.
std::vector<std::string> ExpressionsOf(const std::vector<std::string>& lines)
{
    std::vector<std::string> expressions;
    for (const std::string& line : lines)
    {
        const size_t start = line.find("Expression='");
        // Both marks are required, so other log output during a call does not count as a check
        // line of the plug-in interface.
        if (start == std::string::npos || line.find("[PluginInterface]") == std::string::npos)
            continue;
        // The closing mark includes the two blanks and "Code=", so a lone quote inside the
        // expression does not end it early. If the mark is absent, the length below becomes huge
        // and substr stops at the end of the line.
        const size_t end = line.find("'  Code=", start);
        // 12 is the length of "Expression='", so the copy starts just after the opening quote and
        // the same 12 is taken off the length.
        expressions.push_back(line.substr(start + 12, end - start - 12));
    }
    return expressions;
}

// Proves the order of the checks by the expression logged: with facade and result both null,
// GetIsStandaloneMode must name pIsStandalone, but GetIsLoggedIn must name pFacade. Swapping two
// checks in an export fails its row even though the code stays the same.
TEST(PluginNullArgumentsTest, EachExportTestsItsArgumentsInItsOrder)
{
    // A real facade is needed wherever the row is about a later argument; with a null one, an
    // export that tests its facade first would stop there.
    CorvantaPluginFacadeRef f = GetPluginFacadeInstance();
    const uint32_t one[1] = {1};
    // Stands in for a valid output pointer, so that the check under test is the one that fails.
    uint32_t out = 7;
    const unsigned long length = 1;
    // The first list has one library and the second none. Only the second entry breaks the rule,
    // so the export has to look past the first list to refuse the call.
    const unsigned long lengths[2] = {1, 0};
    // Starts at 7 so that the zeros expected after the loop can only come from the export. One row
    // alone passes this array, the one with a list of no library.
    uint32_t counts[2] = {7, 7};
    // A present name moves the GetFontsByNamesInLists rows past the utf8Names check to the later
    // arguments.
    const char* const name[1] = {"EBGaramond12-Regular"};
    // Rows for one export supply more arguments step by step to reach later checks.
    // GetFontsByNamesInLists goes from the list lengths to the names, library ids, counts, font
    // ids and last the zero length. Capacities matter too: a null id array with capacity 0 is not
    // what gets reported, whereas capacity 2 makes (fontIDs) == NULL the expected line. When a
    // check is added or moved in an export, the expected line here has to follow.
    const SNullCase cases[] = {
        {"InitAppInstance", [] { return InitAppInstance(nullptr, 4, 19); }, kNull, "(pFacade) == NULL"},
        {"InitThreadInstance", [] { return InitThreadInstance(nullptr); }, kNull, "(pFacade) == NULL"},
        {"GetFontVaultPath", [&] { return GetFontVaultPath(f, 10, nullptr); }, kNull, "(utf8VaultPath) == NULL"},
        {"GetIsCoreAgentProcessRunning", [] { return GetIsCoreAgentProcessRunning(nullptr, nullptr); }, kNull,
         "(pIsRunning) == NULL"},
        {"GetIsStandaloneMode", [] { return GetIsStandaloneMode(nullptr, nullptr); }, kNull,
         "(pIsStandalone) == NULL"},
        {"GetAreSchemaVersionsInSync", [] { return GetAreSchemaVersionsInSync(nullptr, nullptr); }, kNull,
         "(pSchemaVersionsInSync) == NULL"},
        {"GetIsLoggedIn", [] { return GetIsLoggedIn(nullptr, nullptr); }, kNull, "(pFacade) == NULL"},
        {"GetIsReplicationRunning", [&] { return GetIsReplicationRunning(f, nullptr); }, kNull,
         "(isReplicationRunning) == NULL"},
        {"GetCurrentReplicationMode", [&] { return GetCurrentReplicationMode(f, nullptr); }, kNull,
         "(replicationMode) == NULL"},
        {"OSCreateDirectory", [] { return OSCreateDirectory(nullptr, 1); }, kNull, "(utf8DirSpec) == NULL"},
        {"BeginLogging", [&] { return BeginLogging(f, nullptr); }, kNull, "(logFileName) == NULL"},
        {"CleanUpOnShutdown", [] { return CleanUpOnShutdown(nullptr); }, kNull, "(pFacade) == NULL"},
        {"RegisterForNotifications", [&] { return RegisterForNotifications(f, nullptr); }, kNull,
         "(callback) == NULL"},
        {"UnregisterForNotifications", [] { return UnregisterForNotifications(nullptr, nullptr); }, kNull,
         "(pFacade) == NULL"},
        {"EnableDesignActivation", [] { return EnableDesignActivation(nullptr); }, kNull, "(pFacade) == NULL"},
        {"ActivateFonts counter first",
         [&] { return ActivateFonts(f, 0, nullptr, nullptr, 1, 1, 1, 0, 0, nullptr, nullptr, nullptr, nullptr); },
         kNull, "(numNonCompliantFonts) == NULL"},
        {"ActivateFonts ids",
         [&] { return ActivateFonts(f, 1, nullptr, nullptr, 1, 1, 1, 0, 0, nullptr, &out, nullptr, &out); }, kNull,
         "(fontFaceIDs) == NULL"},
        {"ActivateFonts missing fonts with a capacity",
         [&] { return ActivateFonts(f, 1, one, nullptr, 1, 1, 1, 2, 0, nullptr, &out, nullptr, &out); }, kNull,
         "(missingFonts) == NULL"},
        {"DeactivateFonts", [] { return DeactivateFonts(nullptr, 1, nullptr, nullptr); }, kNull,
         "(facade) == NULL"},
        {"PreviewActivateFonts", [&] { return PreviewActivateFonts(f, 2, nullptr, nullptr); }, kNull,
         "(fontFaceIDs) == NULL"},
        {"GetFontIsActivated", [&] { return GetFontIsActivated(f, 1, one, nullptr); }, kNull,
         "(fontActivationStates) == NULL"},
        {"GetClientFontActivationStates", [] { return GetClientFontActivationStates(0, nullptr, nullptr); }, kNull,
         "(fontIDs) == NULL"},
        {"GetFontConflicts", [&] { return GetFontConflicts(f, 1, nullptr, nullptr); }, kNull, "(fontIDs) == NULL"},
        {"FindFontsInSameFamilyForActivation",
         [] { return FindFontsInSameFamilyForActivation(nullptr, nullptr, 0, nullptr); }, kNull,
         "(inFontRef) == NULL"},
        {"GetFontsByPostscriptName workgroups even for count 0",
         [&] { return GetFontsByPostscriptName(f, "X", nullptr, 0, nullptr, 0, nullptr); }, kNull,
         "(workgroupIDs) == NULL"},
        {"GetFontsByPostscriptName count before ids",
         [&] { return GetFontsByPostscriptName(f, "X", one, 1, nullptr, 0, nullptr); }, kNull,
         "(pActualNumberOfFontIDs) == NULL"},
        {"GetFontsByFamilyName name",
         [&] { return GetFontsByFamilyName(f, nullptr, one, 1, &out, 1, &out); }, kNull,
         "(utf8FamilyName) == NULL"},
        {"GetFontInfoByID", [&] { return GetFontInfoByID(f, nullptr, 3, nullptr, nullptr, nullptr); }, kNull,
         "(fontInfo) == NULL"},
        {"GetFontsByNames names", [&] { return GetFontsByNames(f, true, 1, nullptr, one, 1, nullptr, 0, nullptr); },
         kNull, "(utf8Names) == NULL"},
        {"GetFontsByNamesInLists list lengths",
         [&] { return GetFontsByNamesInLists(f, true, 1, nullptr, 1, nullptr, one, nullptr, 0, nullptr); }, kNull,
         "(workgroupIDCounts) == NULL"},
        {"GetFontsByNamesInLists names",
         [&] { return GetFontsByNamesInLists(f, false, 1, nullptr, 1, &length, one, nullptr, 0, nullptr); }, kNull,
         "(utf8Names) == NULL"},
        {"GetFontsByNamesInLists library ids",
         [&] { return GetFontsByNamesInLists(f, true, 1, name, 1, &length, nullptr, &out, 1, &out); }, kNull,
         "(workgroupIDs) == NULL"},
        {"GetFontsByNamesInLists counts",
         [&] { return GetFontsByNamesInLists(f, false, 1, name, 1, &length, one, &out, 1, nullptr); }, kNull,
         "(pActualNumbersOfFontIDs) == NULL"},
        {"GetFontsByNamesInLists ids with a capacity",
         [&] { return GetFontsByNamesInLists(f, false, 1, name, 1, &length, one, nullptr, 2, &out); }, kNull,
         "(fontIDs) == NULL"},
        {"GetFontsByNamesInLists a list of no library",
         [&] { return GetFontsByNamesInLists(f, true, 1, name, 2, lengths, one, &out, 1, counts); }, kInvalid,
         "workgroupIDCounts[list] == 0"},
        {"GetFontInfosByIDs records", [&] { return GetFontInfosByIDs(f, one, 1, 1, one, nullptr); }, kNull,
         "(outFontDicts) == NULL"},
        {"ExportFonts folder", [&] { return ExportFonts(f, 1, one, nullptr, 1, 0); }, kNull,
         "(utf8DestinationFolder) == NULL"},
        {"CanExportFonts", [&] { return CanExportFonts(f, 1, nullptr, nullptr); }, kNull,
         "(pCanExportFonts) == NULL"},
        {"CreateTopLevelSet name", [&] { return CreateTopLevelSet(f, &out, 1, nullptr, 0, 0, 0, nullptr); }, kNull,
         "(utf8Name) == NULL"},
        {"AddFontsToSets no sets", [&] { return AddFontsToSets(f, 1, nullptr, 0, nullptr); }, 0x01000000,
         "setIDCount == 0"},
        {"GetPermission", [&] { return GetPermission(f, false, nullptr, 1, nullptr); }, kNull,
         "(hasPermission) == NULL"},
        {"GetAllWorkgroupsForUser", [&] { return GetAllWorkgroupsForUser(f, nullptr, 0, 0); }, kNull,
         "(pWorkgroups) == NULL"},
        {"CreateSmartList id before name",
         [&] { return CreateSmartList(f, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr); }, kNull,
         "(smartListID) == NULL"},
        {"CreateSmartList library ids",
         [&] { return CreateSmartList(f, "n", 2, nullptr, 0, nullptr, 0, nullptr, &out); }, kNull,
         "(workgroupIDs) == NULL"},
        {"SetSmartListQuery set ids", [&] { return SetSmartListQuery(f, 1, 0, nullptr, 1, nullptr, 1, nullptr); },
         kNull, "(setIDs) == NULL"},
        {"GetAllSmartLists", [&] { return GetAllSmartLists(f, nullptr); }, kNull, "(smartLists) == NULL"},
        {"GetSmartList", [&] { return GetSmartList(f, 1, nullptr); }, kNull, "(listDefinition) == NULL"},
        {"GetPanelSmartListTree", [&] { return GetPanelSmartListTree(f, 1, nullptr); }, kNull,
         "(treeXML) == NULL"},
        {"GetSmartListFonts", [&] { return GetSmartListFonts(f, 1, nullptr); }, kNull, "(fontsArray) == NULL"},
        {"QueryForSmartListFonts",
         [&] { return QueryForSmartListFonts(f, 0, nullptr, 0, nullptr, 3, nullptr, nullptr); }, kNull,
         "(results) == NULL"},
        {"GetGoogleFonts", [&] { return GetGoogleFonts(f, nullptr); }, kNull, "(googleFonts) == NULL"},
        {"GetIsGoogleWebFontsEnabled", [&] { return GetIsGoogleWebFontsEnabled(f, nullptr); }, kNull,
         "(isEnabled) == NULL"},
        {"GetRenderedPNGsDirectory", [&] { return GetRenderedPNGsDirectory(f, 10, nullptr); }, kNull,
         "(path) == NULL"},
        {"RenderFontNamePreviewPNGs high priority",
         [&] { return RenderFontNamePreviewPNGs(f, 2, nullptr, 0, nullptr, 1, 14, 400, 30, true); }, kNull,
         "(highPriorityFontIDs) == NULL"},
        {"TrackFontPanelClick", [] { return TrackFontPanelClick(nullptr, 1, nullptr); }, kNull,
         "(pFacade) == NULL"},
    };
    for (const SNullCase& c : cases)
    {
        // Created anew in each round and before the call, so that the lines compared belong to
        // this case alone.
        GSharedLogCapture capture;
        EXPECT_EQ(c.call(), c.code) << c.name;
        // Comparing whole vectors also fails when nothing was logged or when a second check line
        // followed the first.
        EXPECT_EQ(ExpressionsOf(capture.Lines()), std::vector<std::string>{c.line}) << c.name;
    }
    // Refusal must still clear the caller's counts, here from 7 to 0 for both lists, so a caller
    // that reads them after an error finds no fonts.
    EXPECT_EQ(counts[0], 0u) << "a refused call's counts are 0";
    EXPECT_EQ(counts[1], 0u);
}

// The counterpart of the refusals above: a count of 0 makes the matching null array acceptable.
// The same DeactivateFonts call that is refused for a null facade with count 1 returns 0 with
// count 0, so the count must be tested before the facade.
TEST(PluginNullArgumentsTest, CountsOfZeroPassWithoutArrays)
{
    CorvantaPluginFacadeRef f = GetPluginFacadeInstance();
    // 3 and 9 are arbitrary non-zero starts that tell a written output from an untouched one.
    uint32_t counter = 3;
    uint32_t refused = 9;
    const uint32_t one[1] = {1};
    const char* const name[1] = {"EBGaramond12-Regular"};
    // No code or line is stored, because each row expects 0. The two GetFontsByNamesInLists rows
    // show that either zero suffices: no lists with one name, or no names with two lists, null
    // lengths and a capacity of 4.
    const struct
    {
        const char* name;
        std::function<uint32_t()> call;
    } cases[] = {
        {"ActivateFonts", [&] { return ActivateFonts(f, 0, nullptr, nullptr, 1, 1, 1, 0, 0, nullptr, &refused,
                                                     nullptr, &counter); }},
        {"DeactivateFonts with no facade", [] { return DeactivateFonts(nullptr, 0, nullptr, nullptr); }},
        {"PreviewActivateFonts", [&] { return PreviewActivateFonts(f, 0, nullptr, nullptr); }},
        {"GetFontIsActivated", [&] { return GetFontIsActivated(f, 0, nullptr, nullptr); }},
        {"AddFontsToSets", [&] { return AddFontsToSets(f, 0, nullptr, 0, nullptr); }},
        {"ExportFonts", [&] { return ExportFonts(f, 0, nullptr, nullptr, 1, 0); }},
        {"RenderFontNamePreviewPNGs", [&] { return RenderFontNamePreviewPNGs(f, 0, nullptr, 0, nullptr, 1, 14, 400,
                                                                             30, true); }},
        {"GetFontsByNamesInLists no lists",
         [&] { return GetFontsByNamesInLists(f, true, 1, name, 0, nullptr, one, nullptr, 0, nullptr); }},
        {"GetFontsByNamesInLists no names",
         [&] { return GetFontsByNamesInLists(f, false, 0, nullptr, 2, nullptr, one, nullptr, 4, nullptr); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.call(), 0u) << c.name;
    // ActivateFonts gets this variable as its last argument and must write it even with no fonts
    // to activate, taking it from 3 to 0.
    EXPECT_EQ(counter, 0u) << "the refused-font counter is reset";
    // The other output of the same call stays as the caller left it.
    EXPECT_EQ(refused, 9u);
}

// These functions have no error code to return, so a refusal shows only in the buffer staying as
// it was. The checks build on each other: each expected text is what the previous write left
// behind.
TEST(PluginNullArgumentsTest, CallsWithoutResultIgnoreTheirNulls)
{
    // Seven characters and the terminator fill the array exactly, which makes any write visible.
    char buffer[8] = "xxxxxxx";
    GetDefaultLibraryName(nullptr, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "xxxxxxx");
    // Size 0 leaves no room even for a terminator, so nothing may be written.
    GetDefaultLibraryName(GetPluginFacadeInstance(), buffer, 0);
    EXPECT_STREQ(buffer, "xxxxxxx");
    // The size counts the terminator: 5 leaves four characters, hence "Font".
    GetDefaultLibraryName(GetPluginFacadeInstance(), buffer, 5);
    EXPECT_STREQ(buffer, "Font");
    // A null buffer with a size and a buffer with size 0 are both ignored; "Font" from the call
    // before must survive.
    GetPostscriptNameColumnID(nullptr, 10);
    GetPostscriptNameColumnID(buffer, 0);
    EXPECT_STREQ(buffer, "Font");
    // Size 8 keeps the first seven characters of FontFace__postscript_name, giving "FontFac".
    GetPostscriptNameColumnID(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "FontFac");
    // Nothing can be compared here; the two calls pass by returning.
    Log(nullptr, "ignored");
    Log(GetPluginFacadeInstance(), nullptr);
    EXPECT_EQ(OSDoesDirectoryExist(nullptr), 0u);
    // 0 is the id that means all workgroups, and an ordinary id such as 5 is not.
    EXPECT_EQ(IsAllWorkgroups(0), 1u);
    EXPECT_EQ(IsAllWorkgroups(5), 0u);
}

// Pins the exact strings, since callers use them as keys: a table name, two underscores and a
// column, as in AssetFile__local_path. Exchanging two getters or renaming an identifier fails
// here.
TEST(PluginNullArgumentsTest, ColumnIdentifiersOfEveryGetter)
{
    const struct
    {
        // A plain function pointer suffices because the getters share one signature and need no
        // facade.
        void (*getter)(char*, unsigned long);
        const char* id;
    } cases[] = {
        {GetIsDizovariFileColumnID, "AssetFile__isDizovariFile"},
        {GetFileSizeColumnID, "AssetFile__file_size"},
        {GetLocalPathColumnID, "AssetFile__local_path"},
        {GetFontFaceIDColumnID, "FontFace__id"},
        {GetGlyphSealChecksumColumnID, "FontFace__glyphseal_chk"},
        {GetLegacyGlyphSealChecksumColumnID, "FontFace__legacyGlyphSeal_chk"},
        {GetFontTypeColumnID, "FontFace__type"},
        {GetScannedFoundryColumnID, "FontFace__scanned_foundry_id"},
        {GetKerningChecksumColumnID, "FontFace__kerning_chk"},
        {GetFontVersionColumnID, "FontFace__font_version"},
        {GetPostscriptNameColumnID, "FontFace__postscript_name"},
        {GetDisplayNameColumnID, "FontFace__display_name"},
        {GetIsFontLocalColumnID, "FontFace__fontIsLocal"},
        {GetFontLocationColumnID, "FontFace__fontLocation"},
        {GetFamilyNameColumnID, "FontFamily__value"},
        {GetFamilyGroupIDColumnID, "FamilyGroup__id"},
        {GetFamilyGroupNameColumnID, "FamilyGroup__scanned_name"},
        {GetFoundryNameColumnID, "FontFoundry__value"},
        {GetActivationStateColumnID, "FontActivation__status"},
        {GetWorkgroupIDColumnID, "FontWorkgroup__id"},
        {GetWorkgroupNameColumnID, "FontWorkgroup__name"},
        {GetWorkgroupTypeColumnID, "FontWorkgroup__type"},
        {GetExportFontsColumnID, "FontWorkgroupUserPermissions__canExportFonts"},
        {GetCanActivateAcrossWorkgroupsColumnID, "User__canActivateAcrossWorkgroups"},
    };
    for (const auto& c : cases)
    {
        // Left uninitialised, so the getter itself must write the text and its terminator. 256
        // leaves ample room: the longest identifier has 44 characters, so none is cut.
        char buffer[256];
        c.getter(buffer, sizeof(buffer));
        EXPECT_STREQ(buffer, c.id);
    }
}
}  // namespace
