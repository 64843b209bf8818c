// The "font-query" XML form, which carries a font query between processes:
// paging, result columns, smart sets ("custom-find"), the id lists and the
// quick search.

#include "GFontQuery.h"

#include "GQueryInternal.h"
#include "GSmartSetQuery.h"
#include "GStringUtils.h"

using namespace OrchidraQuery;

namespace
{
const char* const kFontQueryElem = "font-query";
const char* const kPagingOptionsElem = "paging-options";
const char* const kColumnSpecsElem = "column-specs";
const char* const kColumnSpecElem = "column-spec";
const char* const kCustomFindQueriesElem = "custom-find-queries";
const char* const kCustomFindElem = "custom-find";
const char* const kWorkgroupIdsElem = "workgroup-ids";
const char* const kFamilyGroupIdsElem = "family-group-ids";
const char* const kSetIdsElem = "set-ids";
const char* const kSmartSetIdsElem = "smart-set-ids";
const char* const kQuickSearchElem = "quick-search";
const char* const kFilterElem = "filter";
const char* const kIdElem = "id";
const char* const kOffsetAttr = "offset";
const char* const kSizeAttr = "size";
const char* const kIdAttr = "id";
const char* const kSortOptionAttr = "sort-option";
const char* const kValueAttr = "value";

// An empty list still gets its opening and closing tags. No break follows the closing tag, so the
// caller decides on the spacing after it.
void WriteIdList(std::ostream& stream, const std::string& prefix, bool bPrettyPrint,
                 const std::string& inner, const char* name, const std::vector<TUInt32>& ids)
{
    stream << inner << "<" << prefix << name << ">";
    for (TUInt32 id : ids)
    {
        XmlBreak(stream, bPrettyPrint);
        stream << inner << "\t<" << prefix << kIdElem << ">" << id << "</" << prefix << kIdElem
               << ">";
    }
    XmlBreak(stream, bPrettyPrint);
    stream << inner << "</" << prefix << name << ">";
}

// The sort option of its word (any case); a word outside the three, the
// empty text of a missing attribute included, is kInvalidParam.
TUInt32 ReadSortOption(const std::string& strWord, GSqliteQuery::ESortOption& eSort)
{
    // Compares against the same words WriteToXMLStream writes, so a written option reads back as
    // itself. On failure eSort is left as the caller set it.
    for (GSqliteQuery::ESortOption eOption :
         {GSqliteQuery::eNoSorting, GSqliteQuery::eAscending, GSqliteQuery::eDescending})
    {
        if (GStringUtils::CompareStringsNoCase(strWord, GSqliteQuery::SortOptionEnumToString(eOption)) ==
            0)
        {
            eSort = eOption;
            return 0;
        }
    }
    CHK_FAIL(kErr, kLogId, CoreErrorCodes::kInvalidParam);
}
}  // namespace

