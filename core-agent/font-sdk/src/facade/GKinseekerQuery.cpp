/*
 * Finds fonts that look like a search font by comparing glyph masks read from per-bucket tables on
 * disk. FindMatches drops a cache whose bucket folders changed, scores the candidate fonts of the
 * chosen libraries when nothing is cached, and then picks the fonts above the minimum relevancy.
 * Scoring sums squared pixel distances over a limited set of characters, on several threads with
 * one bucket per work item, and turns each sum into a percentage. Setters that change what is
 * compared clear the cache; the database is asked again when a kept cache or a filter is used.
 */
#include "GKinseekerQuery.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileIdentity.h"
#include "GFileSystemSpec.h"
#include "GFontFaceTableDef.h"
#include "GFontQuery.h"
#include "GKSBitmask.h"
#include "GKSBucket.h"
#include "GKSDiskManager.h"
#include "GKSMaskTableReader.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"

namespace
{
const char* const kLogId = "KinseekerQuery";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;

// More threads than this only queue on the disk and the page cache.
const unsigned kMaxScoringThreads = 8;

// The characters of a string as a set of byte values.
std::set<unsigned char> ByteSet(const std::string& text)
{
    return std::set<unsigned char>(text.begin(), text.end());
}

void LogResultsTable(GLogger::LoggingLevel level, const char* title, const GKinseekerQuery::TResults& results)
{
    std::string text = std::string(title) + " (" + std::to_string(results.size()) + ")\n";
    text += "    Relevance    |  Font ID  \n";
    text += std::string(29, '-') + "\n";
    char line[64];
    // The results are ordered by ascending relevancy, so walking backwards puts the best match on
    // top.
    for (auto it = results.rbegin(); it != results.rend(); ++it)
    {
        std::snprintf(line, sizeof(line), " %15.2f | %9u\n", it->first, it->second);
        text += line;
    }
    text += std::string(29, '-');
    GLogger::GetSharedInstance().Log(kLogId, level, "%s", text.c_str());
}

// Logs a mask table that does not read, once per state of its file: the
// search goes on without it, and the agent renders its bucket again.
void ReportUnreadableTable(const GFileSystemSpec& folder, TUInt32 codepoint, TUInt32 err)
{
    static std::mutex sLock;
    static std::set<std::string> sReported;
    const std::string path = GKSBucket::GetMaskTableFileSpec(folder, codepoint).GetFullPath();
    {
        // Scoring threads can get here at the same time. The lock covers only the set of reported
        // states; the message is written after it is released.
        std::lock_guard<std::mutex> guard(sLock);
        if (!sReported.insert(path + " " + GFileIdentity::Of(path).ToString()).second)
            return;
    }
    GLogger::GetSharedInstance().LogWarning(kLogId, "Skipping unreadable mask table %s (err = 0x%08X)", path.c_str(),
                                            err);
}

// The fonts of one bucket and what scoring them found.
struct SBucketWork
{
    TUInt32 bucket = 0;
    GFileSystemSpec folder;
    std::vector<TUInt32> fonts; // ascending
    // scores, excluded and compared run parallel to fonts and are sized by ScoreBucket. A score is
    // a sum of squared distances, so lower means more alike.
    std::vector<double> scores;
    std::vector<bool> excluded;
    // True once the font had a mask of at least one character. A font where it stays false is left
    // out of the results, since its score says nothing about its own shapes.
    std::vector<bool> compared;
    TUInt32 error = 0;
};

// One chosen character with the search font's mask of it (null when none).
struct SChosenCharacter
{
    TUInt32 codepoint = 0;
    // Holds on to the table that searchMask was found in. It also serves the other fonts of the
    // search font's bucket, so that bucket's tables are not read twice.
    GKSMaskTablePtr searchTable;
    const GKSBitmask* searchMask = nullptr;
};

// Adds one character's distances to the scores of the bucket's fonts still
// in the running, their masks found by findMask (a mask object or one in
// place, null when the font has none); false on a mask that does not
// compare, with work.error set.
template <class TFindMask>
bool ScoreCharacter(SBucketWork& work, const SChosenCharacter& character, TUInt32 searchFontID, double zero,
                    size_t& remaining, const TFindMask& findMask)
{
    for (size_t i = 0; i < work.fonts.size(); ++i)
    {
        // An excluded font cannot come back, because sums only grow. The search font is not
        // compared with itself; it gets its own cache entry after scoring.
        if (work.excluded[i] || work.fonts[i] == searchFontID)
            continue;
        const auto* mask = findMask(work.fonts[i]);
        if (mask != nullptr)
            work.compared[i] = true;
        TUInt32 distance = 0;
        // A missing mask on either side is passed on as null, so CompareBitmasks decides what the
        // gap costs.
        const TUInt32 err = GKSBitmask::CompareBitmasks(mask, character.searchMask, distance);
        if (err != 0)
        {
            CHK_FAIL_LOG(kErr, kLogId, err);
            work.error = err;
            return false;
        }
        // Squared in 64 bits: a tall mask differs in more than 65,535 pixels.
        const double score = work.scores[i] + static_cast<double>(static_cast<TUInt64>(distance) * distance);
        // With a zero score of 5e7, a single distance of 7,000 adds 49,000,000 and the font stays
        // in at 2 percent, while 8,000 adds 64,000,000 and excludes it.
        if (score <= zero)
        {
            work.scores[i] = score;
        }
        else
        {
            work.scores[i] = 0.0;
            work.excluded[i] = true;
            --remaining;
        }
    }
    return true;
}

// Scores the fonts of one bucket, character after character in ascending
// order; the bucket's table of a character is read only while one of its
// fonts is still in the running. The search font's bucket is scored from the
// tables already read; any other through reader, the masks left in place.
void ScoreBucket(SBucketWork& work, const std::vector<SChosenCharacter>& characters, TUInt32 searchBucket,
                 TUInt32 searchFontID, double zero, const std::atomic<bool>& stop, GKSMaskTableReader& reader)
{
    const size_t count = work.fonts.size();
    work.scores.assign(count, 0.0);
    work.excluded.assign(count, false);
    work.compared.assign(count, false);
    // Counts the fonts not yet excluded; at 0 the remaining characters need no table reads. The
    // search font is counted too and is not excluded, so its own bucket runs through all
    // characters when it is a candidate.
    size_t remaining = count;
    for (const SChosenCharacter& character : characters)
    {
        // Relaxed order is enough: stop only saves work, and the errors are read after the threads
        // are joined.
        if (remaining == 0 || stop.load(std::memory_order_relaxed))
            return;
        bool scored = true;
        if (work.bucket == searchBucket)
        {
            // A null table means that no font of this bucket has a mask of the character.
            const GKSMaskTable* table = character.searchTable.get();
            scored = ScoreCharacter(work, character, searchFontID, zero, remaining, [table](TUInt32 fontID) {
                return table ? table->FindMask(fontID) : nullptr;
            });
        }
        else
        {
            const TUInt32 err = reader.ReadCodepointTable(work.folder, character.codepoint);
            if (err != 0)
            {
                // This character counts for no font of the bucket.
                ReportUnreadableTable(work.folder, character.codepoint, err);
                continue;
            }
            scored = ScoreCharacter(work, character, searchFontID, zero, remaining,
                                    [&reader](TUInt32 fontID) { return reader.FindMask(fontID); });
        }
        if (!scored)
            return;
    }
}

} // namespace

