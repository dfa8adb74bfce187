#pragma once

// A script of answers for the modal windows a call under test opens, one step each in the order
// they come up, and the usual steps: a name picked in a file dialog, a message box answered.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <utility>

namespace {

// Handles the modal windows a call opens, one handler each, in the order they come up.
class ModalScript {
public:
    explicit ModalScript(std::deque<std::function<void(QWidget*)>> steps) : steps_(std::move(steps))
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // The progress dialog of a long open or save comes up on a slow machine only.
            if (modal == nullptr || modal == last_ || steps_.empty() ||
                modal->objectName() == QLatin1String("ProgressDialog"))
                return;
            last_ = modal;
            ++seen_;
            auto step = std::move(steps_.front());
            steps_.pop_front();
            step(modal);
        });
        timer_.start();
    }
    int seen() const { return seen_; }

private:
    QTimer timer_;
    std::deque<std::function<void(QWidget*)>> steps_;
    QPointer<QWidget> last_;
    int seen_ = 0;
};

// Picks `path` in a file dialog.
std::function<void(QWidget*)> choose(const QString& path)
{
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept(); // as the dialog's own button does
    };
}

// Answers a message box with `button`, keeping its text.
std::function<void(QWidget*)> answer(QMessageBox::StandardButton button, QString* text = nullptr)
{
    return [button, text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        if (text != nullptr)
            *text = box->text();
        box->button(button)->click();
    };
}

std::function<void(QWidget*)> acknowledge(QString* text)
{
    return answer(QMessageBox::Ok, text);
}

} // namespace
