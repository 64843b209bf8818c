#pragma once

// WebPagePrint: prints a web view's page as the user asks in the print
// dialog, on the application's shared printer. The dialog opens on the
// view's window; once it is accepted the page prints as shown (print style
// sheets apply): to a PDF file through the engine's own PDF output, whose
// text and fonts stay text and fonts, written whole or not at all
// (PrintedFile), or on a printer through the view's print. One job at a
// time; a job that fails says why in an alert on the window (a full disk
// named as one, else the file or printer it was for) and leaves the
// printer as it was, for the next print of any view. Main thread only.

#include <QObject>
#include <QPointer>
#include <QString>

class QPrinter;
class QWebEngineView;

class WebPagePrint : public QObject
{
    Q_OBJECT
public:
    explicit WebPagePrint(QWebEngineView* view);

    // The application's shared printer (null: printing is refused).
    void setPrinter(QPrinter* printer) { mPrinter = printer; }
    // Zero margins, the job titled, then the dialog; a job running or a
    // printer in use by another print refuses it with the alert.
    void run(const QString& jobTitle);
    bool isPrinting() const { return mPrinting; }

signals:
    // The end of a job the dialog started (not of a cancelled dialog).
    void finished(bool ok);

private:
    void Start();
    // reason: what the alert says of a failed job ("": the general sentence).
    void Finish(bool ok, const QString& reason = QString());
    void Refuse(const QString& reason);

    QPointer<QWebEngineView> mView;
    QPrinter* mPrinter = nullptr;
    bool mPrinting = false;
    // What the job printed to, for the failure's alert.
    QString mTarget;
};
