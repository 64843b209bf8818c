// The attribute commands of CoreAgentController: keywords, styles,
// foundries and classifications listed from the database, and created,
// renamed, assigned, taken off, reverted and deleted through the agent.
// Each command decides the kind by the item's exact class.

#include "CoreAgentController.h"

#include "AttributeOperations.h"
#include "CoreErrorCodes.h"
#include "GMacOrchidraTaskProxy.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacade.h"
#include "GSqliteResultset.h"
#include "OperationQueue.h"

namespace
{
// Font or attribute IDs in the form the data facade's task calls take them.
typedef std::vector<TUInt32> TIds;
typedef std::vector<GSqliteQuery::SDataColumnSpec> TColumns;
// All five table getters must keep this one signature, because ReadTable calls whichever one a
// table row names through this pointer.
typedef TUInt32 (GOrchidraDataFacade::*FGetAll)(GSqliteResultset&, const TColumns&);

// How one kind is read: its table's call and columns (the lock column is
// empty for keywords, which are never locked).
struct SAttributeTable
{
    // The member function ReadTable calls on the facade; it fills the result set and returns a
    // code, 0 for success.
    FGetAll getAll;
    // The column names are held as accessor functions, not as strings, so building the constant
    // tables at start-up reads no name. The name is fetched when a read runs.
    const std::string& (*idColumn)();
    const std::string& (*nameColumn)();
    const std::string& (*lockColumn)();
};

// Stands in for a missing lock column. The string is a function static, so the returned reference
// stays valid, and its emptiness is what ReadAttributes tests before it asks for or reads a lock
// state.
const std::string& NoColumn()
{
    static const std::string none;
    return none;
}

const SAttributeTable kKeywordTable = {&GOrchidraDataFacade::GetAllKeywords, &GOrchidraColumnID::GetKeywordIdColumnName,
                                       &GOrchidraColumnID::GetFontKeywordColumnName, &NoColumn};
const SAttributeTable kStyleTable = {&GOrchidraDataFacade::GetAllStyles, &GOrchidraColumnID::GetStyleIdColumnName,
                                     &GOrchidraColumnID::GetFontStyleColumnName,
                                     &GOrchidraColumnID::GetStyleIsLockedColumnName};
const SAttributeTable kFoundryTable = {
    &GOrchidraDataFacade::GetAllFoundries, &GOrchidraColumnID::GetFoundryIdColumnName,
    &GOrchidraColumnID::GetFoundryColumnName, &GOrchidraColumnID::GetFoundryIsLockedColumnName};
const SAttributeTable kClassificationTable = {
    &GOrchidraDataFacade::GetAllClassifications, &GOrchidraColumnID::GetClassificationIdColumnName,
    &GOrchidraColumnID::GetClassificationColumnName, &GOrchidraColumnID::GetClassificationIsLockedColumnName};
// Used for names alone, through getFamilyNames. It has no lock column either, so NoColumn serves
// families as well as keywords.
const SAttributeTable kFamilyTable = {&GOrchidraDataFacade::GetAllFamilies, &GOrchidraColumnID::GetFamilyIdColumnName,
                                      &GOrchidraColumnID::GetFamilyColumnName, &NoColumn};

// The sort flag belongs to a single column, so a reader orders its rows by marking one column
// ascending and leaving the others unsorted.
GSqliteQuery::SDataColumnSpec Column(const std::string& id, bool ascending)
{
    GSqliteQuery::SDataColumnSpec spec;
    spec.strColumnId = id;
    spec.eSort = ascending ? GSqliteQuery::eAscending : GSqliteQuery::eNoSorting;
    return spec;
}

// A name cell; NULL is a failed read.
TUInt32 ReadName(const GSqliteResultset& rows, unsigned int row, const std::string& column, std::string& name)
{
    // The name is assigned only after both the code and the pointer have been checked, since
    // building a std::string from a null pointer is undefined. On failure the caller's string
    // keeps its earlier content.
    char* raw = nullptr;
    TUInt32 code = rows.GetRawValue(row, column, raw);
    if (code == 0 && raw == nullptr)
        code = CoreErrorCodes::kNullPointer;
    if (code == 0)
        name = raw;
    return code;
}

// Null items are skipped and the order is kept, so the result can be shorter than the input: three
// fonts with a null in the middle give two IDs. An empty result is not an error here; the commands
// still pass it to the agent.
template <typename TItem>
TIds IdsOf(const std::vector<std::shared_ptr<TItem>>& items)
{
    TIds ids;
    ids.reserve(items.size());
    for (const std::shared_ptr<TItem>& item : items)
        if (item)
            ids.push_back(item->coreAgentID());
    return ids;
}

// A null attribute reports the base kind, which has no case of its own in the switches that use
// this. It therefore reaches their default branch and ends as a success with nothing sent, without
// a separate null check.
GItem::EItemKind KindOf(const std::shared_ptr<AttributeProxy>& attribute)
{
    return attribute ? attribute->kind() : GItem::kItem_AttributeProxy;
}
}  // namespace

