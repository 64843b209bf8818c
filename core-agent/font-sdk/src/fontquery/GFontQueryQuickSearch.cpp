// Quick search: one text matched as a substring against the chosen fields of
// each face; a face matches when any field contains the whole text.

#include "GFontQuery.h"

#include "GOrchidraAttributeTableDefs.h"
#include "GQueryInternal.h"
#include "GSmartSetQuery.h"
#include "GSqliteCompoundOperator.h"
#include "GStringUtils.h"

using namespace OrchidraQuery;

namespace
{
typedef GFontFaceTableDef FF;

// The words, in enumeration order; words are read in the order below.
const char* const kstrFullName = "FullName";
const char* const kstrDisplayName = "DisplayName";
const char* const kstrPostscriptName = "PostscriptName";
const char* const kstrClassification = "Classification";
const char* const kstrFamily = "Family";
const char* const kstrFoundry = "Foundry";
const char* const kstrAddedBy = "AddedBy";
const char* const kstrFontType = "FontType";
const char* const kstrKeyword = "Keyword";

const char* const kFilterWords[] = {kstrFullName, kstrDisplayName, kstrPostscriptName,
                                    kstrClassification, kstrFamily, kstrFoundry,
                                    kstrAddedBy, kstrFontType, kstrKeyword};
const GFontQuery::EQuickSearchFilter kWordReadingOrder[] = {
    GFontQuery::kQuickSearchFilter_FullName,       GFontQuery::kQuickSearchFilter_DisplayName,
    GFontQuery::kQuickSearchFilter_PostscriptName, GFontQuery::kQuickSearchFilter_Foundry,
    GFontQuery::kQuickSearchFilter_Family,         GFontQuery::kQuickSearchFilter_Classification,
    GFontQuery::kQuickSearchFilter_AddedBy,        GFontQuery::kQuickSearchFilter_FontType,
    GFontQuery::kQuickSearchFilter_Keyword};

// The table and column a plain field is matched against; a face column with
// an index of its own is matched in a sub-select that scans that index.
struct SField
{
    const std::string& (*table)();
    const std::string& (*column)();
    bool scansIndex;
};
const SField kFields[] = {
    {&FF::GetTableName, &FF::GetFullNameColumnName, false},
    {&FF::GetTableName, &FF::GetDisplayNameColumnName, true},
    {&FF::GetTableName, &FF::GetPostscriptNameColumnName, true},
    {&GFontClassificationTableDef::GetTableName, &GFontClassificationTableDef::GetValueColumnName, false},
    {&GFontFamilyTableDef::GetTableName, &GFontFamilyTableDef::GetValueColumnName, false},
    {&GFontFoundryTableDef::GetTableName, &GFontFoundryTableDef::GetValueColumnName, false},
    {&FF::GetTableName, &FF::GetAddedByColumnName, false},
    {&FF::GetTableName, &FF::GetTypeColumnName, false}};

}  // namespace

std::string GFontQuery::QuickSearchFilterEnumToString(EQuickSearchFilter eFilter)
{
    return eFilter < kQuickSearchFilter_Unknown ? kFilterWords[eFilter] : std::string();
}

GFontQuery::EQuickSearchFilter GFontQuery::StringToQuickSearchFilterEnum(const std::string& strWord)
{
    for (EQuickSearchFilter eFilter : kWordReadingOrder)
        if (GStringUtils::CompareStringsNoCase(strWord, kFilterWords[eFilter]) == 0)
            return eFilter;
    return kQuickSearchFilter_Unknown;
}

TUInt32 GFontQuery::AddQuickSearchOperator()
{
    if (mQuickSearchText.empty() || mQuickSearchFilters.empty())
        return 0;
    boost::shared_ptr<GSqliteCompoundOperator> spAnyField(
        new GSqliteCompoundOperator(GSqliteCompoundOperator::kOperator_Or));
    for (EQuickSearchFilter eFilter : mQuickSearchFilters)
    {
        CHK_COND(kErr, kLogId, eFilter >= kQuickSearchFilter_Unknown, CoreErrorCodes::kNotSupported);
        boost::shared_ptr<GSqliteQueryOperator> spCondition;
        if (eFilter == kQuickSearchFilter_Keyword)
        {
            CHK_SQL(GSmartSetQuery::CreateManyToManyQueryOperator(
                GSqliteSimpleOperator::kOperator_Contains, GFontKeywordTableDef::GetTableName(),
                GFontKeywordTableDef::GetKeywordColumnName(),
                boost::shared_ptr<GSqliteLookupTableDef>(new GFontFaceKeywordTableDef()),
                mQuickSearchText, spCondition));
        }
        else
        {
            // Quoted, with LIKE's wildcards in the text matching themselves.
            CHK_SQL(GSmartSetQuery::CreateQueryOperator(
                GSqliteSimpleOperator::kOperator_Contains, kFields[eFilter].table(),
                kFields[eFilter].column(), mQuickSearchText, spCondition));
            if (kFields[eFilter].scansIndex)
                CHK_SQL(FacesMatchingInIndex(boost::shared_ptr<GSqliteQueryOperator>(spCondition), spCondition));
        }
        CHK_SQL(spAnyField->Add(spCondition));

        std::string join;
        switch (eFilter)
        {
        case kQuickSearchFilter_Classification:
            AddJoinClauses(ClassificationJoinClauses());
            break;
        case kQuickSearchFilter_Family:
            CHK_SQL(CreateFaceForeignKeyJoin(FF::GetFamilyFKColumnName(), eInnerJoin, join));
            AddJoinClause(join);
            break;
        case kQuickSearchFilter_Foundry:
            AddJoinClauses(FoundryJoinClauses());
            break;
        case kQuickSearchFilter_AddedBy:
            AddJoinClause(FaceWorkgroupTableDef().CreateJoinClauses(eLeftOuterJoin).front());
            break;
        default:
            break;
        }
    }
    CHK_SQL(mRootQueryOperator->Add(spAnyField));
    return 0;
}
