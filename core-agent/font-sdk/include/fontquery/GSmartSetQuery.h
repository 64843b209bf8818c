#pragma once

// GSmartSetQuery: the saved conditions of one smart set. An ordered list of
// terms (a target, a comparison operator and a value text), a match
// criterion (a font satisfies any or all of the terms) and the libraries the
// smart set is limited to (none: a global smart set).
//
// Its XML form, the "custom-find" element, is what smart-set rows store in
// "query_terms", what requests that create or change a smart set carry, and
// what a font query's XML nests; it is written and read byte for byte as
// other processes and stored rows expect:
//   <custom-find criteria="All"> <query-term target="..." operator="..."
//   value="..." />...<workgroup-ids><id>7</id></workgroup-ids></custom-find>
// The compact form (empty prefix, no pretty printing, depth 0) is the stored
// one. Element and attribute names are compared exactly; the words of
// targets, operators and criteria without regard to case. A word outside the
// tables, from a stored row or a message, makes the reader fail with
// kInvalidParam; it never stops the process.
//
// The terms become SQL through GetSqlQueryCriteria: one condition node per
// term plus the join clauses the nodes need, which GFontQuery combines into
// its WHERE clause. Values reach SQL only as quoted literals (LIKE patterns
// escape their wildcards); sub-selects are built from schema names.
//
// A query object is used by one thread at a time. GetSqlQueryCriteria only
// reads it; the duplicates and activation-state targets read the calling
// thread's database connection. The word tables and value words are
// immutable and may be used from any thread.

#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GFontManagerConstants.h"
#include "GLibXMLSerializable.h"
#include "GSqliteSimpleOperator.h"
#include "GTypes.h"

class GSqliteLookupTableDef;
class GSqliteQueryOperator;

// What a term tests; the word is the "target" attribute.
enum EQueryTarget : TUInt32
{
    kQueryTarget_ActivationState = 0,                 // "activation-state"
    kQueryTarget_Classification = 1,                  // "classification"
    kQueryTarget_DisplayName = 2,                     // "display-name"
    kQueryTarget_Duplicates = 3,                      // "duplicates"
    kQueryTarget_FamilyName = 4,                      // "family"
    kQueryTarget_FontType = 5,                        // "font-type"
    kQueryTarget_GlyphSeal = 6,                       // "glyph-mark"
    kQueryTarget_Foundry = 7,                         // "foundry"
    kQueryTarget_FullName = 8,                        // "full-name"
    kQueryTarget_HasKeywords = 9,                     // "has-keywords"
    kQueryTarget_Keyword = 10,                        // "keyword"
    kQueryTarget_PostscriptName = 11,                 // "postscript-name"
    kQueryTarget_Style = 12,                          // "style"
    kQueryTarget_FontLocation = 13,                   // "fontLocation"
    kQueryTarget_FontVersion = 14,                    // "font-version"
    kQueryTarget_CompatibleWithCurrentPlatform = 15,  // "compatible-with-current-platform"
    kQueryTarget_TemporaryFonts = 16,                 // "temporary fonts"
    kQueryTarget_AddedBy = 17,                        // "added-by"
    kQueryTarget_DateAdded = 18,                      // "date-added"
    kQueryTarget_IsFontFavorite = 19,                 // "favorite"
    kQueryTarget_Unknown = 20                         // no word; never read from XML
};

// How a term's value is compared; the word is the "operator" attribute.
enum EQueryOperator : TUInt32
{
    kQueryOperator_Matches = 0,
    kQueryOperator_NotMatches = 1,
    kQueryOperator_Contains = 2,
    kQueryOperator_NotContains = 3,
    kQueryOperator_StartsWith = 4,
    kQueryOperator_NotStartsWith = 5,
    kQueryOperator_GreaterThan = 6,
    kQueryOperator_LessThan = 7,
    kQueryOperator_Unknown = 8  // no word; never read from XML
};

// The "criteria" attribute: "Any" (the default) or "All".
enum EFontMatchCriteria : TUInt32
{
    kFontMatchCriteria_Any = 0,
    kFontMatchCriteria_All = 1,
    kFontMatchCriteria_Unknown = 2  // no word; never read from XML
};

class GSmartSetQuery : public GLibXMLSerializable
{
public:
    struct SQueryTerm
    {
        SQueryTerm() : target(kQueryTarget_Unknown), queryOperator(kQueryOperator_Unknown) {}
        SQueryTerm(EQueryTarget t, EQueryOperator o, const std::string& v)
            : target(t), queryOperator(o), valueText(v)
        {
        }
        bool operator==(const SQueryTerm& other) const
        {
            return target == other.target && queryOperator == other.queryOperator &&
                   valueText == other.valueText;
        }