// The rows of a table through the data facade, under the rule.
static TUInt32 ReadTable(CoreAgentController& controller, const SAttributeTable& table, const TColumns& columns,
                         GSqliteResultset& rows)
{
    // The parentheses around the member-pointer expression are required, because the call operator
    // binds tighter than the .* operator. The rows are filled by reference inside the callback and
    // the callback's code becomes the result.
    return controller.withDataFacade([&](GOrchidraDataFacade& data) { return (data.*table.getAll)(rows, columns); });
}

// Reads one whole table into proxies of the given type, sorted by name. It is all or nothing: the
// first failing cell ends the loop and the rows already built are dropped. The error is written
// only on failure, and only when the caller passed a place for it.
template <typename TProxy>
static CoreAgentController::TAttributeList<TProxy> ReadAttributes(CoreAgentController& controller,
                                                                  const SAttributeTable& table,
                                                                  CoreAgentController::TError* error)
{
    const std::string lockColumn = table.lockColumn();
    // The ID and name are requested for each kind, the lock state only where the table names a
    // column for it. Keywords thus ask for two columns and styles for three.
    TColumns columns = {Column(table.idColumn(), false), Column(table.nameColumn(), true)};
    if (!lockColumn.empty())
        columns.push_back(Column(lockColumn, false));
    GSqliteResultset rows;
    TUInt32 code = ReadTable(controller, table, columns, rows);
    std::vector<std::shared_ptr<TProxy>> list;
    list.reserve(rows.GetRowCount());
    // The code is part of the loop condition, so a failed table read visits no row and a failed
    // cell stops after the current one.
    for (unsigned int row = 0; code == 0 && row < rows.GetRowCount(); ++row)
    {
        auto proxy = std::make_shared<TProxy>();
        unsigned int id = 0;
        std::string name;
        // Stays false for a kind without a lock column, so keywords come out unlocked and
        // deleteAttribute will accept them.
        bool locked = false;
        code = rows.GetValue(row, table.idColumn(), id);
        if (code == 0)
            code = ReadName(rows, row, table.nameColumn(), name);
        if (code == 0 && !lockColumn.empty())
            code = rows.GetValue(row, lockColumn, locked);
        // These setters also run for the row whose read has just failed. That has no effect
        // outside, because the list is discarded below whenever the code is not 0.
        proxy->setAttributeID(id);
        proxy->setName(name);
        proxy->setLocked(locked);
        list.push_back(proxy);
    }
    if (code != 0)
    {
        if (error != nullptr)
            *error = OrchidraErrors::createCoreAgentErrorWithCode(code);
        // No value means the read failed. An empty table returns a list that is present but has no
        // elements, so callers have to tell the two apart.
        return std::nullopt;
    }
    return list;
}

// The light version of ReadAttributes: it requests just the name column, sorted ascending, and
// builds no proxies. It fails in the same way, with no partial list.
static CoreAgentController::TNameList ReadNames(CoreAgentController& controller, const SAttributeTable& table,
                                                CoreAgentController::TError* error)
{
    GSqliteResultset rows;
    TUInt32 code = ReadTable(controller, table, {Column(table.nameColumn(), true)}, rows);
    std::vector<std::string> names;
    names.reserve(rows.GetRowCount());
    for (unsigned int row = 0; code == 0 && row < rows.GetRowCount(); ++row)
    {
        std::string name;
        code = ReadName(rows, row, table.nameColumn(), name);
        names.push_back(name);
    }
    if (code != 0)
    {
        if (error != nullptr)
            *error = OrchidraErrors::createCoreAgentErrorWithCode(code);
        return std::nullopt;
    }
    return names;
}