// Neither a library nor a library type is set at first, and FindMatches returns kInvalidParam
// until one of them is.
GKinseekerQuery::GKinseekerQuery()
    : mSearchFontID(0),
      mSearchWorkgroupType(kWorkgroupType_Unknown),
      mSearchWorkgroupID(0),
      mShouldMatchClassification(false),
      mShouldMatchStyle(false),
      mMinRelevancyPercent(50.0),
      mCachedAllCharacters(false)
{
}

GKinseekerQuery::~GKinseekerQuery() = default;

void GKinseekerQuery::SetSearchFontID(TUInt32 fontID)
{
    if (fontID == mSearchFontID)
        return;
    mSearchFontID = fontID;
    ClearCachedResults();
}

// The search covers either one library or all libraries of one type, so each of these two setters
// resets what the other one set. Otherwise FindMatches would see both and refuse.
void GKinseekerQuery::SetSearchWorkgroupType(EWorkgroupType type)
{
    if (type == mSearchWorkgroupType && mSearchWorkgroupID == 0)
        return;
    mSearchWorkgroupID = 0;
    mSearchWorkgroupType = type;
    ClearCachedResults();
}

// An ID of 0 resets both choices, after which FindMatches fails until a new one is made.
void GKinseekerQuery::SetSearchWorkgroupID(TUInt32 workgroupID)
{
    if (workgroupID == mSearchWorkgroupID && mSearchWorkgroupType == kWorkgroupType_Unknown)
        return;
    mSearchWorkgroupID = workgroupID;
    mSearchWorkgroupType = kWorkgroupType_Unknown;
    ClearCachedResults();
}

