#include "WebPagePrint.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "ExportFailureAlert.h"
#include "GLocalizedStrings.h"
#include "PrintedFile.h"

WebPagePrint::WebPagePrint(QWebEngineView* view) : QObject(view), mView(view)
{
    connect(view, &QWebEngineView::printFinished, this, [this](bool ok) { Finish(ok); });
}

void WebPagePrint::run(const QString& jobTitle)
{
    if (!mView)
        return;
    if (mPrinter == nullptr)
    {
        Refuse(QString::fromStdString(GLocalizedStrings::Get("WebPagePrintNoPrinter")));
        return;
    }
    // Another job on the printer: its settings cannot change until it ends.
    if (mPrinting || mPrinter->printerState() == QPrinter::Active)
    {
        Refuse(QString::fromStdString(GLocalizedStrings::Get("WebPagePrintBusy")));
        return;
    }
    // Zero margins and the page fitted to the paper's width; as the shared
    // printer's settings they stay for later prints.
    mPrinter->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    mPrinter->setDocName(jobTitle);
    auto* dialog = new QPrintDialog(mPrinter, mView->window());
    dialog->setObjectName("webPagePrintDialog");
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this,
            [this](int result)
            {
                if (result == QDialog::Accepted)
                    Start();
            });
    dialog->open();
}

void WebPagePrint::Start()
{
    if (!mView || mPrinting)
        return;
    if (mPrinter->outputFormat() == QPrinter::PdfFormat)
    {
        mTarget = mPrinter->outputFileName();
        if (mTarget.isEmpty())
        {
            Refuse(QString::fromStdString(GLocalizedStrings::Get("WebPagePrintNoFile")));
            emit finished(false);
            return;
        }
        mPrinting = true;
        // The engine's own PDF keeps the words as text in their faces; the
        // view's print would paint pictures of its pages instead. Its bytes
        // come here and are written whole or not at all: the engine's own
        // file output leaves a cut file under the name on a full disk.
        const QPointer<WebPagePrint> self(this);
        mView->page()->printToPdf(
            [self](const QByteArray& pdf)
            {
                if (!self)
                    return;
                if (pdf.isEmpty())
                {
                    self->Finish(false);
                    return;
                }
                PrintedFile file(self->mTarget);
                const bool written = file.write(pdf);
                self->Finish(written, file.reason());
            },
            mPrinter->pageLayout());
        return;
    }
    mTarget = mPrinter->printerName();
    if (!mPrinter->isValid() || mTarget.isEmpty())
    {
        Refuse(QString::fromStdString(GLocalizedStrings::Get("WebPagePrintNoPrinter")));
        emit finished(false);
        return;
    }
    mPrinting = true;
    mView->print(mPrinter);
}

void WebPagePrint::Finish(bool ok, const QString& reason)
{
    if (!mPrinting)
        return;
    mPrinting = false;
    if (!ok)
        Refuse(
            !reason.isEmpty()
                ? reason
                : QString::fromStdString(GLocalizedStrings::Get("WebPagePrintFailedFormat")).replace("{0}", mTarget));
    emit finished(ok);
}

void WebPagePrint::Refuse(const QString& reason)
{
    if (mView)
        ExportFailureAlert::show("WebPagePrintFailed", reason, mView->window());
}