CoreAgentController::TAttributeList<KeywordProxy> CoreAgentController::getKeywords(TError* error)
{
    return ReadAttributes<KeywordProxy>(*this, kKeywordTable, error);
}

CoreAgentController::TAttributeList<StyleProxy> CoreAgentController::getStyles(TError* error)
{
    return ReadAttributes<StyleProxy>(*this, kStyleTable, error);
}

CoreAgentController::TAttributeList<FoundryProxy> CoreAgentController::getFoundries(TError* error)
{
    return ReadAttributes<FoundryProxy>(*this, kFoundryTable, error);
}

CoreAgentController::TAttributeList<ClassificationProxy> CoreAgentController::getClassifications(TError* error)
{
    return ReadAttributes<ClassificationProxy>(*this, kClassificationTable, error);
}

CoreAgentController::TNameList CoreAgentController::getKeywordNames(TError* error)
{
    return ReadNames(*this, kKeywordTable, error);
}

CoreAgentController::TNameList CoreAgentController::getStyleNames(TError* error)
{
    return ReadNames(*this, kStyleTable, error);
}

CoreAgentController::TNameList CoreAgentController::getFoundryNames(TError* error)
{
    return ReadNames(*this, kFoundryTable, error);
}

CoreAgentController::TNameList CoreAgentController::getClassificationNames(TError* error)
{
    return ReadNames(*this, kClassificationTable, error);
}

// Families are offered here as plain names; unlike the four attribute kinds they have no proxy
// list in these commands.
CoreAgentController::TNameList CoreAgentController::getFamilyNames(TError* error)
{
    return ReadNames(*this, kFamilyTable, error);
}

// Returns an independent copy with the same order and duplicates, so changing the result leaves
// the argument as it was.
std::vector<std::string> CoreAgentController::convertVectorOfStringsToArray(const std::vector<std::string>& strings)
{
    std::vector<std::string> array;
    array.reserve(strings.size());
    array.insert(array.end(), strings.begin(), strings.end());
    return array;
}

// A task of the data facade followed by the operation, queued once the
// agent took it.
static bool RunAttributeTask(
    CoreAgentController& controller, const TOperationPtr& operation,
    const std::function<TUInt32(GOrchidraDataFacade&, const boost::shared_ptr<GMacOrchidraTaskProxy>&)>& call,
    CoreAgentController::TError* error)
{
    // The task proxy has to exist before the facade is called, because the call takes it as an
    // argument; it ties the agent's task to the operation.
    const boost::shared_ptr<GMacOrchidraTaskProxy> proxy = controller.createTaskProxyWithOperation(operation);
    // The callback's code is returned from here, so the caller's lambda has finished by the next
    // line. The lambdas rely on this, as they capture locals by reference.
    const TUInt32 code = controller.withDataFacade([&](GOrchidraDataFacade& data) { return call(data, proxy); });
    if (code != 0)
    {
        if (error != nullptr)
            *error = OrchidraErrors::createCoreAgentErrorWithCode(code);
        return false;
    }
    // Reached only with code 0, so a task the agent refused never enters the queue. A true result
    // means the task was accepted and the operation queued, not that the work is done.
    OperationQueue::sharedInstance()->addOperation(operation);
    return true;
}

