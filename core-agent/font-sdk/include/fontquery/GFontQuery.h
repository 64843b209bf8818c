#pragma once

// GFontQuery: the one object through which every process asks the font
// database for a list of faces. A caller says which faces it wants (libraries,
// family groups, sets, smart sets, face ids, quick-search text, options) and
// which result columns (by column id), and hands the query to
// GSqliteDatabase::ExecQuery, which asks GetSqlString for the statement: one
// SELECT DISTINCT over FontFace whose WHERE clause is a tree of condition
// nodes. Nothing becomes SQL before GetSqlString, which rebuilds the tree from
// the fields each time (join clauses, kept once each, stay until Clear).
//
// Safety: column ids that callers name (over IPC, from XML) are accepted only
// when they are columns of the current schema or the few ids the query
// computes itself ("Favorite__isFavorite", "AssetFile__local_pathSubbingVault",
// "FamilyGroup__activationState"); anything else is kInvalidParam. Every value
// reaches SQL quoted by the condition nodes (LIKE wildcards of quick-search
// text escaped with '^') or as a decimal id.
//
// Results are limited to the logged-in user's libraries exactly in the client
// modes (client-server, thin client) unless SetOverrideLimitQueriesToLoggedInUser;
// per-user tables (Favorite, FontActivation) then read the user's rows only.
//
// The "font-query" XML form carries a query between processes: paging,
// columns, smart sets, the id lists and the quick search (not the face ids,
// the include-descendants flag, the four options or the connection).
//
// A query object is used by one thread at a time and takes no locks. Without
// a connection given at construction, the calling thread's connection (the
// connection manager's) is read by FilterByFontsInSmartSets and GetSqlString.
// Smart-set objects are shared with the caller and must not change on another
// thread while the query is used. Failures are logged under "Database" and
// returned unchanged; what a failed call added stays until Clear.

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GLibXMLSerializable.h"
#include "GSqliteQuery.h"
#include "GTypes.h"

class GSmartSetQuery;
class GSqliteCompoundOperator;
class GSqliteDatabase;

class GFontQuery : public GSqliteQuery, public GLibXMLSerializable
{
public:
    // A field that quick search matches; the word is its XML form.
    enum EQuickSearchFilter : TUInt32
    {
        kQuickSearchFilter_FullName = 0,        // "FullName": FontFace.full_name
        kQuickSearchFilter_DisplayName = 1,     // "DisplayName": FontFace.display_name
        kQuickSearchFilter_PostscriptName = 2,  // "PostscriptName": FontFace.postscript_name
        kQuickSearchFilter_Classification = 3,  // "Classification": assigned classifications
        kQuickSearchFilter_Family = 4,          // "Family": the family name
        kQuickSearchFilter_Foundry = 5,         // "Foundry": assigned foundries
        kQuickSearchFilter_AddedBy = 6,         // "AddedBy": FontFace.addedBy
        kQuickSearchFilter_FontType = 7,        // "FontType": FontFace.type
        kQuickSearchFilter_Keyword = 8,         // "Keyword": the keywords
        kQuickSearchFilter_Unknown = 9          // no word
    };
    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;
    typedef boost::shared_ptr<GSmartSetQuery> TSmartSetPtr;

    // Both make a SELECT DISTINCT over FontFace without columns or conditions.
    GFontQuery();
    explicit GFontQuery(const TDatabasePtr& spDatabase);
    ~GFontQuery() override;

    // The connection given at construction, or the calling thread's.
    TUInt32 GetDatabaseConnection(TDatabasePtr& spDb) const;

    // ---- Filters: each replaces its list; always 0 ----
    TUInt32 FilterByFontsInWorkgroups(const std::vector<TUInt32>& vWorkgroupIds);
    TUInt32 FilterByFontsInFamilyGroups(const std::vector<TUInt32>& vFamilyGroupIds);
    // With bIncludeDescendants every set below each given set counts too.
    TUInt32 FilterByFontsInSets(const std::vector<TUInt32>& vSetIds, bool bIncludeDescendants);
    TUInt32 FilterByFontsInSets(const std::set<TUInt32>& setIds, bool bIncludeDescendants);
    TUInt32 FontsByIds(const std::vector<TUInt32>& vFontIds);
    // A face matches when any of the fields contains the whole text (case as
    // SQLite's LIKE has it); an empty text or no field adds no condition.
    TUInt32 FilterByQuickSearchText(const std::string& strText,
                                    const std::vector<EQuickSearchFilter>& vFilters);

    // ---- Options ----
    void SetOverrideLimitQueriesToLoggedInUser(bool bOverride);
    // With a local-path column: only the main ("dizovari") files of faces.
    void SetLimitLocalPathQueriesToDizovariFiles(bool bLimit);
    // Smart-list mode: the library, set and smart-set conditions are
    // alternatives (ORed) instead of requirements.
    void SetIsSmartListQuery(bool bIsSmartListQuery);
    // Leaves out faces made only for the other platform.
    void SetFiltersToCurrentPlatform(bool bFilters);

    // ---- Smart sets ----
    // Shares the smart set (later changes to it are seen); kInvalidParam for
    // an empty pointer.
    TUInt32 AddSmartSet(const TSmartSetPtr& spSmartSet);
    // Loads each stored smart set, binds it to the given libraries on top of
    // those its XML names, and adds it. The first failure ends the loop (the
    // smart sets added before it stay; an unknown id is kNotFound).
    TUInt32 FilterByFontsInSmartSets(const std::vector<TUInt32>& vSmartSetIds,
                                     const std::vector<TUInt32>& vWorkgroupIds);
    // Every library id of the smart sets (0 for a global one), ascending,
    // without repeats.
    std::vector<TUInt32> GetWorkgroupIdsFromSmartSets() const;