        EQueryTarget target;
        EQueryOperator queryOperator;
        std::string valueText;
    };
    typedef std::vector<SQueryTerm> TQueryTerms;
    typedef std::vector<boost::shared_ptr<GSqliteQueryOperator> > TOperators;

    // No terms, no libraries, kFontMatchCriteria_Any, limited to the
    // logged-in user.
    GSmartSetQuery();
    GSmartSetQuery(EFontMatchCriteria eCriteria, bool bLimitToLoggedInUser);
    ~GSmartSetQuery() override;

    // Removes the terms and the library ids; criterion and flag stay.
    void Clear();

    // Appends a term. A font-type value that reads as a number becomes that
    // type's word ("4" becomes "OpenType - TT"). Always 0.
    TUInt32 AddQueryTerm(EQueryTarget eTarget, EQueryOperator eOperator,
                         const std::string& strValue);
    TUInt32 AddQueryTerm(EQueryOperator eOperator, EFontType eFontType);
    const TQueryTerms& GetQueryTerms() const { return mQueryTerms; }
    void SetQueryTerms(const TQueryTerms& terms) { mQueryTerms = terms; }

    EFontMatchCriteria GetFontMatchCriteria() const { return mFontMatchCriteria; }
    void SetFontMatchCriteria(EFontMatchCriteria eCriteria) { mFontMatchCriteria = eCriteria; }

    // kGlobalSmartSetWorkgroupId (0) empties the set; any other id joins it.
    void AddWorkgroupID(TUInt32 workgroupID);
    // The library ids, ascending; a global smart set gives {0}.
    std::set<TUInt32> GetWorkgroupIDs() const;

    // True in the client-server and thin-client product modes; the product
    // mode's error otherwise.
    virtual TUInt32 GetIsClient(bool& bIsClient) const;

    // ---- XML ----
    // Parses a whole "custom-find" document (GLibXML: no network, no DTD,
    // size cap) and reads its root element.
    virtual TUInt32 SetFromXMLString(const std::string& strXml);
    // Empties terms and ids, then reads the element; a root not named
    // "custom-find" is kInvalidParam. On failure the terms and ids read
    // before it stay; callers discard the query.
    TUInt32 SetFromXMLNode(GLibXMLNode node) override;
    std::ostream& WriteToXMLStream(std::ostream& stream, std::string prefix, bool bPrettyPrint,
                                   short level) const override;

    // The "query-term" element of one term (no prefix, no line break).
    static std::string QueryTermToXml(const SQueryTerm& term);
    // Reads "target", "operator" and "value"; an unknown word is kInvalidParam.
    static TUInt32 XmlToQueryTerm(GLibXMLNode node, SQueryTerm& term);
    // The numbers of the "id" children of an id-list element, in order; the
    // list is emptied first. Each "id" must hold exactly one text node.
    static TUInt32 SetIdVectorFromXMLNode(GLibXMLNode node, std::vector<TUInt32>& ids);

    // Word tables. Words to values ignore case; values outside the tables
    // give "" and words outside them the _Unknown value.
    static std::string QueryTargetEnumToString(EQueryTarget eTarget);
    static EQueryTarget StringToQueryTargetEnum(const std::string& strWord);
    static std::string QueryOperatorEnumToString(EQueryOperator eOperator);
    static EQueryOperator StringToQueryOperatorEnum(const std::string& strWord);
    static std::string FontMatchEnumToString(EFontMatchCriteria eCriteria);
    static EFontMatchCriteria StringToFontMatchEnum(const std::string& strWord);

