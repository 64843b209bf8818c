// The smart-set query: its terms, library binding, vocabulary and
// "custom-find" XML form. Its SQL criteria are in GSmartSetQueryCriteria.cpp.

#include "GSmartSetQuery.h"

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraConfig.h"
#include "GQueryInternal.h"
#include "GStringUtils.h"

using namespace OrchidraQuery;

namespace
{
// The reader and the writer share these names, so changing one makes query texts written earlier
// unreadable.
const char* const kCustomFindElem = "custom-find";
const char* const kQueryTermElem = "query-term";
const char* const kWorkgroupIdsElem = "workgroup-ids";
const char* const kIdElem = "id";
const char* const kCriteriaAttr = "criteria";
const char* const kTargetAttr = "target";
const char* const kOperatorAttr = "operator";
const char* const kValueAttr = "value";

// The words, in enumeration order.
const char* const kTargetWords[] = {"activation-state",
                                    "classification",
                                    "display-name",
                                    "duplicates",
                                    "family",
                                    "font-type",
                                    "glyph-mark",
                                    "foundry",
                                    "full-name",
                                    "has-keywords",
                                    "keyword",
                                    "postscript-name",
                                    "style",
                                    "fontLocation",
                                    "font-version",
                                    "compatible-with-current-platform",
                                    "temporary fonts",
                                    "added-by",
                                    "date-added",
                                    "favorite"};
// MatchCriteriaToOperator indexes its own table with the same enumeration, so both must keep one
// order: position 2 is "Contains" here and kOperator_Contains there.
const char* const kOperatorWords[] = {"Matches",       "NotMatches",    "Contains",
                                      "NotContains",   "StartsWith",    "NotStartsWith",
                                      "GreaterThan",   "LessThan"};
const char* const kCriteriaWords[] = {"Any", "All"};

template <size_t N>
std::string WordOf(const char* const (&words)[N], TUInt32 value)
{
    // A value past the table gives an empty text instead of a read beyond its end: with the two
    // criteria words, 0 gives "Any", 1 gives "All" and 2 gives "".
    return value < N ? words[value] : std::string();
}

// The value of the first word equal to the text without regard to case, or
// N (the table's _Unknown value) for none.
template <size_t N>
TUInt32 ValueOf(const char* const (&words)[N], const std::string& text)
{
    for (size_t i = 0; i < N; ++i)
        if (GStringUtils::CompareStringsNoCase(text, words[i]) == 0)
            return static_cast<TUInt32>(i);
    // The table's length can never be a valid index, so callers can test for it without a separate
    // flag.
    return static_cast<TUInt32>(N);
}

// Reads a word attribute into an enumeration; a word outside the table is
// kInvalidParam (logged), the value untouched.
template <typename TEnum, size_t N>
TUInt32 ReadWordAttribute(const GLibXMLNode& node, const char* attribute,
                          const char* const (&words)[N], TEnum& value)
{
    std::string word;
    CHK_SQL(node.GetAttributeValue(attribute, word));
    const TUInt32 found = ValueOf(words, word);
    CHK_COND(kErr, kLogId, found >= N, CoreErrorCodes::kInvalidParam);
    // The cast relies on the table being in enumeration order.
    value = static_cast<TEnum>(found);
    return 0;
}

}  // namespace

// By default one matching term is enough, and activation and favorite terms look at the logged-in
// user's rows when running as a client.
GSmartSetQuery::GSmartSetQuery()
    : mFontMatchCriteria(kFontMatchCriteria_Any), mLimitToLoggedInUser(true)
{
}

GSmartSetQuery::GSmartSetQuery(EFontMatchCriteria eCriteria, bool bLimitToLoggedInUser)
    : mFontMatchCriteria(eCriteria), mLimitToLoggedInUser(bLimitToLoggedInUser)
{
}

GSmartSetQuery::~GSmartSetQuery() = default;

// Drops terms and libraries but keeps the Any/All choice and the user limit. SetFromXMLNode reads
// the criteria anew afterwards; the user limit is not part of the XML and outlives a reload.
void GSmartSetQuery::Clear()
{
    mQueryTerms.clear();
    mWorkgroupIDs.clear();
}

