// The scope of a smart list and its portable XML form.

#include "GSmartListQuery.h"

#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraSql.h"
#include "GQueryInternal.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GStringUtils.h"

using namespace OrchidraQuery;

namespace
{
// The table whose rows a list element names; "" for any other name.
std::string GetTableNameFromNodeName(const std::string& nodeName)
{
    typedef GSmartListQuery Q;
    if (nodeName == Q::GetSmartListElemName())
        return GFontSmartListTableDef::GetTableName();
    // The plain and the UUID element of a kind lead to the same table, so the conversions accept
    // either name.
    if (nodeName == Q::GetWorkgroupsElemName() || nodeName == Q::GetWorkgroupServerIdsElemName())
        return GFontWorkgroupTableDef::GetTableName();
    if (nodeName == Q::GetSetsElemName() || nodeName == Q::GetSetServerIdsElemName())
        return GFontSetTableDef::GetTableName();
    if (nodeName == Q::GetSmartSetsElemName() || nodeName == Q::GetSmartSetServerIdsElemName())
        return GFontSmartSetTableDef::GetTableName();
    return std::string();
}

// The calling thread's connection and the table of the node name.
TUInt32 ConversionTarget(const std::string& nodeName, GOrchidraSql::TDatabasePtr& spDb,
                         std::string& table)
{
    table = GetTableNameFromNodeName(nodeName);
    CHK_SQL(GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(spDb, true, false));
    CHK_NULL(kErr, kLogId, spDb.get(), CoreErrorCodes::kNullPointer);
    // An element name without a table ends in kError here, before any SQL is built from an empty
    // table name.
    CHK_COND(kErr, kLogId, table.empty(), CoreErrorCodes::kError);
    return 0;
}

// Entries are written as they stand, so text must be escaped by the caller. Sets iterate in
// ascending order, which makes the output repeatable. At depth 1 the list element gets one tab and
// its ids get two.
template <class TSet>
void InsertIdSet(std::ostream& stream, const std::string& name, const TSet& entries, int depth)
{
    const std::string indent(static_cast<size_t>(depth), '\t');
    const std::string& id = GSmartListQuery::GetIdElemName();
    stream << indent << "<" << name << ">\n";
    for (const auto& entry : entries)
        stream << indent << "\t<" << id << ">" << entry << "</" << id << ">\n";
    stream << indent << "</" << name << ">\n";
}

// Server UUIDs come from the server: escaped, so that no stored text can
// change the form (a UUID holds none of the five characters).
std::set<std::string> Escaped(const std::set<std::string>& texts)
{
    std::set<std::string> escaped;
    for (const std::string& text : texts)
        escaped.insert(GStringUtils::EscapeRequiredXMLEntities(text));
    return escaped;
}
}  // namespace

// The function-local static lives on after the call, so the tables in SetFromXMLNode and
// WriteToXMLString can hold references to the names.
#define FM_ELEMENT_NAME(getter, text)                     \
    const std::string& GSmartListQuery::getter()          \
    {                                                     \
        static const std::string sName(text);             \
        return sName;                                     \
    }
// These names are the stored format, used for both writing and reading. After a change,
// SetFromXMLNode would refuse XML written with the former name.
FM_ELEMENT_NAME(GetSmartListElemName, "smart-list")
FM_ELEMENT_NAME(GetWorkgroupsElemName, "workgroups")
FM_ELEMENT_NAME(GetWorkgroupServerIdsElemName, "workgroups-uuids")
FM_ELEMENT_NAME(GetSetsElemName, "sets")
FM_ELEMENT_NAME(GetSetServerIdsElemName, "sets-uuids")
FM_ELEMENT_NAME(GetSmartSetsElemName, "smart-sets")
FM_ELEMENT_NAME(GetSmartSetServerIdsElemName, "smart-sets-uuids")
FM_ELEMENT_NAME(GetIdElemName, "id")
#undef FM_ELEMENT_NAME

GSmartListQuery::GSmartListQuery() = default;

GSmartListQuery::GSmartListQuery(const TIdSet& workgroupIDs, const TIdSet& setIDs,
                                 const TIdSet& smartSetIDs)
    : mWorkgroupIDs(workgroupIDs), mSetIDs(setIDs), mSmartSetIDs(smartSetIDs)
{
}

GSmartListQuery::~GSmartListQuery() = default;

