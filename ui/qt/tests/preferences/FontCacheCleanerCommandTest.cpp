// The font-cache cleaner's question as the menus run it, offscreen with the
// real message boxes: each learn-more press opens the page in the browser
// and asks again; Escape ends the run without cleaning.

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

#include "FontCacheCleanerCommand.h"
#include "GLocalizedStrings.h"
#include "GQtAlertPresenter.h"
#include "GQtLocalizedStrings.h"
#include "PreferencesQtTests.h"

class FontCacheCleanerCommandTest : public QObject
{
    Q_OBJECT

public slots:
    // The browser in place of the desktop's.
    void openUrl(const QUrl& url) { mOpened << url; }

private:
    QList<QUrl> mOpened;

private slots:
    void initTestCase()
    {
        QVERIFY(GQtLocalizedStrings::Install(FM_UI_TRANSLATIONS));
        GAlertPresenter::Install(std::make_shared<GQtAlertPresenter>());
        QDesktopServices::setUrlHandler("https", this, "openUrl");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler("https");
        GAlertPresenter::Install(nullptr);
    }

    void learnMoreOpensThePageAndAsksAgainUntilEscape()
    {
        // The presses, one per showing of the question: learn more twice,
        // then Escape. A fourth showing is a fault; it is cancelled by click.
        int shown = 0;
        QStringList titles;
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this,
                [&]
                {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    // Each question is a new box, perhaps at a freed one's address.
                    if (box == nullptr || !box->isVisible() || box->property("pressed").toBool())
                        return;
                    box->setProperty("pressed", true);
                    ++shown;
                    if (shown == 1)
                        for (QAbstractButton* button : box->buttons())
                            titles << button->text().remove('&');
                    if (shown <= 2)
                        QTest::mouseClick(box->findChild<QPushButton*>("alertButton2"), Qt::LeftButton);
                    else if (shown == 3)
                        QTest::keyClick(box, Qt::Key_Escape);
                    else
                        QTest::mouseClick(box->findChild<QPushButton*>("alertButton1"), Qt::LeftButton);
                });
        poll->start(10);
        FontCacheCleanerCommand::run();
        poll->stop();
        delete poll;

        QCOMPARE(shown, 3);
        QCOMPARE(titles.size(), 3);
        QCOMPARE(titles[1], QString::fromStdString(GLocalizedStrings::Get("Cancel")));
        const QUrl page(QString::fromStdString(GLocalizedStrings::Get("CacheCleanerURL")));
        QVERIFY(page.scheme() == "https");
        QCOMPARE(mOpened, QList<QUrl>({page, page}));
    }
};

int RunFontCacheCleanerCommandTest(int argc, char** argv)
{
    FontCacheCleanerCommandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FontCacheCleanerCommandTest.moc"
