#pragma once

// PreviewPrinter: printing what the preview pane shows. It copies the
// preview list with its cache, so the pane keeps drawing while the job is
// prepared; waits, retrying every 0.1 s behind a "preparing" sheet, until
// every font's preview is ready (a font never requested is requested at
// its turn); then runs the print dialog and job window-modal on the main
// window. At most 500 fonts are printed: 501 or more give an alert naming
// 500. In a web-preview mode the preview configuration prints instead.
//
// The sheet's Cancel button ends a job whose fonts never become ready
// (cancelPrinting, as signing out does). Main thread only; the retries are
// delayed calls aimed at the printer, cancelled when it goes.

#include <functional>
#include <memory>
#include <string>

#include "GTypes.h"

class MainWindowController;

// The preview list and its cache as printing sees them (its copy).
class IPreviewPrintSource
{
public:
    // Request statuses: not requested yet; pending (an activation runs).
    static constexpr TSInt32 kStatus_NotRequested = -1;
    static constexpr TSInt32 kStatus_Pending = 3;

    virtual ~IPreviewPrintSource() = default;
    virtual size_t displayedFontCount() = 0;
    // A copy with its own copy of the displayed fonts.
    virtual std::shared_ptr<IPreviewPrintSource> copyForPrinting() = 0;
    // The request status of the font at that row (laying it out if needed).
    virtual TSInt32 lastFontRequestStatus(size_t row) = 0;
    // Starts preparing the row's font at the cache's text size and text.
    virtual void requestFont(size_t row) = 0;
    // The page the rows are laid out for (points).
    virtual void setPageSize(double width, double height) = 0;
};

// The toolkit's half: the sheet and the print job.
class IPreviewPrintView
{
public:
    typedef std::function<void(bool)> FDone;
    virtual ~IPreviewPrintView() = default;
    virtual void beginPreparingSheet() = 0;
    virtual void endPreparingSheet() = 0;
    // The printable page (paper less the margins), in points.
    virtual double pageWidth() = 0;
    virtual double pageHeight() = 0;
    // Runs the print dialog and job on the main window; done(success) when
    // it ends (at once or later).
    virtual void runPrintOperation(const std::shared_ptr<IPreviewPrintSource>& source, FDone done) = 0;
    // The preview pane's largest row height.
    virtual void setMaxRowHeight(double height) = 0;
};

class PreviewPrinter : public std::enable_shared_from_this<PreviewPrinter>
{
public:
    static constexpr size_t kMaxPrintedFonts = 500;
    static constexpr unsigned kRetryMs = 100;
    // Margins in points.
    static constexpr double kTopMargin = 36.0;
    static constexpr double kBottomMargin = 57.6;
    static constexpr double kLeftMargin = 36.0;
    static constexpr double kRightMargin = 36.0;
    static constexpr double kRowHeightSlack = 10.0;
    static constexpr double kUnlimitedRowHeight = 3.4028235e38;

    explicit PreviewPrinter(const std::weak_ptr<MainWindowController>& window);
    ~PreviewPrinter();

    void setView(const std::shared_ptr<IPreviewPrintView>& view);
    // The on-screen preview list.
    void setSource(const std::shared_ptr<IPreviewPrintSource>& source);

    bool shouldAllowPreviewPaneToBePrinted();
    void print();
    void cancelPrinting();
    void printOperationDidRun(bool success);
    bool printingInProgress() const { return mPrintingInProgress; }
    bool isPreparing() const { return mPreparing; }

private:
    void DoPrintWithContextInfo(const std::shared_ptr<IPreviewPrintSource>& job);
    static bool AllFontsAreReadyToPrint(IPreviewPrintSource& job);
    void ScheduleAttempt(const std::shared_ptr<IPreviewPrintSource>& job);

    std::weak_ptr<MainWindowController> mWindow;
    std::shared_ptr<IPreviewPrintView> mView;
    std::shared_ptr<IPreviewPrintSource> mSource;
    std::shared_ptr<IPreviewPrintSource> mPrintParams;
    bool mPrintingInProgress = false;
    // A print waits for the login state: a second asks for no second print.
    bool mPrintWaitsForLoginState = false;
    bool mPreparing = false;
};