// Terms are kept in the order of the calls and are not checked for repeats. GetSqlQueryCriteria
// later makes one condition from each, in this order. Only the font-type target changes the value;
// other targets store the text as given, and an unusable value shows up when the SQL is built.
TUInt32 GSmartSetQuery::AddQueryTerm(EQueryTarget eTarget, EQueryOperator eOperator,
                                     const std::string& strValue)
{
    // A font-type term always holds the type's word, whatever the caller gave.
    if (eTarget == kQueryTarget_FontType && GStringUtils::IsNumber(strValue))
        mQueryTerms.push_back(SQueryTerm(
            eTarget, eOperator,
            GFontManagerConstants::GetStringForFontType(
                static_cast<EFontType>(GStringUtils::NumberFromString(strValue)))));
    else
        mQueryTerms.push_back(SQueryTerm(eTarget, eOperator, strValue));
    return 0;
}

TUInt32 GSmartSetQuery::AddQueryTerm(EQueryOperator eOperator, EFontType eFontType)
{
    return AddQueryTerm(kQueryTarget_FontType, eOperator,
                        GFontManagerConstants::GetStringForFontType(eFontType));
}

// An empty set stands for the global scope, so adding the global id empties the set rather than
// joining it. The order of calls therefore matters: 5, then the global id, then 7 leaves just 7.
void GSmartSetQuery::AddWorkgroupID(TUInt32 workgroupID)
{
    if (workgroupID == GServerUserTableDef::kGlobalSmartSetWorkgroupId)
        mWorkgroupIDs.clear();
    else
        mWorkgroupIDs.insert(workgroupID);
}

// Turns the empty set back into the global id, so that a loop over the result runs at least once.
// CreateFindDuplicatesOperator depends on this to get a sub-select at all.
std::set<TUInt32> GSmartSetQuery::GetWorkgroupIDs() const
{
    if (mWorkgroupIDs.empty())
        return std::set<TUInt32>{GServerUserTableDef::kGlobalSmartSetWorkgroupId};
    return mWorkgroupIDs;
}

// The activation and favorite criteria ask here, since the limit to the logged-in user applies on
// a client alone.
TUInt32 GSmartSetQuery::GetIsClient(bool& bIsClient) const
{
    return GOrchidraConfig::GetIsClient(bIsClient);
}

// ---- XML ----

TUInt32 GSmartSetQuery::SetFromXMLString(const std::string& strXml)
{
    // The document must live until the nodes are read, so it stays a local of this method. A text
    // that cannot be parsed fails before SetFromXMLNode clears anything, and the present query
    // survives.
    GLibXMLDoc doc;
    CHK_SQL(GLibXML::ParseString(strXml, doc));
    GLibXMLNode root;
    CHK_SQL(doc.GetRootElement(root));
    CHK_SQL(SetFromXMLNode(root));
    return 0;
}

TUInt32 GSmartSetQuery::SetFromXMLNode(GLibXMLNode node)
{
    // From here on the former content is gone, also when a later check fails. An error in the
    // third term leaves the first two in place, so the result code must be checked before the
    // query is used.
    Clear();
    std::string name;
    CHK_SQL(node.GetName(name));
    CHK_COND(kErr, kLogId, name != kCustomFindElem, CoreErrorCodes::kInvalidParam);
    CHK_SQL(ReadWordAttribute(node, kCriteriaAttr, kCriteriaWords, mFontMatchCriteria));

    GLibXMLNode child;
    // An element without children is a valid query that has no terms and the global scope.
    if (node.GetFirstChild(child) != 0)
        return 0;
    do
    {
        // Children with other names are passed over, among them the white space that pretty
        // printing puts between the elements.
        if (child.VerifyName(kQueryTermElem))
        {
            SQueryTerm term;
            CHK_SQL(XmlToQueryTerm(child, term));
            // Goes through AddQueryTerm instead of storing the term directly, so a font type given
            // as a number becomes its word here too.
            CHK_SQL(AddQueryTerm(term.target, term.queryOperator, term.valueText));
        }
        else if (child.VerifyName(kWorkgroupIdsElem))
        {
            // Unlike AddWorkgroupID, reading keeps a 0 as it is.
            std::vector<TUInt32> ids;
            CHK_SQL(SetIdVectorFromXMLNode(child, ids));
            // Inserting into a set merges ids that the text names more than once.
            mWorkgroupIDs.insert(ids.begin(), ids.end());
        }
    } while (child.ToNextSibling() == 0);
    return 0;
}

