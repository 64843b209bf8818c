#include "GOrchidraSqlInternal.h"

#include <boost/shared_ptr.hpp>

#include "GOrchidraSchemaDef.h"
#include "GSqliteQuery.h"
#include "GSqliteTableDef.h"

namespace OrchidraSql
{
namespace
{
// The schema every font database of this build has; built once, read-only.
const GOrchidraSchemaDef& CurrentSchema()
{
    static const GOrchidraSchemaDef schema;
    return schema;
}
}  // namespace

bool SchemaHasColumns(const std::string& strTable, std::initializer_list<std::string> columns)
{
    const GSqliteSchemaDef::TableDefMap& tables = CurrentSchema().GetTableDefs();
    const GSqliteSchemaDef::TableDefMap::const_iterator it = tables.find(strTable);
    if (it == tables.end())
        return false;
    for (const std::string& column : columns)
    {
        boost::shared_ptr<GSqliteColumnDef> spColumn;
        it->second->GetColumnDefByName(column, spColumn);
        if (!spColumn)
            return false;
    }
    return true;
}

TUInt32 CheckSchemaNames(const std::string& strTable, std::initializer_list<std::string> columns)
{
    CHK_TRUE(kErr, kLogId, SchemaHasColumns(strTable, columns), CoreErrorCodes::kInvalidParam);
    return CoreErrorCodes::kSuccess;
}

std::string DateText(const GDateTime& date)
{
    return date.GetAsISO8601String(true);
}

const GDateTime& DateOrNow(const GDateTime& date, const GDateTime& now)
{
    return date == GDateTime::kEmptyDateTime ? now : date;
}

std::string IdInList(const std::vector<TUInt32>& ids)
{
    return SequenceToInOperatorSql(ids.begin(), ids.end(), false);
}

std::string IntInList(const std::vector<int>& values)
{
    return SequenceToInOperatorSql(values.begin(), values.end(), false);
}

std::string UuidInList(const std::vector<GUuid>& uuids)
{
    return SequenceToInOperatorSql(uuids.begin(), uuids.end(), true);
}
}  // namespace OrchidraSql