// Must compare with the old string before replacing it. Take a limit of 10 and a search font with
// masks of all of A to L: "ABCDEFGHIJKL" compares A to J, the reverse compares L to C, so the
// cache has to go. With "AB" and "BA" both characters were compared and it can stay. The byte sets
// are unfiltered, so adding a space also clears the cache.
void GKinseekerQuery::SetCodepointString(const std::string& text)
{
    // The same characters in another order choose the same ones to compare
    // only while all of them were compared.
    const bool sameCharacters = ByteSet(text) == ByteSet(mCodepointString) &&
                                (mCachedAllCharacters ||
                                 FilterCodepointString(text) == FilterCodepointString(mCodepointString));
    mCodepointString = text;
    if (!sameCharacters)
        ClearCachedResults();
}

// The three members describe one scoring run and are reset together; folder identities left from
// an older run would be checked against the wrong results.
void GKinseekerQuery::ClearCachedResults()
{
    mCachedResults.clear();
    mCachedAllCharacters = false;
    mCachedFolders.clear();
}

// Keeps order and repeats. Bytes from 0x80 up are dropped one by one, which removes a multi-byte
// UTF-8 character whole: 61 C3 A9 62 becomes "ab".
std::string GKinseekerQuery::FilterCodepointString(const std::string& text)
{
    std::string filtered;
    for (char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte != 0x20 && byte < 0x80)
            filtered += c;
    }
    return filtered;
}

TUInt32 GKinseekerQuery::FindMatches(const TFacadePtr& facade, TResults& results)
{
    results.clear();
    CHK_NULL(kErr, kLogId, facade.get(), CoreErrorCodes::kInvalidParam);
    const bool byID = mSearchWorkgroupID != 0;
    const bool byType = mSearchWorkgroupType != kWorkgroupType_Unknown;
    // Exactly one of the two must be set; neither and both are refused.
    CHK_TRUE(kErr, kLogId, byID != byType, CoreErrorCodes::kInvalidParam);
    for (const auto& folder : mCachedFolders)
        if (GFileIdentity::Of(folder.first).ToString() != folder.second)
        {
            // This empties the container being walked, so the loop has to end right after it.
            ClearCachedResults();
            break;
        }
    // A finished scoring run leaves at least the search font's own entry. Empty therefore means
    // not scored, or no candidates, and the libraries are asked again.
    if (mCachedResults.empty())
    {
        if (byID)
            CHK_ERR(kErr, kLogId, CacheKinseekerWorkgroupResults());
        else
            CHK_ERR(kErr, kLogId, CacheKinseekerWorkgroupTypeResults(facade));
        // Scored just now from the libraries' fonts: without a classification
        // or style filter every one of them passes, and asking the database
        // for the libraries' fonts again would only repeat the candidates.
        if (!mShouldMatchClassification && !mShouldMatchStyle)
        {
            CollectPassingResults(nullptr, results);
            LogFinalResults(results);
            return CoreErrorCodes::kSuccess;
        }
    }
    // Also reached without filters when the cache was kept from an earlier search: the database
    // then drops fonts that are no longer in the libraries.
    CHK_ERR(kErr, kLogId, FilterCachedResults(facade, results));
    LogFinalResults(results);
    return CoreErrorCodes::kSuccess;
}