// The counterpart of SetFromXMLNode: criteria as an attribute, then the terms in their stored
// order, then the library ids. The stream is returned so that calls can be chained.
std::ostream& GSmartSetQuery::WriteToXMLStream(std::ostream& stream, std::string prefix,
                                               bool bPrettyPrint, short level) const
{
    const std::string indent = XmlIndentation(bPrettyPrint, level);
    const char* const childTab = bPrettyPrint ? "\t" : "";
    stream << indent << "<" << prefix << kCustomFindElem << " " << kCriteriaAttr << "=\""
           << FontMatchEnumToString(mFontMatchCriteria) << "\"> ";
    for (const SQueryTerm& term : mQueryTerms)
    {
        XmlBreak(stream, bPrettyPrint);
        stream << indent << childTab << QueryTermToXml(term);
    }
    // The global scope is written by leaving the element out; reading such a text gives the empty
    // set again.
    if (!mWorkgroupIDs.empty())
    {
        XmlBreak(stream, bPrettyPrint);
        stream << indent << "\t<" << prefix << kWorkgroupIdsElem << ">";
        // The set is sorted, so the same libraries give the same text whatever the order in which
        // they were added.
        for (TUInt32 id : mWorkgroupIDs)
        {
            XmlBreak(stream, bPrettyPrint);
            stream << indent << childTab << "\t\t<" << prefix << kIdElem << ">" << id << "</"
                   << prefix << kIdElem << ">";
        }
        XmlBreak(stream, bPrettyPrint);
        stream << indent << "\t</" << prefix << kWorkgroupIdsElem << ">";
    }
    XmlBreak(stream, bPrettyPrint);
    stream << indent << "</" << prefix << kCustomFindElem << ">";
    XmlBreak(stream, bPrettyPrint);
    return stream;
}

// The value is free text and is escaped; the words come from the tables above, which hold no
// character that XML reserves. A target or operator outside its table is written as an empty word,
// which ReadWordAttribute refuses when the text is read back.
std::string GSmartSetQuery::QueryTermToXml(const SQueryTerm& term)
{
    return std::string("<") + kQueryTermElem + " " + kTargetAttr + "=\"" +
           QueryTargetEnumToString(term.target) + "\" " + kOperatorAttr + "=\"" +
           QueryOperatorEnumToString(term.queryOperator) + "\" " + kValueAttr + "=\"" +
           GStringUtils::EscapeRequiredXMLEntities(term.valueText) + "\" />";
}

// The words are checked before the value is read, and the first failure ends the reading. The
// caller passes a fresh term and adds it on success alone.
TUInt32 GSmartSetQuery::XmlToQueryTerm(GLibXMLNode node, SQueryTerm& term)
{
    CHK_SQL(ReadWordAttribute(node, kTargetAttr, kTargetWords, term.target));
    CHK_SQL(ReadWordAttribute(node, kOperatorAttr, kOperatorWords, term.queryOperator));
    CHK_SQL(node.GetAttributeValue(kValueAttr, term.valueText));
    return 0;
}

TUInt32 GSmartSetQuery::SetIdVectorFromXMLNode(GLibXMLNode node, std::vector<TUInt32>& ids)
{
    ids.clear();
    GLibXMLNode child;
    // No children means an empty list and success, not an error.
    if (node.GetFirstChild(child) != 0)
        return 0;
    do
    {
        // In a do-while loop, continue jumps to the condition, so the step to the next sibling
        // still happens.
        if (!child.VerifyName(kIdElem))
            continue;
        GLibXMLNode text;
        CHK_SQL(child.GetSoleChildTextNode(text));
        std::string content;
        CHK_SQL(text.GetContent(content));
        ids.push_back(static_cast<TUInt32>(GStringUtils::NumberFromString(content)));
    } while (child.ToNextSibling() == 0);
    return 0;
}

