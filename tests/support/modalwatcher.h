#pragma once

// Watchers for the modal windows and message boxes that a call under test opens: exec() blocks
// the test until the window closes, so a timer on the same event loop finds the window, hands
// it to the test and lets the test close it.

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace testsupport {

// Calls `handler` with the active modal window of type T while the watcher lives: with
// Repeat::Once for the first such window only, with Repeat::Every for each one (the handler
// must then close it, or it is handed over again).
template <typename T = QWidget> class ModalWatcher {
public:
    enum class Repeat { Once, Every };

    // The handler's type names T only through type_identity, so that a watcher of any modal
    // window is written without template arguments.
    explicit ModalWatcher(std::function<void(std::type_identity_t<T>*)> handler,
                          Repeat repeat = Repeat::Once)
        : handler_(std::move(handler)), repeat_(repeat)
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            // The progress dialog of a long open or save comes up on a slow machine only.
            if (modal != nullptr && modal->objectName() != QLatin1String("ProgressDialog")) {
                if (repeat_ == Repeat::Once)
                    timer_.stop();
                ++seen_;
                handler_(modal);
            }
        });
        timer_.start();
    }
    ModalWatcher(const ModalWatcher&) = delete;
    ModalWatcher& operator=(const ModalWatcher&) = delete;

    int seen() const { return seen_; }

private:
    QTimer timer_;
    std::function<void(T*)> handler_;
    Repeat repeat_;
    int seen_ = 0;
};

// What a message box said.
struct MessageSeen {
    QString caption;
    QString text;
};

// Records every message box that opens while it lives and closes it with OK.
class MessageBoxRecorder {
public:
    MessageBoxRecorder()
        : watcher_(
              [this](QMessageBox* box) {
                  boxes.push_back({box->windowTitle(), box->text()});
                  box->accept();
              },
              ModalWatcher<QMessageBox>::Repeat::Every)
    {
    }

    std::vector<MessageSeen> boxes;

private:
    ModalWatcher<QMessageBox> watcher_;
};

// Runs `call` and returns what the first message box it showed said (null strings when none
// appeared); the box is closed with OK.
inline MessageSeen messageOf(const std::function<void()>& call)
{
    MessageSeen seen;
    ModalWatcher<QMessageBox> watcher([&](QMessageBox* box) {
        seen = {box->windowTitle(), box->text()};
        box->accept();
    });
    call();
    return seen;
}

} // namespace testsupport