    // True in the client modes; the product mode's error otherwise.
    virtual TUInt32 GetIsClient(bool& bIsClient) const;

    // Adds FontFace to the FROM clause.
    void AddDefaultColumns();

    // ---- GSqliteQuery ----
    // Adds the column with the joins that reach its table from FontFace.
    // Computed: "FontFaceLicense__FontFace_id" (0/1), "Favorite__isFavorite"
    // (0 without a row), "FontActivation__status" (0 without a row),
    // "FontWorkgroup__name" (the one library's name or the placeholder; one
    // row per face), "AssetFile__local_pathSubbingVault" (the path, or a
    // marker below, under "AssetFile__local_path"); "FontFace__scanned_foundry_id"
    // reads the scanned foundry's name as "FontFoundry__value". An id that
    // is neither a schema column nor a computed one is kInvalidParam.
    TUInt32 AddColumn(const std::string& strColumnID, ESortOption eSort = eNoSorting,
                      bool bGroupBy = false, bool bIgnoreCollation = false) override;
    TUInt32 GetSqlString(std::string& strSql, bool bTerminate = true) override;
    TUInt32 GetSqlString(std::string& strSql, GSqliteBindValues& vParams, bool bTerminate = true) override;
    // Empties everything but the connection; FontFace stays in FROM.
    void Clear() override;

    // ---- XML ("font-query") ----
    // Resets the query, then reads the element's children; the root's own
    // name is not checked. On failure what was read stays.
    TUInt32 SetFromXMLNode(GLibXMLNode node) override;
    std::ostream& WriteToXMLStream(std::ostream& stream, std::string prefix, bool bPrettyPrint,
                                   short level) const override;

    // "FullName" ... "Keyword"; "" for a value outside the table.
    static std::string QuickSearchFilterEnumToString(EQuickSearchFilter eFilter);
    // Case-insensitive; kQuickSearchFilter_Unknown for another word.
    static EQuickSearchFilter StringToQuickSearchFilterEnum(const std::string& strWord);

    // What the local-path column shows for faces without a path of their own,
    // and the library-name column for a face in no or several libraries.
    static const std::string& GetVaultLocationString();    // "|Vault"
    static const std::string& GetGoogledLocationString();  // "|Google"
    static const std::string& GetTypekitLocationString();  // "|Typekit"
    static const std::string& GetMultipleWorkgroupsName(); // "!Multiple Workgroups (LOCALIZE ME)"

protected:
    // A left outer join of tableName on rightTable.rightColumn =
    // tableName.joinColumn, limited to the logged-in user's rows in the
    // client modes.
    TUInt32 AddUserLimitedJoinClause(const std::string& tableName, const std::string& tableJoinColumn,
                                     const std::string& tableUserColumn,
                                     const std::string& rightTableName,
                                     const std::string& rightTableColumn);
    // A 0/1 column under columnAlias: 1 where table.column is not NULL.
    TUInt32 AddNullCaseColumn(const std::string& tableName, const std::string& columnName,
                              const std::string& columnAlias, ESortOption eSort,
                              bool bIgnoreCollation);
    // The two left outer joins of FontFace to its libraries.
    void AddWorkgroupJoinClause();
    // The library joins, then FontFace to its sets (bound to the face's library).
    void AddSetsJoinClause();
    bool DoesQueryContainWorkgroupNameColumn() const;

private:
    typedef boost::shared_ptr<GSqliteCompoundOperator> TCompoundPtr;

    // Rebuilds the condition tree from the query's settings: the step both
    // forms of GetSqlString take first.
    TUInt32 BuildConditionTree();

    TUInt32 AddFamilyGroupOperator(const TCompoundPtr& spRootOperator);
    TUInt32 AddWorkgroupOperator(const TCompoundPtr& spRootOperator);
    TUInt32 AddUserOperator(const TCompoundPtr& spRootOperator);
    TUInt32 AddSmartSetsOperator(const TCompoundPtr& spRootOperator);
    TUInt32 AddSetsOperator(const TCompoundPtr& spRootOperator);
    TUInt32 AddLocalPathDizovariFileOperator();
    TUInt32 AddQuickSearchOperator();
    TUInt32 AddFontIdsOperator();
    TUInt32 AddPlatformOperator(const TCompoundPtr& spRootOperator);
    // The joins that reach a column's table from FontFace (FROM for a table
    // none reaches); may change columnId to the column read instead.
    TUInt32 AddJoinsToTable(const std::string& table, const std::string& column, std::string& columnId);

    TUInt32 SetPagingOptionsFromXMLNode(const GLibXMLNode& node);
    TUInt32 SetColumnsFromXMLNode(const GLibXMLNode& node);
    TUInt32 SetCustomFindQueriesFromXMLNode(const GLibXMLNode& node);
    TUInt32 SetQuickSearchFromXMLNode(const GLibXMLNode& node);

    TDatabasePtr mDatabase;
    std::vector<TSmartSetPtr> mSmartSetQueries;
    std::string mQuickSearchText;
    std::vector<EQuickSearchFilter> mQuickSearchFilters;
    std::vector<TUInt32> mWorkgroupIds;
    std::vector<TUInt32> mFamilyGroupIds;
    std::vector<TUInt32> mSetIds;
    bool mIncludeDescendantSets;
    std::vector<TUInt32> mSmartSetIds;
    std::vector<TUInt32> mFontIds;
    TCompoundPtr mRootQueryOperator;
    bool mOverrideLimitQueriesToLoggedInUser;
    bool mLimitQueriesToLoggedInUser;
    bool mLimitLocalPathQueriesToDizovariFiles;
    bool mIsSmartListQuery;
    bool mFiltersToCurrentPlatform;
    bool mNeedsSetsJoin;
    bool mHasLocalPathColumn;
};