// Reads the ID and type of the workgroups and picks the matching ones here. No match is a success
// with an empty list, while an unset type is an error.
TUInt32 GKinseekerQuery::GetSearchWorkgroupTypeIDs(const TFacadePtr& facade, std::vector<TUInt32>& ids)
{
    ids.clear();
    CHK_TRUE(kErr, kLogId, mSearchWorkgroupType != kWorkgroupType_Unknown, CoreErrorCodes::kInvalidParam);
    CHK_NULL(kErr, kLogId, facade.get(), CoreErrorCodes::kInvalidParam);
    boost::shared_ptr<GOrchidraDataFacade> data;
    CHK_ERR(kErr, kLogId, facade->GetDataFacade(data));
    CHK_NULL(kErr, kLogId, data.get(), CoreErrorCodes::kNullPointer);
    GOrchidraDataFacade::TColumnSpecs columns(2);
    columns[0].strColumnId = GOrchidraColumnID::GetWorkgroupIdColumnName();
    columns[1].strColumnId = GOrchidraColumnID::GetWorkgroupTypeColumnName();
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, data->GetAllWorkgroups(rs, columns, false));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        EWorkgroupType type = kWorkgroupType_Unknown;
        CHK_ERR(kErr, kLogId,
                GSqliteResultset::GetEnumValue(rs, row, GOrchidraColumnID::GetWorkgroupTypeColumnName(), type));
        if (type != mSearchWorkgroupType)
            continue;
        TUInt32 id = 0;
        CHK_ERR(kErr, kLogId, rs.GetValue(row, GOrchidraColumnID::GetWorkgroupIdColumnName(), id));
        ids.push_back(id);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKinseekerQuery::CacheKinseekerWorkgroupResults()
{
    CHK_ERR(kErr, kLogId, CacheKinseekerResultsForWorkgroups(std::vector<TUInt32>{mSearchWorkgroupID}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKinseekerQuery::CacheKinseekerWorkgroupTypeResults(const TFacadePtr& facade)
{
    std::vector<TUInt32> ids;
    CHK_ERR(kErr, kLogId, GetSearchWorkgroupTypeIDs(facade, ids));
    CHK_ERR(kErr, kLogId, CacheKinseekerResultsForWorkgroups(ids));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKinseekerQuery::CacheKinseekerResultsForWorkgroups(const std::vector<TUInt32>& libraryIDs)
{
    // Cleared before the first early return, so that no libraries, no candidates or an error leave
    // an empty cache and not an older search's results.
    ClearCachedResults();
    if (libraryIDs.empty())
        return CoreErrorCodes::kSuccess;
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    // A set, so that a font belonging to several of the libraries is scored once.
    std::set<TUInt32> candidates;
    bool isClient = false;
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetIsClient(isClient));
    if (isClient)
    {
        // The font query keeps a client to the libraries its user belongs to.
        GFontQuery query(db);
        CHK_ERR(kErr, kLogId, query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
        CHK_ERR(kErr, kLogId, query.AddTableToFromClause(GFontFaceTableDef::GetTableName()));
        CHK_ERR(kErr, kLogId, query.FilterByFontsInWorkgroups(libraryIDs));
        GSqliteResultset rs;
        CHK_ERR(kErr, kLogId, db->ExecQuery(query, rs));
        if (rs.GetRowCount() != 0)
            CHK_ERR(kErr, kLogId, rs.GetColumnAsTUInt32Set(GOrchidraColumnID::GetFontFaceIdColumnName(), candidates));
    }
    else
    {
        // Otherwise the membership rows alone, without the query's joins and
        // DISTINCT: the schema's triggers keep each row's face and library.
        for (TUInt32 libraryID : libraryIDs)
        {
            std::set<TUInt32> fontIDs;
            CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontIDsInWorkgroup(db, libraryID, fontIDs));
            // The first library's set is taken as it is: a large library's
            // copy costs as much as its query.
            if (candidates.empty())
                candidates.swap(fontIDs);
            else
                candidates.insert(fontIDs.begin(), fontIDs.end());
        }
    }
    if (candidates.empty())
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kErr, kLogId, CacheKinseekerResults(candidates));
    return CoreErrorCodes::kSuccess;
}

// Scores the candidates in four steps: choose the characters, group the fonts by bucket, score the
// buckets in parallel, and convert the sums to percentages. The new cache is swapped in only at
// the end, so a failure on the way leaves it empty. A string of spaces alone passes the check
// below but leaves nothing to compare, and then only the search font is cached.
TUInt32 GKinseekerQuery::CacheKinseekerResults(const std::set<TUInt32>& candidates)
{
    const double zero = GetZeroPercentScore();
    ClearCachedResults();
    CHK_TRUE(kErr, kLogId, mSearchFontID != 0, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kLogId, !mCodepointString.empty(), CoreErrorCodes::kInvalidParam);
    if (candidates.empty())
        return CoreErrorCodes::kSuccess;
    unsigned int maxCodepoints = 10;
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetKinseekerMaxSearchCodepoints(maxCodepoints));

    const std::string filtered = FilterCodepointString(mCodepointString);
    GKSDiskManager& disk = GetKinseekerDiskManager();
    const TUInt32 searchBucket = disk.GetBucketNumberForFont(mSearchFontID);
    GFileSystemSpec searchFolder;
    CHK_ERR(kErr, kLogId, disk.GetBucketFolderSpec(searchBucket, searchFolder));
    // Each folder's identity is taken before its masks are read: a bucket
    // put in place meanwhile makes the next search score again.
    std::vector<std::pair<std::string, std::string>> folders;
    folders.emplace_back(searchFolder.GetFullPath(), GFileIdentity::Of(searchFolder.GetFullPath()).ToString());

    // The characters the search font has masks for first, in string order,
    // then the others.
    std::map<TUInt32, SChosenCharacter> chosen;
    std::map<TUInt32, GKSMaskTablePtr> searchTables;
    // Characters whose table in the search font's bucket does not read: they
    // are not compared at all.
    std::set<TUInt32> unreadable;
    for (char c : filtered)
    {
        if (chosen.size() >= maxCodepoints)
            break;
        const TUInt32 codepoint = static_cast<unsigned char>(c);
        if (unreadable.count(codepoint) != 0)
            continue;
        // Each distinct character's table is read at most once. The read fills the map entry in
        // place, so a failed read has to erase it again.
        if (searchTables.count(codepoint) == 0)
        {
            const TUInt32 err =
                GKSBucket::ReadCodepointMaskTableFromDisk(searchFolder, codepoint, searchTables[codepoint]);
            if (err != 0)
            {
                ReportUnreadableTable(searchFolder, codepoint, err);
                searchTables.erase(codepoint);
                unreadable.insert(codepoint);
                continue;
            }
        }
        const GKSMaskTablePtr& table = searchTables[codepoint];
        const GKSBitmask* mask = table ? table->FindMask(mSearchFontID) : nullptr;
        if (mask != nullptr)
            chosen[codepoint] = SChosenCharacter{codepoint, table, mask};
    }
    for (char c : filtered)
    {
        if (chosen.size() >= maxCodepoints)
            break;
        const TUInt32 codepoint = static_cast<unsigned char>(c);
        // The table entry exists by now: the first pass stops early only at the limit, and then
        // this pass stops at once as well.
        if (chosen.count(codepoint) == 0 && unreadable.count(codepoint) == 0)
            chosen[codepoint] = SChosenCharacter{codepoint, searchTables[codepoint], nullptr};
    }
    std::vector<SChosenCharacter> characters;
    for (const auto& entry : chosen)
        characters.push_back(entry.second);
    // False when the limit or an unreadable table left a character out. For "aab" two compared
    // characters are enough.
    const bool comparedAll = characters.size() == ByteSet(filtered).size();

    // Candidates by bucket, each bucket's folder found here on the calling
    // thread (the vault lookup reads the preferences).
    std::vector<SBucketWork> work;
    for (TUInt32 fontID : candidates)
    {
        const TUInt32 bucket = disk.GetBucketNumberForFont(fontID);
        // Only the last entry is checked, because ascending IDs are expected to keep a bucket's
        // fonts together. A bucket that turned up again would simply get a second entry.
        if (work.empty() || work.back().bucket != bucket)
        {
            work.emplace_back();
            work.back().bucket = bucket;
            CHK_ERR(kErr, kLogId, disk.GetBucketFolderSpec(bucket, work.back().folder));
        }
        work.back().fonts.push_back(fontID);
    }

    for (const SBucketWork& bucket : work)
        if (bucket.bucket != searchBucket)
            folders.emplace_back(bucket.folder.GetFullPath(),
                                 GFileIdentity::Of(bucket.folder.GetFullPath()).ToString());

    std::atomic<bool> stop{false};
    // Hands out each index once, so a bucket's vectors are written by a single thread and need no
    // lock.
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // One reader per thread, since it holds the table it read last and FindMask looks in that
        // one.
        GKSMaskTableReader reader;
        for (size_t at = next++; at < work.size(); at = next++)
        {
            ScoreBucket(work[at], characters, searchBucket, mSearchFontID, zero, stop, reader);
            if (work[at].error != 0)
                stop = true;
        }
    };
    // At least 1, as there are candidates and hardware_concurrency may return 0, which is raised
    // to 1. Three buckets on a 16-thread machine use 3 threads.
    const unsigned threads =
        static_cast<unsigned>(std::min<size_t>({work.size(), kMaxScoringThreads,
                                                std::max(1u, std::thread::hardware_concurrency())}));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too.
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread& thread : pool)
        thread.join();
    // Checked only after all threads are joined: they use this function's locals, and destroying a
    // joinable std::thread ends the process.
    for (const SBucketWork& bucket : work)
        CHK_ERR(kErr, kLogId, bucket.error);

    GLogger& logger = GLogger::GetSharedInstance();
    TResults cache;
    for (const SBucketWork& bucket : work)
    {
        for (size_t i = 0; i < bucket.fonts.size(); ++i)
        {
            if (bucket.excluded[i] || bucket.fonts[i] == mSearchFontID)
                continue;
            // Without characters each score is still 0, which would read as a perfect match.
            if (characters.empty())
                continue;
            if (!bucket.compared[i])
            {
                logger.LogInfo(kLogId,
                               "Kinseeker: Excluding font from results because no glyphs were compared, font ID = %u",
                               bucket.fonts[i]);
                continue;
            }
            cache.emplace(CalcRelevancyPercentFromScore(bucket.scores[i]), bucket.fonts[i]);
        }
    }
    // Keeps the cache from being empty even when no candidate is left; CollectPassingResults
    // leaves this entry out.
    cache.emplace(GetIdentityRelevancyPercentage(), mSearchFontID);
    mCachedResults.swap(cache);
    mCachedAllCharacters = comparedAll;
    mCachedFolders.swap(folders);
    if (logger.ShouldLog(kLogId, GLogger::kLoggingLevel_Debug))
        LogResultsTable(GLogger::kLoggingLevel_Debug, "All Kinseeker results", mCachedResults);
    return CoreErrorCodes::kSuccess;
}

