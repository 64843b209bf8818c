#include "PreviewPrintView.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QProgressBar>
#include <QVBoxLayout>

#include "ExportFailureAlert.h"
#include "GLocalizedStrings.h"
#include "PrintedFile.h"

namespace
{
// The header and footer bands inside the margins.
constexpr double kBandHeight = 14.0;
// The page number's centre, as a fraction of the page's width.
constexpr double kFooterCentre = 0.53;
// The footer's type size.
constexpr int kFooterPoints = 8;
}  // namespace

PreviewPrintView::PreviewPrintView(QWidget* window, std::function<void()> cancel)
    : QObject(window), mWindow(window), mOwnPrinter(QPrinter::HighResolution)
{
    (void)Prepared();
    mSheet = new QDialog(window);
    mSheet->setObjectName("preparingPrintJobSheet");
    mSheet->setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(mSheet);
    auto* label = new QLabel(QString::fromStdString(GLocalizedStrings::Get("PreparingPrintJob")), mSheet);
    auto* spinner = new QProgressBar(mSheet);
    spinner->setObjectName("preparingPrintJobProgress");
    spinner->setRange(0, 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, mSheet);
    buttons->setObjectName("cancelPrintingButton");
    connect(buttons, &QDialogButtonBox::rejected, this, [cancel] { cancel(); });
    // Escape cancels too, never just hides the sheet.
    connect(mSheet, &QDialog::rejected, this, [cancel] { cancel(); });
    column->addWidget(label);
    column->addWidget(spinner);
    column->addWidget(buttons);
    mSheet->resize(320, 110);
}

PreviewPrintView::~PreviewPrintView() = default;

void PreviewPrintView::usePrinter(QPrinter& printer)
{
    mPrinter = &printer;
    (void)Prepared();
}

QPrinter& PreviewPrintView::Prepared()
{
    mPrinter->setPageMargins(QMarginsF(PreviewPrinter::kLeftMargin, PreviewPrinter::kTopMargin,
                                       PreviewPrinter::kRightMargin, PreviewPrinter::kBottomMargin),
                             QPageLayout::Point);
    return *mPrinter;
}

void PreviewPrintView::beginPreparingSheet()
{
    mSheet->open();
}

void PreviewPrintView::endPreparingSheet()
{
    const QSignalBlocker quiet(mSheet);
    mSheet->hide();
}

double PreviewPrintView::pageWidth()
{
    return Prepared().pageLayout().paintRect(QPageLayout::Point).width();
}

double PreviewPrintView::pageHeight()
{
    return Prepared().pageLayout().paintRect(QPageLayout::Point).height();
}

void PreviewPrintView::setMaxRowHeight(double height)
{
    mMaxRowHeight = height;
}

void PreviewPrintView::runPrintOperation(const std::shared_ptr<IPreviewPrintSource>& source, FDone done)
{
    auto* dialog = new QPrintDialog(&Prepared(), mWindow);
    dialog->setObjectName("printDialog");
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this,
            [this, source, done](int result)
            {
                const bool accepted = result == QDialog::Accepted;
                const bool printed = accepted && source && Paint(*source);
                if (done)
                    done(printed);
            });
    dialog->open();
}

bool PreviewPrintView::Paint(IPreviewPrintSource& source)
{
    if (mPrinter->outputFormat() != QPrinter::PdfFormat)
    {
        if (PaintOn(*mPrinter, mPrinter->resolution(), source))
            return true;
        Alert(QString::fromStdString(GLocalizedStrings::Get("PreviewPrintNotStartedFormat"))
                  .replace("{0}", mPrinter->printerName()));
        return false;
    }
    // A file: written whole or not at all, by a writer of this job's own.
    // The printer's own PDF output writes straight under the name, leaves a
    // cut file on a full disk and, its stream failed once, writes nothing
    // in every later job.
    const QString target = mPrinter->outputFileName();
    if (target.isEmpty())
    {
        Alert(QString::fromStdString(GLocalizedStrings::Get("WebPagePrintNoFile")));
        return false;
    }
    PrintedFile file(target);
    QIODevice* device = file.open();
    if (device == nullptr)
    {
        Alert(file.reason());
        return false;
    }
    bool painted = false;
    {
        QPdfWriter writer(device);
        writer.setPageLayout(mPrinter->pageLayout());
        writer.setResolution(mPrinter->resolution());
        writer.setTitle(mPrinter->docName());
        writer.setCreator(mPrinter->creator());
        painted = PaintOn(writer, writer.resolution(), source);
    }
    if (painted && file.commit())
        return true;
    // A paint that failed for a write that failed says why the write did.
    file.discard();
    Alert(file.reason().isEmpty()
              ? QString::fromStdString(GLocalizedStrings::Get("WebPagePrintFailedFormat")).replace("{0}", target)
              : file.reason());
    return false;
}

bool PreviewPrintView::PaintOn(QPagedPaintDevice& device, int resolution, IPreviewPrintSource& source)
{
    auto* rows = dynamic_cast<IQtPreviewPrintPainter*>(&source);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Paint in points, whatever the device's resolution: every length below
    // is in points, and so is every font size, given as a pixel size of
    // this system (a point size would be scaled by the device's resolution
    // a second time).
    const double scale = resolution / 72.0;
    painter.scale(scale, scale);
    const QRectF paper(0, 0, pageWidth(), pageHeight());
    const QRectF body = paper.adjusted(0, 0, 0, -kBandHeight);
    int page = 1;
    // No header; the footer opens with the short date and time, the page
    // number centred after it.
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp =
        locale.toString(now.date(), QLocale::ShortFormat) + " " + locale.toString(now.time(), QLocale::ShortFormat);
    auto bands = [&]
    {
        QFont small = painter.font();
        small.setPixelSize(kFooterPoints);
        painter.save();
        painter.setFont(small);
        const QRectF footer(0, paper.height() - kBandHeight, paper.width(), kBandHeight);
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, stamp);
        painter.drawText(QRectF(0, footer.top(), 2 * kFooterCentre * paper.width(), kBandHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter, QString::number(page));
        painter.restore();
    };
    bands();
    bool turned = true;
    if (rows != nullptr)
        rows->paintRows(painter, body,
                        [&]
                        {
                            turned = turned && device.newPage();
                            ++page;
                            bands();
                        });
    return painter.end() && turned;
}

void PreviewPrintView::Alert(const QString& reason)
{
    ExportFailureAlert::show("PreviewPrintFailed", reason, mWindow.data());
}