// ---- Words ----

std::string GSmartSetQuery::QueryTargetEnumToString(EQueryTarget eTarget)
{
    return WordOf(kTargetWords, eTarget);
}

// A word outside the table becomes the target's _Unknown value without a log entry.
// CreateTermOperator refuses such a target, while the XML reader refuses the word itself.
EQueryTarget GSmartSetQuery::StringToQueryTargetEnum(const std::string& strWord)
{
    return static_cast<EQueryTarget>(ValueOf(kTargetWords, strWord));
}

std::string GSmartSetQuery::QueryOperatorEnumToString(EQueryOperator eOperator)
{
    return WordOf(kOperatorWords, eOperator);
}

EQueryOperator GSmartSetQuery::StringToQueryOperatorEnum(const std::string& strWord)
{
    return static_cast<EQueryOperator>(ValueOf(kOperatorWords, strWord));
}

std::string GSmartSetQuery::FontMatchEnumToString(EFontMatchCriteria eCriteria)
{
    return WordOf(kCriteriaWords, eCriteria);
}

EFontMatchCriteria GSmartSetQuery::StringToFontMatchEnum(const std::string& strWord)
{
    return static_cast<EFontMatchCriteria>(ValueOf(kCriteriaWords, strWord));
}

// Each getter makes its string on the first call and returns a reference that stays valid.
// Building it late also avoids depending on the order in which the statics of different source
// files are initialized, which matters for the words fetched from the face table.
#define FM_VALUE_WORD(getter, expression)   \
    const std::string& GSmartSetQuery::getter() \
    {                                       \
        static const std::string sWord(expression); \
        return sWord;                       \
    }
// These texts are the values of stored terms as well as what the criteria compare them with.
// Changing a spelling here makes terms saved with the old one fall into the branch for other
// values.
FM_VALUE_WORD(GetStrBoolean_True, "1")
FM_VALUE_WORD(GetStrBoolean_False, "0")
FM_VALUE_WORD(GetStrDateAdded_Recent, "Recent")
FM_VALUE_WORD(GetStrActivationState_Active, "Activated")
FM_VALUE_WORD(GetStrActivationState_AutoActive, "AutoActive")
FM_VALUE_WORD(GetStrActivationState_NotActive, "NotActivated")
FM_VALUE_WORD(GetStrActivationState_IntendingToBeActive, "IntendingToBeActive")
FM_VALUE_WORD(GetStrSystemFont_AllSystemFonts, "AllSystemFonts")
FM_VALUE_WORD(GetStrSystemFont_NonSystemFonts, "AllNonSystemFonts")
// The location words are the face table's own, so values and the location
// column use one spelling.
#define FM_LOCATION_WORD(getter, location) \
    FM_VALUE_WORD(getter, GFontFaceTableDef::FontLocationTypeEnumToString(location))
FM_LOCATION_WORD(GetStrSystemFont_Unknown, kLocationType_SystemUnknown)
FM_LOCATION_WORD(GetStrSystemFont_User, kLocationType_SystemUser)
FM_LOCATION_WORD(GetStrSystemFont_Local, kLocationType_SystemLocal)
FM_LOCATION_WORD(GetStrSystemFont_Network, kLocationType_SystemNetwork)
FM_LOCATION_WORD(GetStrSystemFont_System, kLocationType_System)
FM_LOCATION_WORD(GetStrFont_Vault, kLocationType_Vault)
FM_LOCATION_WORD(GetStrFont_LeftInPlace, kLocationType_LeftInPlace)
FM_LOCATION_WORD(GetStrFont_LeftInPlaceTemporary, kLocationType_LeftInPlaceTemporary)
FM_LOCATION_WORD(GetStrFont_Google, kLocationType_Google)
FM_LOCATION_WORD(GetStrFont_Typekit, kLocationType_Typekit)
#undef FM_LOCATION_WORD
#undef FM_VALUE_WORD