// Maps a score of 0 to 100 percent and the zero score to 0, linearly. At a zero score of 5e7,
// distances of 1,000 and 3,000 sum to 1e7 and give 80 percent.
double GKinseekerQuery::CalcRelevancyPercentFromScore(double score) const
{
    const double zero = GetZeroPercentScore();
    if (score >= zero)
        return 0.0;
    return (zero - score) * 100.0 / zero;
}

double GKinseekerQuery::GetZeroPercentScore() const
{
    // Read once per process; later changes of the setting need a restart.
    static const double sScore = [] {
        // Stands unless the setting supplies another value; the call's result is not looked at.
        double score = 5e7;
        GOrchidraConfig::GetKinseekerZeroPercentScore(score);
        return score;
    }();
    return sScore;
}

GKSDiskManager& GKinseekerQuery::GetKinseekerDiskManager() const
{
    return GKSDiskManager::GetSharedInstance();
}

TUInt32 GKinseekerQuery::GetDatabase(TDatabasePtr& db) const
{
    CHK_ERR(kErr, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    // Turns a null connection into an error, so callers can use db without a check of their own.
    CHK_NULL(kErr, kLogId, db.get(), CoreErrorCodes::kNullPointer);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKinseekerQuery::FilterCachedResults(const TFacadePtr& facade, TResults& results)
{
    results.clear();
    std::set<TUInt32> allowed;
    CHK_ERR(kErr, kLogId, GetFilteredFontIDs(facade, allowed));
    CollectPassingResults(&allowed, results);
    return CoreErrorCodes::kSuccess;
}

// A null allowed set lets all fonts through, while an empty one lets none through.
void GKinseekerQuery::CollectPassingResults(const std::set<TUInt32>* allowed, TResults& results) const
{
    results.clear();
    std::map<TUInt32, double> passing;
    for (auto it = mCachedResults.rbegin(); it != mCachedResults.rend(); ++it)
    {
        // Walking down from the best match, the first one below the minimum ends the search. At a
        // zero score of 5e7, the initial minimum of 50 percent keeps sums up to 2.5e7.
        if (it->first < mMinRelevancyPercent)
            break;
        if (it->second != mSearchFontID)
            passing[it->second] = it->first;
    }
    // Goes by font ID, so fonts of equal relevancy are inserted in ascending ID order.
    for (const auto& entry : passing)
    {
        if (allowed == nullptr || allowed->count(entry.first) != 0)
            results.emplace(entry.second, entry.first);
    }
}

void GKinseekerQuery::LogFinalResults(const TResults& results) const
{
    // Checked first so that the table text is not built when nobody logs it.
    if (GLogger::GetSharedInstance().ShouldLog(kLogId, GLogger::kLoggingLevel_Info))
        LogResultsTable(GLogger::kLoggingLevel_Info, "Final Kinseeker results", results);
}

TUInt32 GKinseekerQuery::GetFilteredFontIDs(const TFacadePtr& facade, std::set<TUInt32>& allowed)
{
    allowed.clear();
    std::vector<TUInt32> libraryIDs;
    if (mSearchWorkgroupID != 0)
        libraryIDs.push_back(mSearchWorkgroupID);
    else
        CHK_ERR(kErr, kLogId, GetSearchWorkgroupTypeIDs(facade, libraryIDs));
    // No library of the type leaves allowed empty, and no cached font passes.
    if (libraryIDs.empty())
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kErr, kLogId, QueryDatabaseForFilteredFontIDs(libraryIDs, allowed));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKinseekerQuery::QueryDatabaseForFilteredFontIDs(const std::vector<TUInt32>& libraryIDs,
                                                        std::set<TUInt32>& allowed)
{
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    // The search font is passed along as the one whose classification and styles are to be
    // matched. Both flags can be false here, when a kept cache is only checked against the
    // libraries.
    CHK_ERR(kErr, kLogId,
            GOrchidraSql::GetFontIDsFromWorkgroupsMatchingClassificationAndStyles(
                db, mSearchFontID, libraryIDs, mShouldMatchClassification, mShouldMatchStyle, allowed));
    return CoreErrorCodes::kSuccess;
}
