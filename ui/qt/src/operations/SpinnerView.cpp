/*
 * Turns all shown spinners from one shared record of frames, registered widgets and a timer.
 * Showing a widget registers it, and hiding or destroying it takes it off the list; the first
 * entry starts the timer and the last to leave deletes it. Each tick works out one frame number
 * from the clock and gives that picture to every registered spinner.
 */
#include "SpinnerView.h"

#include <algorithm>
#include <vector>

#include <QDateTime>
#include <QPixmap>
#include <QTimer>

namespace
{
struct SSpinners
{
    std::vector<QPixmap> frames;
    std::vector<SpinnerView*> registered;
    QTimer* timer = nullptr;
};

// The frames are loaded on the first call, which must come after the application object is made,
// as QPixmap needs it. A failed load is not tried again.
SSpinners& Spinners()
{
    static SSpinners spinners = []
    {
        SSpinners loaded;
        for (int i = 0; i < SpinnerView::kFrameCount; ++i)
        {
            // The number is padded to two digits: 7 gives spinner07.png and 11 gives
            // spinner11.png.
            QPixmap frame(QString(":/spinner/spinner%1.png").arg(i, 2, 10, QChar('0')));
            if (frame.isNull())
            {
                // Without every frame there is nothing to turn.
                loaded.frames.clear();
                break;
            }
            loaded.frames.push_back(frame);
        }
        return loaded;
    }();
    return spinners;
}
}  // namespace

SpinnerView::SpinnerView(QWidget* parent) : QLabel(parent)
{
    setFixedSize(16, 16);
    setScaledContents(true);
}

SpinnerView::~SpinnerView()
{
    // The list holds plain pointers, so a widget must leave it before it dies; a second removal
    // finds nothing.
    unregisterSpinner(this);
}

void SpinnerView::showEvent(QShowEvent* event)
{
    registerSpinner(this);
    QLabel::showEvent(event);
}

void SpinnerView::hideEvent(QHideEvent* event)
{
    unregisterSpinner(this);
    QLabel::hideEvent(event);
}

void SpinnerView::registerSpinner(SpinnerView* spinner)
{
    SSpinners& spinners = Spinners();
    // A repeated show event adds no second entry, so one removal is enough.
    if (std::find(spinners.registered.begin(), spinners.registered.end(), spinner) == spinners.registered.end())
        spinners.registered.push_back(spinner);
    if (spinners.timer == nullptr)
    {
        spinners.timer = new QTimer;
        spinners.timer->setTimerType(Qt::PreciseTimer);
        spinners.timer->setInterval(kTimerMs);
        QObject::connect(spinners.timer, &QTimer::timeout, [] { Tick(); });
        spinners.timer->start();
    }
    // A spinner that joins shows the others' frame at once.
    Tick();
}

void SpinnerView::unregisterSpinner(SpinnerView* spinner)
{
    SSpinners& spinners = Spinners();
    spinners.registered.erase(std::remove(spinners.registered.begin(), spinners.registered.end(), spinner),
                              spinners.registered.end());
    if (spinners.registered.empty() && spinners.timer != nullptr)
    {
        spinners.timer->stop();
        delete spinners.timer;
        spinners.timer = nullptr;
    }
}

bool SpinnerView::isTimerRunning()
{
    return Spinners().timer != nullptr && Spinners().timer->isActive();
}

int SpinnerView::registeredCount()
{
    return static_cast<int>(Spinners().registered.size());
}

void SpinnerView::Tick()
{
    SSpinners& spinners = Spinners();
    // Without frames the timer still runs, but frameIndex() stays at -1.
    if (spinners.frames.empty())
        return;
    // For example, 1000 ms gives 1000 / 42 = 23, and 23 modulo 12 is frame 11.
    const int frame = FrameAt(QDateTime::currentMSecsSinceEpoch());
    for (SpinnerView* spinner : spinners.registered)
    {
        spinner->mFrame = frame;
        spinner->setPixmap(spinners.frames[static_cast<size_t>(frame)]);
    }
}
