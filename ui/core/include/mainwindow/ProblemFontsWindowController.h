#pragma once

// ProblemFontsWindowController: the sheet that lists the fonts an add could
// not take, with the reason of each, and offers to add them in place (or
// only to acknowledge when every reason is a missing printer file). One per
// main window. Reports queue: newest first, shown oldest first, one at a
// time. A report that meets another modal dialog stays first in the queue
// and is shown once none is open (the view tells the controller when one
// closes), so no report is lost.
//
// The sheet itself is the toolkit's (IProblemFontsView); this class keeps
// the rows, the queue and the texts. The answer goes to the library pane's
// errorAddingFontsWarningDidEnd. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GDictionary.h"

class MainWindowController;

class IProblemFontsView
{
public:
    virtual ~IProblemFontsView() = default;
    // An application-modal dialog or a sheet on the main window is open.
    virtual bool isModalDialogOpen() = 0;
    // Shows the sheet over the main window with the rows and texts of the
    // controller (rows(), titleText() ...).
    virtual void beginSheet() = 0;
    virtual void endSheet() = 0;
    // Reveals a file in the file manager.
    virtual void revealFile(const std::string& path) = 0;
};

class ProblemFontsWindowController
{
public:
    static const char* const kCorruptFontsKey;  // "Notification_CorruptFonts"
    static const char* const kReasonKey;        // "reason"
    static const char* const kOriginalFontKey;  // "OriginalFont"
    static constexpr int kAddInPlaceReturnCode = 1;
    static constexpr int kStopReturnCode = -1000;

    explicit ProblemFontsWindowController(const std::weak_ptr<MainWindowController>& mainWindow);

    void setView(const std::shared_ptr<IProblemFontsView>& view);

    // A report (the user info of an add's end) to show.
    void runProblemFontsSheetWithContextInfo(const GDictionaryPtr& report);
    void processPendingOperationOnTheQueue();
    // A modal dialog closed: a waiting report may show now.
    void modalDialogDidClose();
    void addButtonPressed();
    void doNotAddButtonPressed();
    // A double click on the row (outside the rows: nothing).
    void handleProblemFontTableDoubleClick(int row);
    // Sorts the rows by a column's text.
    void sortRowsByColumn(const std::string& columnIdentifier, bool ascending);

    // What the sheet shows.
    const std::vector<GDictionaryPtr>& problemFontsArray() const { return mRows; }
    std::string valueForColumn(int row, const std::string& columnIdentifier) const;
    bool canAddInPlace() const;
    std::string titleText() const;
    std::string infoText() const;
    std::string addButtonTitle() const;
    std::string doNotAddButtonTitle() const;
    bool operationInProgress() const { return mOperationInProgress; }
    size_t queuedReportCount() const { return mQueue.size(); }

private:
    void DisplayProblemFontSheetWithContextInfo(const GDictionaryPtr& report);
    void EndSheet(int returnCode);

    std::weak_ptr<MainWindowController> mMainWindow;
    std::shared_ptr<IProblemFontsView> mView;
    std::vector<GDictionaryPtr> mRows;
    std::vector<GDictionaryPtr> mQueue;  // newest first
    GDictionaryPtr mShownReport;
    bool mOperationInProgress = false;
    std::string mSortColumn = kReasonKey;
    bool mSortAscending = true;
};
