// A second X client for the drag-and-drop tests: one window at the place
// its arguments name that takes any drop carrying text/rtf, writes the
// dropped RTF to the file named first and the offered types, one a line,
// beside it (".types"), then quits. It prints "ready" once its window is
// shown, so the test knows where the drop lands, and makes a file beside
// the RTF's (".moved") once the source knows the drop is taken.
//
//   uiqt_test_drop_client <rtf file> <x> <y> <width> <height>

#include <cstdio>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace
{
const char* const kRTF = "text/rtf";

class DropWindow : public QWidget
{
public:
    explicit DropWindow(QString file) : mFile(std::move(file))
    {
        setAcceptDrops(true);
        setWindowTitle("drop client");
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasFormat(kRTF))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (!event->mimeData()->hasFormat(kRTF))
            return;
        event->acceptProposedAction();
        // A source sends its next move only once it has heard the answer
        // to the last: from the second on it knows the drop is taken.
        if (++mAcceptedMoves == 2)
            QFile(mFile + ".moved").open(QIODevice::WriteOnly);
    }
    void dropEvent(QDropEvent* event) override
    {
        const QByteArray rtf = event->mimeData()->data(kRTF);
        QFile types(mFile + ".types");
        if (types.open(QIODevice::WriteOnly))
            types.write(event->mimeData()->formats().join('\n').toUtf8());
        // Written beside and renamed, so the test never reads half a file.
        QFile out(mFile + ".part");
        if (out.open(QIODevice::WriteOnly) && out.write(rtf) == rtf.size() && out.flush())
        {
            out.close();
            out.rename(mFile);
        }
        event->acceptProposedAction();
        // Return first, so the source hears the drop finished.
        QTimer::singleShot(200, qApp, &QApplication::quit);
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(230, 240, 255)); }

private:
    QString mFile;
    int mAcceptedMoves = 0;
};
}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 6)
    {
        std::fprintf(stderr, "usage: uiqt_test_drop_client <rtf file> <x> <y> <width> <height>\n");
        return 2;
    }
    DropWindow window(args[1]);
    window.setGeometry(args[2].toInt(), args[3].toInt(), args[4].toInt(), args[5].toInt());
    window.show();
    // Shown and drawn once before the test starts the drag.
    QTimer::singleShot(300, &window,
                       []
                       {
                           std::printf("ready\n");
                           std::fflush(stdout);
                       });
    return application.exec();
}