// Writes the sections in a fixed order, while SetFromXMLNode recognises them by name. Only what
// has an element here travels: the font ids and the platform filter, for example, are not written,
// so the receiving side has to set them itself.
std::ostream& GFontQuery::WriteToXMLStream(std::ostream& stream, std::string prefix,
                                           bool bPrettyPrint, short level) const
{
    const std::string outer = XmlIndentation(bPrettyPrint, level);
    // Without pretty printing no tab is added, so the same code produces the compact form.
    const std::string inner = outer + (bPrettyPrint ? "\t" : "");
    stream << outer << "<" << prefix << kFontQueryElem << ">";
    XmlBreak(stream, bPrettyPrint);

    // Paging values are written as signed numbers; reading takes them back
    // to the same unsigned values.
    stream << inner << "<" << prefix << kPagingOptionsElem << " " << kOffsetAttr << "=\""
           << GStringUtils::AsciiStringFromNumber(static_cast<int>(GetPagingOffset())) << "\" "
           << kSizeAttr << "=\""
           << GStringUtils::AsciiStringFromNumber(static_cast<int>(GetPagingSize())) << "\"/>";
    XmlBreak(stream, bPrettyPrint);

    stream << inner << "<" << prefix << kColumnSpecsElem << ">";
    XmlBreak(stream, bPrettyPrint);
    // A virtual column is identified by its alias, an ordinary one by its column id. Either is
    // written into the same attribute, which the reader hands to AddColumn as the id. The order of
    // the elements is the order of the result columns.
    for (const SDataColumnSpec& spec : GetColumnSpecs())
        stream << inner << "<" << prefix << kColumnSpecElem << " " << kIdAttr << "=\""
               << (spec.bIsVirtualColumn ? spec.strAlias : spec.strColumnId) << "\" "
               << kSortOptionAttr << "=\"" << SortOptionEnumToString(spec.eSort) << "\"/>";
    XmlBreak(stream, bPrettyPrint);
    stream << inner << "</" << prefix << kColumnSpecsElem << ">";
    XmlBreak(stream, bPrettyPrint);

    stream << inner << "<" << prefix << kCustomFindQueriesElem << ">";
    XmlBreak(stream, bPrettyPrint);
    // Null entries are skipped. The others write themselves one level deeper, with the same
    // prefix.
    for (const TSmartSetPtr& spSmartSet : mSmartSetQueries)
        if (spSmartSet)
            spSmartSet->WriteToXMLStream(stream, prefix, bPrettyPrint, static_cast<short>(level + 1));
    stream << inner << "</" << prefix << kCustomFindQueriesElem << ">";
    XmlBreak(stream, bPrettyPrint);

    // Pairs each element name with a reference to its list, so nothing is copied and the four
    // lists share one loop.
    const struct
    {
        const char* name;
        const std::vector<TUInt32>& ids;
    } lists[] = {{kWorkgroupIdsElem, mWorkgroupIds},
                 {kFamilyGroupIdsElem, mFamilyGroupIds},
                 {kSetIdsElem, mSetIds},
                 {kSmartSetIdsElem, mSmartSetIds}};
    // The loop variable must be a reference, because the last entry is recognised by its address.
    // Whoever adds a list has to change the index 3 in that comparison too.
    for (const auto& list : lists)
    {
        WriteIdList(stream, prefix, bPrettyPrint, inner, list.name, list.ids);
        XmlBreak(stream, bPrettyPrint);
        // An empty line after each list but the last.
        if (&list != &lists[3])
            XmlBreak(stream, bPrettyPrint);
    }

    // The search text is free text, so it is escaped: a quote or an ampersand in it would
    // otherwise break the attribute. The element is written even if the text is empty and there
    // are no filters.
    stream << inner << "<" << prefix << kQuickSearchElem << " " << kValueAttr << "=\""
           << GStringUtils::EscapeRequiredXMLEntities(mQuickSearchText) << "\" >";
    for (EQuickSearchFilter eFilter : mQuickSearchFilters)
    {
        XmlBreak(stream, bPrettyPrint);
        stream << inner << "\t<" << prefix << kFilterElem << ">" << QuickSearchFilterEnumToString(eFilter)
               << "</" << prefix << kFilterElem << ">";
    }
    XmlBreak(stream, bPrettyPrint);
    stream << inner << "</" << prefix << kQuickSearchElem << ">";
    XmlBreak(stream, bPrettyPrint);

    stream << outer << "</" << prefix << kFontQueryElem << ">";
    XmlBreak(stream, bPrettyPrint);
    return stream;
}

// Replaces the whole query with what the node holds. The old state is cleared first and the
// sections are applied one by one, so an error halfway leaves the query partly filled. The caller
// should not use it after a failure.
TUInt32 GFontQuery::SetFromXMLNode(GLibXMLNode node)
{
    Clear();
    GLibXMLNode child;
    // A node without children is a valid, empty query: the result is success with everything
    // cleared.
    if (node.GetFirstChild(child) != 0)
        return 0;
    do
    {
        std::string name;
        // Names that match no branch are passed over without an error. This also covers the
        // whitespace between the elements of the pretty-printed form.
        CHK_SQL(child.GetName(name));
        if (name == kPagingOptionsElem)
        {
            CHK_SQL(SetPagingOptionsFromXMLNode(child));
        }
        else if (name == kColumnSpecsElem)
        {
            CHK_SQL(SetColumnsFromXMLNode(child));
        }
        else if (name == kCustomFindQueriesElem)
        {
            CHK_SQL(SetCustomFindQueriesFromXMLNode(child));
        }
        else if (name == kWorkgroupIdsElem || name == kFamilyGroupIdsElem || name == kSetIdsElem ||
                 name == kSmartSetIdsElem)
        {
            // The four id lists have the same inner form, so they are parsed once here and only
            // the filter that receives them differs. The filters are set through the same methods
            // other callers use, and an error from one of them ends the reading.
            std::vector<TUInt32> ids;
            CHK_SQL(GSmartSetQuery::SetIdVectorFromXMLNode(child, ids));
            if (name == kWorkgroupIdsElem)
                CHK_SQL(FilterByFontsInWorkgroups(ids));
            else if (name == kFamilyGroupIdsElem)
                CHK_SQL(FilterByFontsInFamilyGroups(ids));
            else if (name == kSetIdsElem)
                CHK_SQL(FilterByFontsInSets(ids, true));
            else
                CHK_SQL(FilterByFontsInSmartSets(ids, std::vector<TUInt32>()));
        }
        else if (name == kQuickSearchElem)
        {
            CHK_SQL(SetQuickSearchFromXMLNode(child));
        }
    } while (child.ToNextSibling() == 0);
    return 0;
}

