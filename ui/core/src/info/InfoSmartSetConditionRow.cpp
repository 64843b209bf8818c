/*
 * Drives a smart set condition row without showing it, so that its pop-up texts can be read back
 * as words. Criteria are set first, then the getters describe them.
 */
#include "InfoSmartSetConditionRow.h"

InfoSmartSetConditionRow::InfoSmartSetConditionRow()
    : mRow(std::make_unique<SmartSetConditionViewController>(static_cast<ISmartSetConditionDelegate*>(this)))
{
    mRow->load();
}

InfoSmartSetConditionRow::~InfoSmartSetConditionRow()
{
    // Has to come before mRow is destroyed, as the row holds this object as its delegate.
    mRow->prepareToBeDeallocated();
}

void InfoSmartSetConditionRow::setCriteriaDictionary(const GDictionaryPtr& criteria)
{
    // A null dictionary leaves the earlier criteria in the row.
    if (criteria)
        mRow->setCriteriaDictionary(*criteria);
}

TSInt32 InfoSmartSetConditionRow::tagOfMiddlePopup()
{
    return static_cast<TSInt32>(mRow->tagOfMiddlePopup());
}

std::optional<std::string> InfoSmartSetConditionRow::stringOfConditionPopup()
{
    return mRow->stringOfConditionPopup();
}

std::optional<std::string> InfoSmartSetConditionRow::stringOfMiddlePopup()
{
    return mRow->stringOfMiddlePopup();
}

std::optional<std::string> InfoSmartSetConditionRow::stringOfRightSideControl()
{
    return mRow->stringOfRightSideControl();
}
