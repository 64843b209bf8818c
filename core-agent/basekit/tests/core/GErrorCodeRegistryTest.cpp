/*
 * Compares the error code registry with an independent table of codes and names. ExpectedPairs
 * turns the text table into pairs, which the tests look up in both directions, first in sequence
 * and later from several threads at once. Other tests use fixed samples: the one entry outside the
 * bit pattern, codes without an entry, names that nearly match, and the sentences made from codes.
 * A change to the table also changes the count of 324 that the first test expects.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "CoreErrorCodes.h"
#include "GErrorCodeRegistry.h"
#include "GMutex.h"
#include "GScopedLock.h"

namespace
{
// Expected pairs, written per class as "component class ClassName: ordinal
// kName, ..." with "@0x..." for a code outside the bit pattern. Kept apart
// from the library's table so that a slip in either shows up.
const char* const kExpectedTable = R"(
0 0 CoreErrorCodes: 0 kSuccess, 1 kError, 2 kFatalError, 3 kUnstatic, 4 kInvalidParam, 5 kNullPointer, 6 kOutOfMemory, 7 kNotFound, 8 kNotImplemented, 9 kItemAlreadyExists, 10 kItemNotHandled, 12 kIndexOutOfRange, 13 kDatabaseError, 14 kVersionMismatch, 15 kNotANumber, 16 kNotSupported, 17 kNotInitialized, 18 kAlreadyInitialized, 19 kMissingParam, 20 kStopped, 21 kUnknownError
1 4 GFile: 1 kFileNotOpen, 2 kOpenFailed, 3 kFileTooLarge
1 5 GFileSystem: 1 kFileNotFound, 2 kDirectoryNotFound, 3 kCouldNotDecodeInput, 4 kFileOrDirectoryAlreadyExists, 5 kInvalidPath, 6 kDirectoryNotEmpty, 7 kEnumFolderContentsCanceled, 8 kDirectoryFull, 9 kDiskFull, 10 kFileIsLocked, 11 kMoveFailed, 12 kInvalidCharacterForFileSystemRepresentation, 13 kIOError, 14 kReadOnlyFileSystem
1 7 GValue: 1 kValueTypeError, 2 kArrayIndexError, 3 kEmptyValueBytes, 4 kValueSizeMismatch, 5 kValueConversionError
1 8 GLibXMLSerializable: 1 kWrongNodeType, 2 kWrongElementName, 3 kInvalidTextContent, 4 kInvalidAttribute, 5 kInvalidChildElement, 6 kInvalidCDATASection, 7 kInvalidChildNode, 8 kMissingRequiredAttribute, 9 kMissingRequiredChildElement, 10 kInvalidAttributeContent, 11 kRequiredTextIsBlank
1 9 GIPCReceiver: 1 kInvalidName, 2 kCreateFailed, 3 kMessageTooLarge, 4 kNotWaiting, 5 kNameServerFileHeld
1 10 GIPCSender: 1 kInvalidName, 2 kConnectFailed, 3 kReceiverNotAvailable, 4 kSendDataFailed, 5 kReceiverDisconnected
1 11 GMutex: 1 kMutexDeadlockErr, 2 kMutexInvalidErr
1 12 GLockable: 1 kLockBusyErr
1 13 GTimedWaitable: 1 kWaitTimedOutErr
1 14 GIPCClient: 2 kReplyTimeout, 3 kServiceUnavailable, 4 kMissingHost
1 15 GLibXML: 1 kParseFailed
1 16 GLibXMLDoc: 1 kNullObject
1 17 GLibXMLNode: 1 kNullObject, 2 kWrongNodeType, 3 kUnexpectedNodes
1 18 GSqliteDatabase: 1 kDatabaseNotAttached, 2 kTransactionNotPending, 3 kTransactionAlreadyPending, 4 kSchemaDefNotAttached, 5 kDatabaseLocked, 6 kPermissionDenied, 7 kCallbackAborted, 8 kDatabaseReadonly, 9 kOperationInterrupted, 10 kDatabaseIOError, 11 kDatabaseCorrupted, 12 kDatabaseFull, 13 kDatabaseOpenFailed, 14 kLockProtocolError, 15 kDatabaseEmpty, 16 kDatabaseSchemaChanged, 17 kConstraintViolation, 18 kTypeMismatch, 19 kSqliteMisuse, 20 kAuthorizationDenied, 21 kInvalidDatabaseFile, 22 kCannotEndTransactionOutOfOrder
1 19 GSqliteDatabaseConnMgr: 1 kDatabaseNotSet, 2 kSchemaVersionMismatch, 3 kCantUseInMemoryDBFromMultipleThreads
1 20 GDateTime: 1 kParsingError
1 21 GProcessManager: 1 kProcessAlreadyLaunched, 2 kProcessMustBeLaunched, 3 kNotExecutableFile, 4 kFailedToLaunch, 5 kStillRunning, 6 kAlreadyExited
1 22 GFileVault: 1 kVaultNotInitialized, 2 kVersionConflict, 3 kIllFormattedPathData
1 23 GSqliteSimpleOperator: 1 kMissingOperand
1 25 GSqliteQuery: 1 kNoColumnsAdded, 2 kColumnNotFoundInSchemaDef
1 26 GExclusionList: 1 kExcluded, 2 kInvalidXML
1 27 GKVTree: 1 kMisformedFormatString
1 28 GHTTP: 1 kFailedToConnectToHost, 2 kResponseTooLarge
1 29 GScopedLock: 1 kFailedToAcquireLock
1 30 GUuid: 1 kInvalidUUIDFormat
1 32 GKerberos: 1 kTGTNotFound
2 1 GOrchidraDataFacade: 1 kOneOrMoreKeywordsNotFound, 2 kCannotEditLockedAttribute, 3 kCannotDeleteLockedAttribute, 4 kOneOrMoreFoundriesNotFound, 5 kOneOrMoreClassificationsNotFound, 6 kOneOrMoreStylesNotFound, 7 kOneOrMoreLicensesNotFound, 8 kCannotAddSystemFontsToWorkgroup, 9 kCannotAddSystemFontsToSet, 10 kSetsMustBelongToSameWorkgroup, 12 kCannotAddCloudFontsToWorkgroup, 13 kCannotAddCloudFontsToSet, 14 kCannotAddNonCloudFontsToWorkgroup, 15 kCannotAddNonCloudFontsToSet, 16 kCannotAddNonGoogleFontsToWorkgroup, 17 kCannotAddNonGoogleFontsToSet, 18 kCannotAddTypekitFontsToWorkgroup, 19 kCannotAddTypekitFontsToSet, 20 kCannotDeleteFonts
2 3 GFontManagerFacade: 1 kFontNotAvailableYet, 2 kSomePreviewDeactivationErrors, 3 kStartupSetsDisabled
2 4 GOrchidraServerFacade: 1 kNotLoggedIn, 2 kAlreadyLoggedIn, 3 kOffline, 4 kAlreadyOffline, 5 kAlreadyOnline
2 5 GOrchidraConfig: 1 kLoginSessionRequired, 2 kAgentNotFound, 3 kAgentRunningInWrongMode, 4 kAgentEndedAtStart
2 8 GOrchidraSdk: 1 kInvalidVault, 2 kVaultInUse, 3 kConfigFileInfoMissing
2 9 GOrchidraDatabaseUpgradeManager: 1 kCannotUpgrade, 2 kIncompatibleDatabase
2 10 GFontActivation: 1 kOSActivationError, 2 kOSDeactivationError, 3 kPathTooLongToActivate
2 11 GOrchidraFacade: 1 kFontVaultOpen
2 13 GAgentIF: 1 kUninitialized, 2 kShutdown, 3 kAgentIFDestroyed
2 14 GFontActivationUtils: 1 kInvalidFontIDs, 2 kVersionsEqual
2 15 GTressoryServerFacade: 1 kDecryptionFailed, 2 kSignatureInvalid, 3 kSignInFailed, 4 kConnectionFailed, 5 kInternalServerError, 6 kUnknownError, 7 kSessionExpired, 8 kSessionEncryptionError, 11 kSessionDeleted, 12 kServiceUnavailable, 13 kIncompatibleClient
2 22 GVaultArchiver: 1 kRunningOutOfDiskSpace, 2 kPermissionsIssue, 3 kInvalidArchive, 4 kInvalidDatabase, 5 kIncompatibleDatabase
4 1 GFontActivationManager: 1 kOSFileSystemError, 2 kOSActivationError, 3 kOSDeactivationError, 4 kFontChangedActivationState, 5 kCantActivateDueToNonSystemFontConflict, 6 kVersionsEqual, 7 kCantActivateDueToSystemFontConflict, 8 kCantDeActivateSystemFonts, 9 kInvalidFontIDs, 10 kInvalidActivationMode, 11 kPathTooLongToActivate, 12 kCantActivateSystemFonts, 13 kWrongOSVersionForOSCall, 14 kCantChangeRequiredFontActivation, 15 kActivatedOverConflict, 16 kCantActivateWebFonts
4 2 GActiveFontScanner: 1 kScanInterruptedByFontActivationChange, 2 kCorruptedFontNeedToRestartComputer
4 4 GOrchidraServerProxy: 1 kWorkgroupOrUserNotFound, 3 kOutOfSyncWithServer, 4 kSetNotFound, 5 kIncompatibleServerVersion
4 5 GKVMessageHandler_FontAdder: 1 kPathTooLong, 3 kNothingToProcess, 4 kDoneProcessing, 5 kErrorAddingFontToServer
4 6 GShapeforgeConnector: 1 kShapeforgeCrashed, 2 kShapeforgeFailedToLaunch, 3 kInvalidShapeforgeVersion
4 7 GOrchidraExportFonts: 2 kTaskStopped, 3 kCouldNotCreateFolder, 4 kCouldNotCopyFile, 6 kNoFontsToExport, 8 kIncorrectFontCountForExport, 9 kNotGrantedPermissionToExportFonts, 11 kCannotWriteToDestinationFolder, 12 kPathTooLong, 13 kFontUnavailableToExport, 14 kNoAvailableFontsToExport
4 9 GOrchidraSetManager: 1 kWorkGroupIDDoesNotExist, 2 kInvalidMove, 3 kInvalidSetType, 4 kInvalidSetMove, 5 kInvalidSetCopy, 6 kCannotAddSystemFontsToSet, 7 kIncompatibleSetType, 8 kSetNotFound, 9 kGlobalSmartSetNotSupported, 10 kWorkgroupNotFound, 11 kCannotCreateSharedSetsInAllFontsWorkgroup, 12 kCannotAddSetsToSystemWorkgroup, 13 kErrorAddingFontsToSetsOnServer, 14 kProblemFontsNotCopiedToDestSet, 15 kCannotAddSetsToWorkgroup
4 10 GOrchidraFontManager: 1 kInvalidMove, 2 kFontNotInSourceContainer, 3 kDestContainerDoesNotExist, 4 kSrcContainerDoesNotExist, 5 kCannotModAttributesInSysFontWg, 6 kNoFontsToScanForCorruption, 7 kFontDoesNotMatch
4 11 GOrchidraWorkgroupManager: 1 kCannotRemoveSystemFonts, 2 kCannotAddFontsToUnsupportedWorkgroup, 3 kErrorDeletingFontFromServer, 4 kNotStandalone, 5 kCannotDeleteFromWorkgroupAdminWorkgroup, 6 kCannotDeleteFromUnsupportedWorkgroup, 7 kRestrictedWorkgroup, 8 kFromRestrictedWorkgroup, 9 kCannotDeleteFromWorkgroup
4 12 GOrchidraAssetManager: 1 kBusy, 2 kFontPlatformIncompatibility, 3 kFontMissing, 4 kAssetFileCouldNotBeDownloadedToVault, 5 kLicenseComplianceViolation
4 13 GShapeforgeResults: 1 kNotAFontFile, 2 kCorruptCantRepair, 3 kRepairFailed, 4 kPrinterFileMissing, 5 kCorrupt, 6 kInvalidGlyphSealVersion, 7 kFontAlreadyInDatabase@0x07004005
4 15 GSystemFontsManager: 1 kBusy
4 18 GOrchidraAgentAppController: 1 kExitWithNoLogin
4 19 GWebFontReplicationManager: 1 kBusy
4 20 GAgentAppController: 1 kInstanceAlreadyRunning
4 21 GKVMessageDataHandler: 1 kInvalidMessage
4 22 GTaskThread: 1 kTaskAlreadyBusy
4 23 GFontServerReplicationManager: 1 kPaused, 2 kReplicationDisconnected
4 24 GFontServerProxy: 1 kFailedToConnect, 2 kBadRequest, 3 kServerError, 4 kUnknownError, 5 kRequestEntityTooLarge, 6 kServerUnavailable, 7 kForbidden, 8 kRetryFileUploads, 9 kFontsNotDownloaded, 10 kServerDataNotChanged
4 25 GTressorySessionManager: 1 kDecryptionFailed, 2 kSignatureInvalid, 3 kSignInFailed, 4 kConnectionFailed, 5 kInternalServerError, 6 kUnknownError, 7 kSessionExpired, 8 kSessionEncryptionError, 11 kSessionDeleted, 12 kServiceUnavailable, 13 kDatabaseSessionMismatch
5 1 GZephorErrorCodes: 1 kServerConnectFailed, 2 kAuthenticationFailed, 3 kServerReturnedError, 4 kSoapTransportError, 5 kUnknownError, 7 kInsufficientPrivileges, 8 kUniqueAttributeConflict, 9 kUnknownEntity, 10 kVersionMismatch, 11 kServerError, 12 kRelationNotSet, 13 kServerReplyTimeout, 14 kIllegalSetTree, 15 kIllegalSet, 16 kChangeNumberUnknown, 17 kServerStandbyMode, 18 kUserNotInGroup, 19 kUnknownMasterFont, 20 kUnknownQuillchest, 21 kIllegalCharacterData, 22 kNimbraSuspendedAccount
5 2 GServerIFUtils: 1 kSSLInitFailed, 2 kAlreadyLoggedIn, 3 kNotLoggedIn
5 3 GOrchidraServerIF: 1 kEntitiesNotFound
7 2 GResultSpecVectorXMLParser: 1 kInvalidResultSpecPath, 2 kInvalidResultSpecContents
7 3 GQuilloVaultCommand: 1 kInvalidPathKeys, 2 kVaultRootDoesNotExist, 3 kPathDataNotSpecified
)";

struct SPair
{
    TUInt32 code;
    // The class name and the constant joined by "::", the form the registry uses in both
    // directions.
    std::string name;
};

// Builds the pairs by splitting each row at the colon and then at the commas. In the row "1 4
// GFile", the entry "2 kOpenFailed" becomes (2 << 24) | (1 << 12) | 4 = 0x02001004 with the name
// GFile::kOpenFailed.
std::vector<SPair> ExpectedPairs()
{
    std::vector<SPair> pairs;
    std::istringstream rows(kExpectedTable);
    std::string row;
    while (std::getline(rows, row))
    {
        // The raw string starts with a line break, so the first row read is empty.
        if (row.empty())
            continue;
        // Cut before the colon, since reading a word with >> stops only at white space and would
        // take the colon into the class name.
        std::istringstream head(row.substr(0, row.find(':')));
        TUInt32 component = 0, classNumber = 0;
        std::string className;
        head >> component >> classNumber >> className;
        std::istringstream entries(row.substr(row.find(':') + 1));
        std::string entry;
        // Each entry after a comma begins with a blank, which the >> below skips.
        while (std::getline(entries, entry, ','))
        {
            std::istringstream fields(entry);
            TUInt32 ordinal = 0;
            std::string constant;
            fields >> ordinal >> constant;
            // The ordinal fills the top 8 bits, the component the next 12 and the class number the
            // lowest 12. The parts stay apart only while the ordinal is below 256 and the other
            // two are below 4096.
            TUInt32 code = (ordinal << 24) | (component << 12) | classNumber;
            const std::string::size_type at = constant.find('@');
            if (at != std::string::npos)
            {
                // An "@" replaces the computed code. For kFontAlreadyInDatabase the pattern would
                // give ordinal 7, component 4, class 13, or 0x0700400D, but the table demands
                // 0x07004005. Base 16 lets stoul accept the 0x prefix.
                code = static_cast<TUInt32>(std::stoul(constant.substr(at + 1), nullptr, 16));
                // The suffix is removed after the number has been read from it, so that the name
                // matches the registry's.
                constant.erase(at);
            }
            pairs.push_back({code, className + "::" + constant});
        }
    }
    return pairs;
}
} // namespace

TEST(GErrorCodeRegistryTest, EveryPairAnswersInBothDirections)
{
    const std::vector<SPair> pairs = ExpectedPairs();
    // Checked before the loop, because a row lost in parsing would otherwise just mean fewer
    // comparisons and a passing test.
    ASSERT_EQ(pairs.size(), 324u);
    // The sets drop duplicates, so a size of 324 at the end proves that no two rows share a code
    // or a full name. Constants such as kInvalidPath may repeat across classes, as the class name
    // is part of the key.
    std::set<TUInt32> codes;
    std::set<std::string> names;
    for (const SPair& pair : pairs)
    {
        EXPECT_EQ(GetNameForErrorCode(pair.code), pair.name);
        EXPECT_EQ(GetErrorCodeForName(pair.name), pair.code) << pair.name;
        codes.insert(pair.code);
        names.insert(pair.name);
    }
    EXPECT_EQ(codes.size(), 324u);
    EXPECT_EQ(names.size(), 324u);
}

TEST(GErrorCodeRegistryTest, KnownCodesAndTheIrregularEntry)
{
    EXPECT_EQ(GetNameForErrorCode(0), "CoreErrorCodes::kSuccess");
    EXPECT_EQ(GetErrorCodeForName("CoreErrorCodes::kSuccess"), 0u);
    EXPECT_EQ(GetNameForErrorCode(0x02001004), "GFile::kOpenFailed");
    EXPECT_EQ(GetErrorCodeForName("GFile::kOpenFailed"), 0x02001004u);
    // 0x07004018 is ordinal 7, component 4, class number 24 (0x18).
    EXPECT_EQ(GetNameForErrorCode(0x07004018), "GFontServerProxy::kForbidden");
    // By the bit pattern this code would be ordinal 7 of class number 5,
    // GKVMessageHandler_FontAdder. That class stops at ordinal 5 in the table, so the irregular
    // code does not collide with another entry.
    EXPECT_EQ(GetNameForErrorCode(0x07004005), "GShapeforgeResults::kFontAlreadyInDatabase");
    EXPECT_EQ(GetErrorCodeForName("GShapeforgeResults::kFontAlreadyInDatabase"), 0x07004005u);
    // The place the pattern would assign to kFontAlreadyInDatabase stays without a name, so the
    // entry answers to one code only.
    EXPECT_EQ(GetNameForErrorCode(0x0700400D), "Unknown error code");
    EXPECT_EQ(GetNameForErrorCode(0x0A001008), "GLibXMLSerializable::kInvalidAttributeContent");
    // The constant exists in GLibXMLSerializable but not in GValue. A lookup that matched just the
    // part after "::" would wrongly find it.
    EXPECT_EQ(GetErrorCodeForName("GValue::kInvalidAttributeContent"), CoreErrorCodes::kUnknownError);
    // Ordinal 21 is 0x15. This is also the answer for a name that is not found, so the code alone
    // does not tell a caller whether the name was known.
    EXPECT_EQ(GetErrorCodeForName("CoreErrorCodes::kUnknownError"), 0x15000000u);
}

TEST(GErrorCodeRegistryTest, CodesWithoutEntryAreUnknown)
{
    // The first is the gap at ordinal 11 of CoreErrorCodes, and the second is ordinal 1 of
    // GIPCClient, whose list starts at 2. The next two use class number 6 of component 1 and
    // component 3, neither of which has a row. Together they show that a plausible bit pattern is
    // not enough to get a name.
    for (TUInt32 code : {0x0B000000u, 0x0100100Eu, 0x01001006u, 0x01003001u, 0xFFFFFFFFu, 0x0700400Du})
    {
        EXPECT_EQ(GetNameForErrorCode(code), "Unknown error code") << std::hex << code;
    }
}

TEST(GErrorCodeRegistryTest, EveryCodeHasASentenceFromTheTableOfWords)
{
    struct SCase
    {
        TUInt32 code;
        const char* sentence;
    };
    // The rows take the three routes to a sentence. kNotFound has a name but no words of its own,
    // so the general sentence carries the name in brackets. 0xFFFFFFFF has neither, and the text
    // for unknown codes takes the place of the name.
    const SCase cases[] = {
        // A code with words: they, as a sentence.
        {CoreErrorCodes::kNullPointer, "A value the request needs is missing or empty."},
        {GetErrorCodeForName("GFile::kOpenFailed"), "A file could not be opened."},
        // A code without words: the request failed, and the code is named.
        {CoreErrorCodes::kNotFound, "The request could not be carried out (CoreErrorCodes::kNotFound)."},
        // No code at all.
        {0xFFFFFFFF, "The request could not be carried out (Unknown error code)."},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.sentence, GetSentenceForErrorCode(c.code)) << std::hex << c.code;
}

TEST(GErrorCodeRegistryTest, NamesMatchOnlyExactly)
{
    // The near misses leave out the class, change the case, add a blank at the front or back, or
    // leave out the constant. "Unknown error code" is what the registry answers for a code without
    // an entry, and feeding it back must not count as a name.
    for (const char* name : {"kOpenFailed", "gfile::kopenfailed", "GFILE::KOPENFAILED", " GFile::kOpenFailed",
                             "GFile::kOpenFailed ", "", "Unknown error code", "GFile::"})
    {
        // The quotes in the message make a leading or trailing blank visible when a case fails.
        EXPECT_EQ(GetErrorCodeForName(name), CoreErrorCodes::kUnknownError) << '"' << name << '"';
    }
}

TEST(GErrorCodeRegistryTest, ConcurrentFirstCallsAllAnswerCorrectly)
{
    // Parsed before the threads start and only read afterwards, so the threads can share it
    // without a lock.
    const std::vector<SPair> pairs = ExpectedPairs();
    std::vector<std::thread> threads;
    // Each thread counts in its own slot, so no two threads write to the same element.
    std::vector<int> failures(16, 0);
    for (int t = 0; t < 16; ++t)
    {
        // The thread number is captured by value because the loop changes t while earlier threads
        // are still running.
        threads.emplace_back([&pairs, &failures, t]() {
            // Thread t visits pairs t, t + 7, t + 14 and so on. Threads 0 to 6 together reach each
            // pair, and threads 7 to 13 go over the same sequences from the second step. As t and
            // t + 7 differ in parity, the pairs from index 7 on are looked up both by code and by
            // name.
            for (size_t i = static_cast<size_t>(t); i < pairs.size(); i += 7)
            {
                // The comparisons bind tighter than the conditional operator, so the condition is
                // one of two complete tests: even threads ask for the name, odd threads for the
                // code.
                if (t % 2 == 0 ? GetNameForErrorCode(pairs[i].code) != pairs[i].name
                               : GetErrorCodeForName(pairs[i].name) != pairs[i].code)
                {
                    ++failures[static_cast<size_t>(t)];
                }
            }
        });
    }
    // The counters are read only after each thread has ended, which makes their writes visible
    // here without atomics.
    for (std::thread& thread : threads)
        thread.join();
    for (int count : failures)
        EXPECT_EQ(count, 0);
}