// The current sets are replaced only once the text has parsed and has a root element, because
// SetFromXMLNode does the clearing.
TUInt32 GSmartListQuery::SetFromXMLString(const std::string& xmlString)
{
    GLibXMLDoc doc;
    CHK_SQL(GLibXML::ParseString(xmlString, doc));
    GLibXMLNode root;
    CHK_SQL(doc.GetRootElement(root));
    CHK_SQL(SetFromXMLNode(root));
    return 0;
}

TUInt32 GSmartListQuery::SetFromXMLNode(GLibXMLNode node)
{
    // The old scope is dropped before anything is checked, so a failure leaves the sets empty or
    // partly filled, not as they were.
    mWorkgroupIDs.clear();
    mSetIDs.clear();
    mSmartSetIDs.clear();
    std::string name;
    CHK_SQL(node.GetName(name));
    CHK_COND(kErr, kLogId, name != GetSmartListElemName(), CoreErrorCodes::kInvalidParam);
    GLibXMLNode sibling;
    // A return of 0 means that a sibling was found, and a list element followed by one is refused.
    CHK_COND(kErr, kLogId, node.GetNextSibling(sibling) == 0, CoreErrorCodes::kInvalidParam);

    GLibXMLNode child;
    const TUInt32 firstErr = node.GetFirstChild(child);
    // No child at all is a valid empty list, such as the short form WriteToXMLString gives when
    // all three sets are empty.
    if (firstErr == GLibXMLNode::kNullObject)
        return 0;
    CHK_SQL(firstErr);
    // Each entry refers to a member set, so ReadList fills the members directly. The plain and
    // UUID elements of a kind share one set, and their ids merge there.
    const struct
    {
        const std::string& name;
        TIdSet& ids;
        bool bServerIds;
    } lists[] = {{GetWorkgroupsElemName(), mWorkgroupIDs, false},
                 {GetWorkgroupServerIdsElemName(), mWorkgroupIDs, true},
                 {GetSetsElemName(), mSetIDs, false},
                 {GetSetServerIdsElemName(), mSetIDs, true},
                 {GetSmartSetsElemName(), mSmartSetIDs, false},
                 {GetSmartSetServerIdsElemName(), mSmartSetIDs, true}};
    do
    {
        if (child.IsNodeText())
        {
            // Blank text is the line breaks and tabs between elements, as WriteToXMLString puts
            // there. The continue jumps to the loop condition, so the step to the next sibling
            // still happens.
            CHK_TRUE(kErr, kLogId, child.IsNodeBlank(), CoreErrorCodes::kInvalidParam);
            continue;
        }
        std::string listName;
        CHK_SQL(child.GetName(listName));
        bool bKnown = false;
        for (const auto& list : lists)
        {
            if (listName != list.name)
                continue;
            bKnown = true;
            CHK_SQL(ReadList(child, list.ids, list.bServerIds, listName));
        }
        CHK_TRUE(kErr, kLogId, bKnown, CoreErrorCodes::kInvalidParam);
    } while (child.ToNextSibling() == 0);
    return 0;
}

TUInt32 GSmartListQuery::ReadList(GLibXMLNode list, TIdSet& ids, bool bServerIds,
                                  const std::string& listName)
{
    GLibXMLNode item;
    // A list element without children adds nothing and is not an error.
    if (list.GetFirstChild(item) != 0)
        return 0;
    do
    {
        if (item.IsNodeText())
        {
            CHK_TRUE(kErr, kLogId, item.IsNodeBlank(), CoreErrorCodes::kInvalidParam);
            continue;
        }
        CHK_TRUE(kErr, kLogId, item.VerifyName(GetIdElemName()), CoreErrorCodes::kInvalidParam);
        GLibXMLNode text;
        CHK_SQL(item.GetSoleChildTextNode(text));
        std::string content;
        CHK_SQL(text.GetContent(content));
        TUInt32 id = 0;
        if (bServerIds)
        {
            CHK_SQL(ConvertServerIdToId(content, listName, id));
        }
        else
        {
            // The local id is looked up only to see whether its row has a UUID. An id without a
            // row comes back with an empty UUID too, and is therefore kept.
            id = GStringUtils::UTF8StringToUInt32(content);
            std::string serverId;
            CHK_SQL(ConvertIdToServerId(id, listName, serverId));
            // A local row that has a server UUID by now is named by it only.
            if (!serverId.empty())
                id = 0;
        }
        // Zero marks an entry to leave out: a UUID this database does not know, or a local id
        // dropped just above.
        if (id != 0)
            ids.insert(id);
    } while (item.ToNextSibling() == 0);
    return 0;
}

