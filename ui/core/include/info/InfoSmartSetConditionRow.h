#pragma once

// InfoSmartSetConditionRow: the information tab's private condition row, a
// find-editor condition row loaded but never put on screen, which turns a
// stored smart-set condition into the texts the find bar would show. Its
// changes concern no find, so they go to a delegate that does nothing.
// Main thread only.

#include <memory>

#include "InfoViewController.h"
#include "SmartSetConditionViewController.h"

class InfoSmartSetConditionRow : public ISmartSetConditionRow, private ISmartSetConditionDelegate
{
public:
    InfoSmartSetConditionRow();
    ~InfoSmartSetConditionRow() override;
    InfoSmartSetConditionRow(const InfoSmartSetConditionRow&) = delete;
    InfoSmartSetConditionRow& operator=(const InfoSmartSetConditionRow&) = delete;

    void setCriteriaDictionary(const GDictionaryPtr& criteria) override;
    TSInt32 tagOfMiddlePopup() override;
    std::optional<std::string> stringOfConditionPopup() override;
    std::optional<std::string> stringOfMiddlePopup() override;
    std::optional<std::string> stringOfRightSideControl() override;

private:
    void smartSetConditionChanged() override {}
    void comboBoxChangedToTag(SmartSetConditionViewController&, TSInt64) override {}
    void addCondition(SmartSetConditionViewController&) override {}
    void removeCondition(SmartSetConditionViewController&) override {}

    std::unique_ptr<SmartSetConditionViewController> mRow;
};
