// The sample-template view on Qt WebEngine, drawn by X (Xvfb), on the
// shipped templates through the SDK's data facade: the picker page, a click
// in it reaching the view through the web channel, a template set up with
// colours and a face, the page's asynchronous answers, and the printed page
// with its header and sections (read back from a PDF with pdftotext).
// Pictures go to build/ui/screenshots/web/. Skipped without Xvfb.

#include <gtest/gtest.h>

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QWebEnginePage>

#include "PasteboardViewFixture.h"
#include "SfTestFonts.h"

using namespace PasteboardViewFixtures;

TEST_F(UiQtPasteboardViewTest, APickedTemplateIsStyledDescribedAndPrinted)
{
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    ASSERT_TRUE(UiQtTurn([&] { return mLoads >= 1; }));
    ASSERT_TRUE(UiQtTurn([&] { return UiQtRunScript(*mView->webView(), "!!window.PasteboardController").toBool(); }));
    EXPECT_EQ(2, UiQtRunScript(*mView->webView(), "document.querySelectorAll('[data-template-id]').length").toInt());
    EXPECT_TRUE(mView->selectATemplateField()->isVisible());
    EXPECT_FALSE(mView->controlsContainer()->isVisible());
    // No context menu, no drops; the picker prints nothing and saves no set.
    EXPECT_EQ(Qt::NoContextMenu, mView->webView()->contextMenuPolicy());
    EXPECT_FALSE(mView->webView()->acceptDrops());
    mView->openMenu();
    ASSERT_EQ(2, mView->actionsMenu()->actions().size());
    EXPECT_FALSE(mView->actionsMenu()->actions()[0]->isEnabled());
    EXPECT_FALSE(mView->actionsMenu()->actions()[1]->isEnabled());
    mView->actionsMenu()->hide();
    UiQtTurn([] { return false; }, 300);
    EXPECT_TRUE(mView->grab().save(ScreenshotFile("picker.png")));

    // A click in the picker reaches the view through the channel.
    UiQtRunScript(*mView->webView(), "document.querySelector('[data-template-id=\"letterhead\"]').click()");
    ASSERT_TRUE(UiQtTurn([&] { return mController->templateIdentifier().has_value(); }));
    ASSERT_TRUE(WaitForLoad(2));
    EXPECT_EQ("Stationery > Letterhead", mView->templateField()->text().toStdString());
    EXPECT_TRUE(mView->controlsContainer()->isVisible());
    mView->openMenu();
    EXPECT_TRUE(mView->actionsMenu()->actions()[0]->isEnabled());
    mView->actionsMenu()->hide();
    EXPECT_EQ(5, UiQtRunScript(*mView->webView(), "document.querySelectorAll('.selectable').length").toInt());
    EXPECT_TRUE(UiQtRunScript(*mView->webView(),
                              "document.querySelector('[data-element=\"company\"]').classList.contains('selected')")
                    .toBool());

    // Colours and a face reach the page.
    mController->setBackgroundColor(SColorComponents{1, 1, 0.8, 1});
    mController->setForegroundColor(SColorComponents{0.2, 0, 0.4, 1});
    const auto font = DejaVuSerifFont();
    mController->webSubstituteFont(font, "", 36, "company");
    ASSERT_TRUE(UiQtTurn(
        [&] { return UiQtRunScript(*mView->webView(), "document.fonts.check('12px DejaVuSerifCorvanta')").toBool(); }));
    EXPECT_EQ(
        "rgb(255, 255, 204)",
        UiQtRunScript(*mView->webView(), "getComputedStyle(document.body).backgroundColor").toString().toStdString());
    EXPECT_EQ("48px", UiQtRunScript(*mView->webView(),
                                    "getComputedStyle(document.querySelector('[data-element=\"company\"]')).fontSize")
                          .toString()
                          .toStdString());
    UiQtTurn([] { return false; }, 300);
    EXPECT_TRUE(mView->grab().save(ScreenshotFile("template.png")));

    // The page asks for a description; the answer comes after the page's own.
    UiQtRunScript(*mView->webView(),
                  "window.__description = null; window.PasteboardController."
                  "fontDescriptionForIdentifier('company', function (text) { window.__description = "
                  "text; })");
    QString description;
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            description = UiQtRunScript(*mView->webView(), "window.__description").toString();
            return !description.isEmpty();
        }));
    EXPECT_EQ("DejaVu Serif, 36pt", description.toStdString());

    // Print: header and sections in the page, then the dialog, then the PDF
    // of it on the printer given.
    const QString pdf = QDir(QString(FM_UI_SCREENSHOTS) + "/web").filePath("letterhead.pdf");
    QFile::remove(pdf);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    mView->setPrinter(&printer);
    bool written = false;
    // The fixture's view outlives this body: the handler ends with it.
    QObject printing;
    QObject::connect(mView.get(), &PasteboardWebView::printed, &printing, [&](bool ok) { written = ok; });
    mController->print();
    ASSERT_TRUE(UiQtTurn(
        [&] {
            return UiQtRunScript(*mView->webView(), "document.querySelectorAll('#print-page section').length")
                       .toInt() == 5;
        }));
    ASSERT_TRUE(UiQtAcceptPrintDialog());
    ASSERT_TRUE(UiQtTurn([&] { return written; }, 30000));
    const std::string command = "pdftotext '" + pdf.toStdString() + "' -";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            text.append(buffer, read);
        ::pclose(pipe);
    }
    for (const char* expected :
         {"Stationery > Letterhead", "TressoryLumera", "Company name", "DejaVu Serif, 36pt", "Bitstream", "Signature"})
        EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
    EXPECT_TRUE(mAlerts->shown.empty());
}

// FontFace takes a collection's first face: a later face of a collection
// reaches the page written out alone, and the page draws with it.
TEST_F(UiQtPasteboardViewTest, ALaterFaceOfACollectionIsTheFaceThePageDraws)
{
    const std::string collection = QDir::tempPath().toStdString() + "/sans-then-serif.ttc";
    SfWriteFile(collection,
                SfMakeCollection({SfReadFile(SfDejaVuFolder() + "/DejaVuSans.ttf"), SfReadFile(kFaceFile)}));
    mView->setFontFileLookup([&](const std::shared_ptr<FontProxy>&) { return collection; });
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    ASSERT_TRUE(UiQtTurn([&] { return UiQtRunScript(*mView->webView(), "!!window.PasteboardController").toBool(); }));
    UiQtRunScript(*mView->webView(), "document.querySelector('[data-template-id=\"letterhead\"]').click()");
    ASSERT_TRUE(UiQtTurn([&] { return mController->templateIdentifier().has_value(); }));
    ASSERT_TRUE(WaitForLoad(2));

    const auto font = DejaVuSerifFont();
    mController->webSubstituteFont(font, "", 36, "company");
    ASSERT_TRUE(UiQtTurn(
        [&] { return UiQtRunScript(*mView->webView(), "document.fonts.check('12px DejaVuSerifCorvanta')").toBool(); }));
    auto width = [&](const char* family)
    {
        return UiQtRunScript(*mView->webView(),
                             QString("(function(){var c=document.createElement('canvas').getContext('2d');"
                                     "c.font='48px %1';return c.measureText('Hamburgefonstiv').width;})()")
                                 .arg(family))
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(width("\"DejaVu Serif\""), width("DejaVuSerifCorvanta"));
    EXPECT_NE(width("\"DejaVu Sans\""), width("DejaVuSerifCorvanta"));
}
