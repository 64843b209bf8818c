#pragma once

// GKinseekerQuery: the similar-font search. Given a search font, the
// characters to compare and one library or a library type, it compares the
// search font's glyph masks with those of every font of the searched
// libraries, read straight from the index folders, and returns the fonts
// whose relevancy reaches the minimum, as a multimap from relevancy percent
// to font id (ascending relevancy; equal relevancies in ascending id).
//
// Scoring. At most "kinseeker.search.max-codepoints" characters take part:
// the ASCII characters of the string other than the space, first those the
// search font has a mask for, in string order, then the others. A font's
// score is the sum over those characters of the square (in 64 bits) of the
// number of pixels its mask differs from the search font's; a missing mask
// compares as a blank 64 x 1 one. A font whose score passes the zero-percent
// score is dropped at once; one of which no mask was found is left out.
// Relevancy falls linearly from 100 at score 0 to 0 at the zero-percent
// score; the search font itself is kept at 110 (never returned).
//
// Caching. A query keeps the scored fonts, so that changing only the filters
// (minimum relevancy, classification, style) re-filters without reading any
// mask file. Changing the font or the libraries empties the cache; so does
// a string with other characters, and a reordering of one with more
// characters than were compared (the order then chooses the characters).
// The agent indexes in the background and puts each written bucket in
// place as a new folder: a search finds the cache stale, and scores again,
// once a bucket folder it read was put in place, changed or removed.
//
// Work. Candidates are grouped by bucket; each bucket's table of a character
// is read once, its masks compared where they lie in the file's bytes, and
// the buckets are scored on a few threads of the call.
// The result is that of comparing font after font. Failures are logged
// under "KinseekerQuery" and returned; a failed computation leaves the cache
// empty. A query has no lock and belongs to one thread at a time.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GFontWorkgroupTableDef.h"
#include "GTypes.h"

class GKSDiskManager;
class GOrchidraFacade;
class GSqliteDatabase;

class GKinseekerQuery
{
public:
    typedef std::multimap<double, TUInt32> TResults;
    typedef boost::shared_ptr<GOrchidraFacade> TFacadePtr;
    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

    GKinseekerQuery();
    virtual ~GKinseekerQuery();

    // The search; results is cleared first. kInvalidParam for a null facade
    // or unless exactly one of library id and library type is set; the
    // callees' codes otherwise.
    virtual TUInt32 FindMatches(const TFacadePtr& facade, TResults& results);
    // The cache walked from the highest relevancy down to the minimum, the
    // search font left out, restricted to the libraries' fonts that pass
    // the classification and style filters.
    virtual TUInt32 FilterCachedResults(const TFacadePtr& facade, TResults& results);
    virtual TUInt32 GetFilteredFontIDs(const TFacadePtr& facade, std::set<TUInt32>& allowed);
    virtual TUInt32 QueryDatabaseForFilteredFontIDs(const std::vector<TUInt32>& libraryIDs, std::set<TUInt32>& allowed);
    // The ids of every library of the searched type, in row order.
    virtual TUInt32 GetSearchWorkgroupTypeIDs(const TFacadePtr& facade, std::vector<TUInt32>& ids);
    virtual TUInt32 CacheKinseekerWorkgroupResults();
    virtual TUInt32 CacheKinseekerWorkgroupTypeResults(const TFacadePtr& facade);
    virtual TUInt32 CacheKinseekerResultsForWorkgroups(const std::vector<TUInt32>& libraryIDs);
    // Scores the candidates into the cache.
    virtual TUInt32 CacheKinseekerResults(const std::set<TUInt32>& candidates);
    virtual double CalcRelevancyPercentFromScore(double score) const;
    // "kinseeker.search.zero-percent-score", read once per process.
    virtual double GetZeroPercentScore() const;
    virtual GKSDiskManager& GetKinseekerDiskManager() const;
    // The calling thread's connection, schema version checked.
    virtual TUInt32 GetDatabase(TDatabasePtr& db) const;

    static double GetIdentityRelevancyPercentage() { return 110.0; }

    void SetSearchFontID(TUInt32 fontID);
    TUInt32 GetSearchFontID() const { return mSearchFontID; }
    // Each of these two resets the other.
    void SetSearchWorkgroupType(EWorkgroupType type);
    EWorkgroupType GetSearchWorkgroupType() const { return mSearchWorkgroupType; }
    void SetSearchWorkgroupID(TUInt32 workgroupID);
    TUInt32 GetSearchWorkgroupID() const { return mSearchWorkgroupID; }
    // Keeps the cache for a string of the same bytes in another order or
    // repetition while every character it names took part.
    void SetCodepointString(const std::string& text);
    const std::string& GetCodepointString() const { return mCodepointString; }
    void SetMinRelevancyPercent(double percent) { mMinRelevancyPercent = percent; }
    double GetMinRelevancyPercent() const { return mMinRelevancyPercent; }
    void SetShouldMatchClassification(bool match) { mShouldMatchClassification = match; }
    bool GetShouldMatchClassification() const { return mShouldMatchClassification; }
    void SetShouldMatchStyle(bool match) { mShouldMatchStyle = match; }
    bool GetShouldMatchStyle() const { return mShouldMatchStyle; }
    void ClearCachedResults();
    const TResults& GetCachedResults() const { return mCachedResults; }

    // The characters that take part: the bytes of text below 0x80 other
    // than the space, in order.
    static std::string FilterCodepointString(const std::string& text);

private:
    // The cache walked from the highest relevancy down to the minimum, the
    // search font left out; only the fonts in allowed unless it is null.
    void CollectPassingResults(const std::set<TUInt32>* allowed, TResults& results) const;
    void LogFinalResults(const TResults& results) const;

    TUInt32 mSearchFontID;
    EWorkgroupType mSearchWorkgroupType;
    TUInt32 mSearchWorkgroupID;
    std::string mCodepointString;
    bool mShouldMatchClassification;
    bool mShouldMatchStyle;
    double mMinRelevancyPercent;
    TResults mCachedResults;
    // Whether the cache compared every character of the string, so that the
    // string's order did not choose them.
    bool mCachedAllCharacters;
    // The bucket folders the cache was scored from, each with its identity
    // then (empty when missing).
    std::vector<std::pair<std::string, std::string>> mCachedFolders;
};
