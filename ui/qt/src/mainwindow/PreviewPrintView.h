#pragma once

// PreviewPrintView: the toolkit's half of printing the preview pane: the
// "preparing" sheet (a spinner and a Cancel button that ends a job whose
// fonts never become ready), the QPrinter with the margins in points, and
// the window-modal print dialog after which the rows are painted, with no
// header and a footer (the short date and time, the page number, 8 pt) on
// every page, laid out in points. A file is written whole or not at all
// (PrintedFile); a job that fails says why in an alert on the window and
// leaves the printer for the next. A print source paints its rows when it also implements
// IQtPreviewPrintPainter. Main thread only.

#include <QDialog>
#include <QPointer>
#include <QPrinter>
#include <functional>
#include <memory>

#include "PreviewPrinter.h"

class QPagedPaintDevice;
class QPainter;

class IQtPreviewPrintPainter
{
public:
    virtual ~IQtPreviewPrintPainter() = default;
    // Paints the rows from the top of the page rectangle on, calling
    // newPage() to go on to the next page; the footer is drawn on each page.
    virtual void paintRows(QPainter& painter, const QRectF& page, const std::function<void()>& newPage) = 0;
};

class PreviewPrintView : public QObject, public IPreviewPrintView
{
    Q_OBJECT
public:
    PreviewPrintView(QWidget* window, std::function<void()> cancel);
    ~PreviewPrintView() override;

    QPrinter* printer() { return mPrinter; }
    // Prints on the application's one printer from now on (the view's own
    // until then); the preview's margins are put back at each use, since
    // other print paths set theirs on it.
    void usePrinter(QPrinter& printer);
    QDialog* preparingSheet() const { return mSheet; }
    double maxRowHeight() const { return mMaxRowHeight; }

    // IPreviewPrintView
    void beginPreparingSheet() override;
    void endPreparingSheet() override;
    double pageWidth() override;
    double pageHeight() override;
    void runPrintOperation(const std::shared_ptr<IPreviewPrintSource>& source, FDone done) override;
    void setMaxRowHeight(double height) override;
    // Paints the source on the printer as it is set, without the dialog.
    bool printWithoutDialog(const std::shared_ptr<IPreviewPrintSource>& source) { return source && Paint(*source); }

private:
    // False when the job failed, said in an alert on the window.
    bool Paint(IPreviewPrintSource& source);
    bool PaintOn(QPagedPaintDevice& device, int resolution, IPreviewPrintSource& source);
    void Alert(const QString& reason);
    QPrinter& Prepared();

    QPointer<QWidget> mWindow;
    QPrinter mOwnPrinter;
    QPrinter* mPrinter = &mOwnPrinter;
    QDialog* mSheet = nullptr;
    double mMaxRowHeight = PreviewPrinter::kUnlimitedRowHeight;
};