    // Value words of the terms.
    static const std::string& GetStrBoolean_True();                        // "1"
    static const std::string& GetStrBoolean_False();                       // "0"
    static const std::string& GetStrDateAdded_Recent();                    // "Recent"
    static const std::string& GetStrActivationState_Active();              // "Activated"
    static const std::string& GetStrActivationState_AutoActive();          // "AutoActive"
    static const std::string& GetStrActivationState_NotActive();           // "NotActivated"
    static const std::string& GetStrActivationState_IntendingToBeActive(); // "IntendingToBeActive"
    static const std::string& GetStrSystemFont_AllSystemFonts();           // "AllSystemFonts"
    static const std::string& GetStrSystemFont_NonSystemFonts();           // "AllNonSystemFonts"
    // The location words of GFontFaceTableDef::FontLocationTypeEnumToString.
    static const std::string& GetStrSystemFont_Unknown();
    static const std::string& GetStrSystemFont_User();
    static const std::string& GetStrSystemFont_Local();
    static const std::string& GetStrSystemFont_Network();
    static const std::string& GetStrSystemFont_System();
    static const std::string& GetStrFont_Vault();
    static const std::string& GetStrFont_LeftInPlace();
    static const std::string& GetStrFont_LeftInPlaceTemporary();
    static const std::string& GetStrFont_Google();
    static const std::string& GetStrFont_Typekit();

    // ---- SQL ----
    // The criterion, one condition node per term in term order, and the join
    // clauses the nodes need (a text may repeat; the font query keeps one).
    // Both lists are emptied first. A target outside 0..19 or an operator
    // outside 0..7 is kNotSupported; the first failing term ends the call
    // and the caller discards what the lists hold.
    TUInt32 GetSqlQueryCriteria(EFontMatchCriteria& matchCriteria, TOperators& operators,
                                std::vector<std::string>& joinClauses) const;

    // The condition operator of a query operator: Matches is LIKE, Contains
    // and StartsWith are the LIKE forms with wildcards, GreaterThan and
    // LessThan compare. Callers refuse kQueryOperator_Unknown first; it maps
    // to LIKE.
    static GSqliteSimpleOperator::EOperator MatchCriteriaToOperator(EQueryOperator eOperator);
    // table.column compared with the value as a quoted literal.
    static TUInt32 CreateQueryOperator(GSqliteSimpleOperator::EOperator eOperator,
                                       const std::string& strTableName,
                                       const std::string& strColumnName,
                                       const std::string& strValue,
                                       boost::shared_ptr<GSqliteQueryOperator>& spOperator,
                                       bool bLocalizeTime = false);
    // A name column (FontFace.postscript_name, FontFamily.value) compared
    // with the value; a Matches of an ASCII name also as an equality under
    // NOCASE (same rows), so that the name's NOCASE index serves the look-up.
    static TUInt32 CreateNameOperator(GSqliteSimpleOperator::EOperator eOperator, const std::string& strTableName,
                                      const std::string& strColumnName, const std::string& strValue,
                                      boost::shared_ptr<GSqliteQueryOperator>& spOperator);
    // The faces of the families whose name (FontFamily.value) compares with
    // the value: FontFace.id IN a sub-select that finds the family rows first
    // and their faces by the face's family index. (As a join, the planner
    // reads every face of the libraries named instead.)
    static TUInt32 CreateFamilyNameOperator(GSqliteSimpleOperator::EOperator eOperator, const std::string& strValue,
                                            boost::shared_ptr<GSqliteQueryOperator>& spOperator);
    // The faces (the link table's left key) linked through the link table to
    // a row of table whose column matches the value: FontFace.id IN, or for
    // the negated text operators NOT IN, a sub-select. Only the six LIKE
    // operators are accepted (kNotSupported otherwise).
    static TUInt32 CreateManyToManyQueryOperator(
        GSqliteSimpleOperator::EOperator eOperator, const std::string& strTableName,
        const std::string& strColumnName, const boost::shared_ptr<GSqliteLookupTableDef>& spLookupTable,
        const std::string& strValue, boost::shared_ptr<GSqliteQueryOperator>& spOperator);
    // FontFace.id IN or NOT IN the faces with an activation row in the state
    // the value word names; the operator plays no part. In a client mode,
    // with the limit flag set, only the logged-in user's rows count.
    TUInt32 CreateActivationStateOperator(const std::string& strValue,
                                          boost::shared_ptr<GSqliteQueryOperator>& spOperator) const;

private:
    TUInt32 CreateTermOperator(const SQueryTerm& term, boost::shared_ptr<GSqliteQueryOperator>& spOp,
                               std::vector<std::string>& joinClauses) const;
    TUInt32 CreateFindDuplicatesOperator(const std::string& strColumnId,
                                         boost::shared_ptr<GSqliteQueryOperator>& spOperator) const;
    TUInt32 CreateFavoriteJoin(std::vector<std::string>& joinClauses) const;

    TQueryTerms mQueryTerms;
    EFontMatchCriteria mFontMatchCriteria;
    std::set<TUInt32> mWorkgroupIDs;
    bool mLimitToLoggedInUser;
};
