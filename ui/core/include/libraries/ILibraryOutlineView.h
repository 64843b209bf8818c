#pragma once

// ILibraryOutlineView: the outline list of a library or smart-set pane as
// its controller drives it, free of any toolkit. The toolkit half (a tree
// view over the controller's data source) implements it; tests use a plain
// one. Rows are the visible items in display order; items are the
// controller's own (it keeps them alive until its next reload).
//
// Selecting through this interface never asks the controller's selection
// filter (that is for the user's clicks and keys) but does report the
// change (selectionDidChange), unless the rows equal the selection already.
// Main thread only.

#include <memory>
#include <vector>

#include "GItem.h"
#include "GTypes.h"

class ILibraryOutlineView
{
public:
    typedef std::shared_ptr<GItem> TItem;

    virtual ~ILibraryOutlineView() = default;

    virtual TSInt64 numberOfRows() const = 0;
    // Null past the rows.
    virtual TItem itemAtRow(TSInt64 row) const = 0;
    // -1 when the item is not shown (a collapsed parent, or not there).
    virtual TSInt64 rowForItem(const GItem* item) const = 0;
    // Ascending.
    virtual std::vector<TSInt64> selectedRowIndexes() const = 0;
    // The row selected last; -1 for none.
    virtual TSInt64 selectedRow() const = 0;
    virtual void selectRowIndexes(const std::vector<TSInt64>& rows, bool extend) = 0;
    virtual void deselectAll() = 0;
    // "Does not allow an empty selection" is ours: while it is set and rows
    // exist, an empty selection selects the current library's row, or row 0.
    virtual void setAllowsEmptySelection(bool allows) = 0;
    virtual bool allowsEmptySelection() const = 0;

    virtual bool isItemExpanded(const GItem* item) const = 0;
    virtual void expandItem(const TItem& item) = 0;
    virtual void collapseItem(const TItem& item) = 0;
    // Reads the rows again from the data source (expansion of items that are
    // still there is kept).
    virtual void reloadData() = 0;
    virtual void reloadItem(const TItem& item, bool children) = 0;

    virtual void scrollRowToVisible(TSInt64 row) = 0;
    virtual double scrollPosition() const = 0;
    virtual void setScrollPosition(double position) = 0;

    // The window's focus.
    virtual bool isFirstResponder() const = 0;
    virtual void makeFirstResponder() = 0;

    // Renaming in the editable column: starts the editor on the row (the
    // whole text selected when asked); an editor in progress is aborted by
    // cancelEditing, which answers whether one was.
    virtual void editRow(TSInt64 row, bool selectAll) = 0;
    virtual bool isEditing() const = 0;
    virtual bool cancelEditing() = 0;
};