TUInt32 GSmartListQuery::WriteToXMLString(std::string& xmlString) const
{
    const std::string emptyForm = "<" + GetSmartListElemName() + " />";
    if (mWorkgroupIDs.empty() && mSetIDs.empty() && mSmartSetIDs.empty())
    {
        xmlString = emptyForm;
        return 0;
    }
    std::ostringstream stream;
    stream << "<" << GetSmartListElemName() << ">\n";
    const struct
    {
        const TIdSet& source;
        const std::string& plainName;
        const std::string& serverName;
    } kinds[] = {{mWorkgroupIDs, GetWorkgroupsElemName(), GetWorkgroupServerIdsElemName()},
                 {mSetIDs, GetSetsElemName(), GetSetServerIdsElemName()},
                 {mSmartSetIDs, GetSmartSetsElemName(), GetSmartSetServerIdsElemName()}};
    // Each kind yields up to two elements, plain ids first. If workgroups 3 and 7 are in scope and
    // only 7 has a UUID, 3 goes under "workgroups" and the UUID of 7 under "workgroups-uuids". An
    // empty half writes no element.
    for (const auto& kind : kinds)
    {
        TIdSet ids;
        std::set<std::string> serverIDs;
        const TUInt32 err = SplitIdsIntoIdsAndServerIds(kind.source, kind.serverName, ids, serverIDs);
        if (err != 0)
        {
            // Logs without returning, so that the output can still be set. The empty form reads
            // back as a valid empty scope, so a caller must go by the return code to tell failure
            // from an empty list.
            CHK_ERR_LOG(kErr, kLogId, err);
            xmlString = emptyForm;
            return err;
        }
        if (!ids.empty())
            InsertIdSet(stream, kind.plainName, ids, 1);
        if (!serverIDs.empty())
            InsertIdSet(stream, kind.serverName, Escaped(serverIDs), 1);
    }
    stream << "</" << GetSmartListElemName() << ">\n";
    xmlString = stream.str();
    return 0;
}

TUInt32 GSmartListQuery::SplitIdsIntoIdsAndServerIds(const TIdSet& source,
                                                     const std::string& nodeName, TIdSet& ids,
                                                     std::set<std::string>& serverIDs) const
{
    // Both outputs are cleared before source is read, so ids must not be the same set as source.
    ids.clear();
    serverIDs.clear();
    for (TUInt32 id : source)
    {
        std::string serverId;
        CHK_SQL(ConvertIdToServerId(id, nodeName, serverId));
        // No UUID means either a local row without one or no row at all; both stay plain ids, so
        // nothing from source is lost.
        if (serverId.empty())
            ids.insert(id);
        else
            serverIDs.insert(serverId);
    }
    return 0;
}

TUInt32 GSmartListQuery::ConvertServerIdToId(const std::string& idText, const std::string& nodeName,
                                             TUInt32& idValue) const
{
    // Success with idValue 0 means not found, so callers have to test the value as well as the
    // code.
    idValue = 0;
    GOrchidraSql::TDatabasePtr spDb;
    std::string table;
    CHK_SQL(ConversionTarget(nodeName, spDb, table));
    const TUInt32 err = GOrchidraSql::ConvertServerIdToId(spDb, table, idText, idValue);
    // A container this database does not hold is left out.
    if (err == CoreErrorCodes::kNotFound)
    {
        idValue = 0;
        return 0;
    }
    CHK_SQL(err);
    return 0;
}

TUInt32 GSmartListQuery::ConvertIdToServerId(TUInt32 idValue, const std::string& nodeName,
                                             std::string& serverId) const
{
    // An empty serverId on success covers both a row without a UUID and a missing row. The
    // connection and table are fetched anew on each call, once per id converted.
    serverId.clear();
    GOrchidraSql::TDatabasePtr spDb;
    std::string table;
    CHK_SQL(ConversionTarget(nodeName, spDb, table));
    const TUInt32 err = GOrchidraSql::ConvertIdToServerId(spDb, table, idValue, serverId);
    if (err == CoreErrorCodes::kNotFound)
    {
        serverId.clear();
        return 0;
    }
    CHK_SQL(err);
    return 0;
}
