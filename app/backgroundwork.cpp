/*
 * Runs the caller's work on a QThread and, meanwhile, a local event loop on the calling thread
 * until that thread finishes. The StreamControl's cancel flag and progress callback are pointed at
 * atomics on this stack frame, and two timers read them: one shows the dialog after 500 ms, the
 * other copies progress and the Cancel state every 50 ms. For the whole run an InputBlocker
 * swallows input meant for widgets outside the dialog. Afterwards the thread is joined, the dialog
 * hidden, and an exception from the work is thrown again before the result is returned.
 */
#include "app/backgroundwork.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>

namespace {

// Keeps input from every window but the progress dialog while the work runs: before the
// dialog shows (and makes its window modal) a key or a click would reach the editor, whose
// text the work may be reading.
class InputBlocker : public QObject {
public:
    // Installed on the application object so that it sees the events of every object; the
    // destructor removes it, so input is held back for exactly the blocker's lifetime.
    explicit InputBlocker(const QWidget* allowed) : allowed_(allowed)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Drop:
        case QEvent::Close:
        case QEvent::InputMethod:
            break;
        default:
            return false;
        }
        // Windows hand their input on to their widgets, where it is looked at.
        if (!watched->isWidgetType())
            return false;
        // Walks up the parent chain, so the dialog's own children, such as its Cancel button,
        // count as allowed too.
        for (const QObject* o = watched; o != nullptr; o = o->parent()) {
            if (o == allowed_)
                return false;
        }
        // The input is swallowed: it never reaches the target.
        return true;
    }

private:
    const QWidget* allowed_;
};

} // namespace

bool runWithProgress(QWidget* parent, const QString& label,
                     const std::function<void(const helixor::seqio::StreamControl&)>& work,
                     helixor::seqio::StreamControl control)
{
    // The work reaches these atomics through `control`, so the worker thread must have ended
    // before this frame goes away; the wait() below makes sure of that on every path.
    std::atomic<bool> cancel{false};
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    control.cancel = &cancel;
    // The caller's own callback still runs, on the worker thread, after the atomics have been
    // updated.
    auto report = std::move(control.progress);
    control.progress = [&](std::uint64_t d, std::uint64_t t) {
        done.store(d, std::memory_order_relaxed);
        total.store(t, std::memory_order_relaxed);
        if (report)
            report(d, t);
    };
    std::exception_ptr failure;
    // An exception is caught on the worker thread and kept in `failure`, which is read only after
    // wait() has joined the thread.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(control);
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    QProgressDialog dialog(label, QStringLiteral("Cancel"), 0, 1000, parent);
    dialog.setObjectName(QStringLiteral("ProgressDialog"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    // Shown by the timer below only, never by the dialog's own estimate.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    dialog.reset();
    QObject::connect(&dialog, &QProgressDialog::canceled, [&] { cancel = true; });

    const InputBlocker blocker(&dialog);
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer showTimer;
    showTimer.setSingleShot(true);
    QObject::connect(&showTimer, &QTimer::timeout, &dialog, [&] { dialog.show(); });
    QTimer updateTimer;
    QObject::connect(&updateTimer, &QTimer::timeout, &dialog, [&] {
        if (dialog.wasCanceled())
            cancel = true;
        const std::uint64_t t = total.load(std::memory_order_relaxed);
        const std::uint64_t d = done.load(std::memory_order_relaxed);
        if (t == 0) {
            dialog.setRange(0, 0); // busy, no figure to show
        } else {
            dialog.setRange(0, 1000);
            // min() keeps the value within 1000 when `done` runs past `total`; for example d = 3,
            // t = 8 gives 3000 / 8 = 375.
            dialog.setValue(static_cast<int>(std::min<std::uint64_t>(d, t) * 1000 / t));
        }
    });
    thread->start();
    showTimer.start(500);
    updateTimer.start(50);
    // When the work has already ended, the loop is not entered at all.
    if (!thread->isFinished())
        loop.exec();
    thread->wait();
    showTimer.stop();
    updateTimer.stop();
    dialog.hide();
    // Checked once more because a Cancel click may come after the update timer's last run.
    if (dialog.wasCanceled())
        cancel = true;
    if (failure)
        std::rethrow_exception(failure);
    // A cancel request gives false even when the work ran through to its end.
    return !cancel;
}