// Sends one attribute to many fonts as an agent task. The attribute's kind picks the facade call;
// the font IDs, workgroup and operation are the same for all four.
bool CoreAgentController::assignAttribute(const std::shared_ptr<AttributeProxy>& attribute,
                                          const std::vector<std::shared_ptr<FontProxy>>& fonts, TUInt32 workgroupID,
                                          TError* error)
{
    const TIds fontIDs = IdsOf(fonts);
    const auto operation = std::make_shared<AddAttributeToFontOperation>();
    // The 0 for a null attribute is never sent, since KindOf steers that case to the default
    // branch.
    const TUInt32 id = attribute ? attribute->attributeID() : 0;
    typedef boost::shared_ptr<GMacOrchidraTaskProxy> TProxy;
    switch (KindOf(attribute))
    {
        case GItem::kItem_ClassificationProxy:
            return RunAttributeTask(
                *this, operation,
                [&](GOrchidraDataFacade& data, const TProxy& proxy)
                { return data.AssignClassificationToFonts(id, fontIDs, workgroupID, proxy); },
                error);
        case GItem::kItem_FoundryProxy:
            return RunAttributeTask(
                *this, operation,
                [&](GOrchidraDataFacade& data, const TProxy& proxy)
                { return data.AssignFoundryToFonts(id, fontIDs, workgroupID, proxy); },
                error);
        case GItem::kItem_KeywordProxy:
            // Keywords and styles go through calls that add a list to each font, so the single ID
            // is wrapped in a list. Classification and foundry pass the bare ID, as a font holds
            // just one of each.
            return RunAttributeTask(
                *this, operation,
                [&](GOrchidraDataFacade& data, const TProxy& proxy)
                { return data.AddKeywordsToFonts({id}, fontIDs, workgroupID, proxy); },
                error);
        case GItem::kItem_StyleProxy:
            return RunAttributeTask(
                *this, operation,
                [&](GOrchidraDataFacade& data, const TProxy& proxy)
                { return data.AddStylesToFonts({id}, fontIDs, workgroupID, proxy); },
                error);
        // A null attribute or another kind counts as success: no task is started and the operation
        // created above is simply released.
        default:
            return true;
    }
}

bool CoreAgentController::removeAttribute(const std::shared_ptr<AttributeProxy>& attribute,
                                          const std::vector<std::shared_ptr<FontProxy>>& fonts, TUInt32 workgroupID,
                                          TError* error)
{
    const GItem::EItemKind kind = KindOf(attribute);
    // A font has exactly one foundry and one classification: they are
    // replaced or reverted, never taken off.
    if (kind != GItem::kItem_KeywordProxy && kind != GItem::kItem_StyleProxy)
        return true;
    const TIds fontIDs = IdsOf(fonts);
    // The attribute cannot be null here: KindOf gives a null one the base kind, which the test
    // above has already turned away.
    const TUInt32 id = attribute->attributeID();
    typedef boost::shared_ptr<GMacOrchidraTaskProxy> TProxy;
    return RunAttributeTask(
        *this, std::make_shared<RemoveAttributeFromFontOperation>(),
        [&](GOrchidraDataFacade& data, const TProxy& proxy)
        {
            // The test above let through two kinds only, so whatever is not a keyword is a style.
            return kind == GItem::kItem_KeywordProxy ? data.RemoveKeywordsFromFonts({id}, fontIDs, workgroupID, proxy)
                                                     : data.RemoveStylesFromFonts({id}, fontIDs, workgroupID, proxy);
        },
        error);
}

// The three revert commands name no attribute, just fonts and a workgroup. Each starts a plain
// Operation, where assigning and removing use operation classes of their own.
bool CoreAgentController::revertToScannedClassification(const std::vector<std::shared_ptr<FontProxy>>& fonts,
                                                        TUInt32 workgroupID, TError* error)
{
    const TIds fontIDs = IdsOf(fonts);
    return RunAttributeTask(
        *this, std::make_shared<Operation>(),
        [&](GOrchidraDataFacade& data, const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy)
        { return data.RevertToScannedClassification(fontIDs, workgroupID, proxy); },
        error);
}

bool CoreAgentController::revertToScannedFoundry(const std::vector<std::shared_ptr<FontProxy>>& fonts,
                                                 TUInt32 workgroupID, TError* error)
{
    const TIds fontIDs = IdsOf(fonts);
    return RunAttributeTask(
        *this, std::make_shared<Operation>(),
        [&](GOrchidraDataFacade& data, const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy)
        { return data.RevertToScannedFoundry(fontIDs, workgroupID, proxy); },
        error);
}

bool CoreAgentController::revertToScannedStyle(const std::vector<std::shared_ptr<FontProxy>>& fonts,
                                               TUInt32 workgroupID, TError* error)
{
    const TIds fontIDs = IdsOf(fonts);
    return RunAttributeTask(
        *this, std::make_shared<Operation>(),
        [&](GOrchidraDataFacade& data, const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy)
        { return data.RevertToScannedStyles(fontIDs, workgroupID, proxy); },
        error);
}