TUInt32 GFontQuery::SetPagingOptionsFromXMLNode(const GLibXMLNode& node)
{
    std::string offset;
    std::string size;
    CHK_SQL(node.GetAttributeValue(kOffsetAttr, offset));
    CHK_SQL(node.GetAttributeValue(kSizeAttr, size));
    // The cast undoes the signed form used in writing: a size of 4294967295 is written as -1 and
    // becomes 4294967295 again.
    SetPagingOptions(static_cast<TUInt32>(GStringUtils::NumberFromString(offset)),
                     static_cast<TUInt32>(GStringUtils::NumberFromString(size)));
    return 0;
}

TUInt32 GFontQuery::SetColumnsFromXMLNode(const GLibXMLNode& node)
{
    GLibXMLNode child;
    if (node.GetFirstChild(child) != 0)
        return 0;
    do
    {
        // In a do-while loop, continue jumps to the condition, so the skipped node is still
        // stepped over.
        if (!child.VerifyName(kColumnSpecElem))
            continue;
        std::string columnId;
        std::string sortWord;
        CHK_SQL(child.GetAttributeValue(kIdAttr, columnId));
        CHK_SQL(child.GetAttributeValue(kSortOptionAttr, sortWord));
        ESortOption eSort = eNoSorting;
        // A sort word that is not recognised ends the reading with an error. Columns added before
        // it stay in the query.
        CHK_SQL(ReadSortOption(sortWord, eSort));
        CHK_SQL(AddColumn(columnId, eSort, false, false));
    } while (child.ToNextSibling() == 0);
    return 0;
}

TUInt32 GFontQuery::SetCustomFindQueriesFromXMLNode(const GLibXMLNode& node)
{
    GLibXMLNode child;
    if (node.GetFirstChild(child) != 0)
        return 0;
    do
    {
        if (!child.VerifyName(kCustomFindElem))
            continue;
        // Each element gets its own object, since the query keeps a shared pointer to it. It is
        // filled before it is added, so a smart set that fails to parse never enters the list.
        TSmartSetPtr spSmartSet(new GSmartSetQuery(kFontMatchCriteria_Any, true));
        CHK_SQL(spSmartSet->SetFromXMLNode(child));
        CHK_SQL(AddSmartSet(spSmartSet));
    } while (child.ToNextSibling() == 0);
    return 0;
}

// Gathers the filters in a local list and applies them together with the text in one call at the
// end. If a filter cannot be read, the quick search is not set at all.
TUInt32 GFontQuery::SetQuickSearchFromXMLNode(const GLibXMLNode& node)
{
    std::string text;
    CHK_SQL(node.GetAttributeValue(kValueAttr, text));
    std::vector<EQuickSearchFilter> filters;
    GLibXMLNode child;
    // Having no child elements is allowed. The text is then passed on with an empty filter list.
    if (node.GetFirstChild(child) == 0)
    {
        do
        {
            if (!child.VerifyName(kFilterElem))
                continue;
            // The filter word is the text inside the element, so it is read from the element's
            // text node and not from an attribute.
            GLibXMLNode textNode;
            CHK_SQL(child.GetSoleChildTextNode(textNode));
            std::string word;
            CHK_SQL(textNode.GetContent(word));
            const EQuickSearchFilter eFilter = StringToQuickSearchFilterEnum(word);
            // An unknown filter word is an error, unlike an unknown element, which is skipped.
            // Dropping it silently would change what the search covers.
            CHK_COND(kErr, kLogId, eFilter == kQuickSearchFilter_Unknown,
                     CoreErrorCodes::kInvalidParam);
            filters.push_back(eFilter);
        } while (child.ToNextSibling() == 0);
    }
    CHK_SQL(FilterByQuickSearchText(text, filters));
    return 0;
}