// Creates the attribute with a direct facade call, without a task or a queued operation, so the
// new ID is known on return and is written back into the caller's proxy.
bool CoreAgentController::addAttribute(const std::shared_ptr<AttributeProxy>& attribute, TError* error)
{
    if (!attribute)
        return true;
    const std::string name = attribute->name();
    // Filled by the facade call through the captured reference.
    TUInt32 newID = 0;
    TUInt32 code = 0;
    switch (attribute->kind())
    {
        case GItem::kItem_ClassificationProxy:
            code = withDataFacade([&](GOrchidraDataFacade& data) { return data.AddCustomClassification(newID, name); });
            break;
        case GItem::kItem_FoundryProxy:
            code = withDataFacade([&](GOrchidraDataFacade& data) { return data.AddCustomFoundry(newID, name); });
            break;
        case GItem::kItem_KeywordProxy:
            code = withDataFacade([&](GOrchidraDataFacade& data) { return data.AddKeyword(newID, name); });
            break;
        case GItem::kItem_StyleProxy:
            code = withDataFacade([&](GOrchidraDataFacade& data) { return data.AddCustomStyle(newID, name); });
            break;
        default:
            // A kind that cannot be created still reports success, and the ID 0 is the mark that
            // no database entry was made.
            attribute->setAttributeID(0);
            return true;
    }
    if (code != 0)
    {
        SetError(error, code);
        return false;
    }
    // Set only after success, so a failed call leaves the proxy with the ID it had before.
    attribute->setAttributeID(newID);
    return true;
}

// The proxy must already carry the new name: its ID selects the entry and its current name is what
// gets written. Like addAttribute, this calls the facade directly and queues nothing.
bool CoreAgentController::renameAttribute(const std::shared_ptr<AttributeProxy>& attribute, TError* error)
{
    if (!attribute)
        return true;
    const TUInt32 id = attribute->attributeID();
    const std::string name = attribute->name();
    TUInt32 code = 0;
    switch (attribute->kind())
    {
        case GItem::kItem_ClassificationProxy:
            code = withDataFacade([&](GOrchidraDataFacade& data) { return data.EditCustomClassification(id, name); });
            break;
        case GItem::kItem_FoundryProxy:
            code = withDataFacade([&](GOrchidraDataFacade& data) { return data.EditCustomFoundry(id, name); });
            break;
        case GItem::kItem_KeywordProxy:
            code = withDataFacade([&](GOrchidraDataFacade& data) { return data.EditKeyword(id, name); });
            break;
        case GItem::kItem_StyleProxy:
            code = withDataFacade([&](GOrchidraDataFacade& data) { return data.EditCustomStyle(id, name); });
            break;
        default:
            return true;
    }
    SetError(error, code);
    return code == 0;
}

// The first item's kind chooses the delete call for the whole list, so callers must pass
// attributes of a single kind. If the first item is null, nothing is deleted and the result is
// true.
bool CoreAgentController::deleteAttribute(const std::vector<std::shared_ptr<AttributeProxy>>& attributes, TError* error)
{
    if (attributes.empty())
        return true;
    // Locked and null items are left out without an error. With IDs 3, 5 and 9 where 5 is locked,
    // the agent is asked to delete 3 and 9, and the result says nothing about 5.
    TIds ids;
    for (const std::shared_ptr<AttributeProxy>& attribute : attributes)
        if (attribute && !attribute->locked())
            ids.push_back(attribute->attributeID());
    typedef boost::shared_ptr<GMacOrchidraTaskProxy> TProxy;
    // The chosen lambda refers to the local ID list, which stays alive because RunAttributeTask
    // makes the call before it returns.
    std::function<TUInt32(GOrchidraDataFacade&, const TProxy&)> call;
    switch (KindOf(attributes.front()))
    {
        case GItem::kItem_ClassificationProxy:
            call = [&](GOrchidraDataFacade& data, const TProxy& proxy)
            { return data.DeleteCustomClassifications(ids, proxy); };
            break;
        case GItem::kItem_FoundryProxy:
            call = [&](GOrchidraDataFacade& data, const TProxy& proxy)
            { return data.DeleteCustomFoundries(ids, proxy); };
            break;
        case GItem::kItem_KeywordProxy:
            call = [&](GOrchidraDataFacade& data, const TProxy& proxy) { return data.DeleteKeywords(ids, proxy); };
            break;
        case GItem::kItem_StyleProxy:
            call = [&](GOrchidraDataFacade& data, const TProxy& proxy) { return data.DeleteCustomStyles(ids, proxy); };
            break;
        default:
            return true;
    }
    return RunAttributeTask(*this, std::make_shared<Operation>(), call, error);
}
