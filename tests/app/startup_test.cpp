#include "app/application.h"
#include "app/artwork.h"
#include "app/credits.h"
#include "app/splashform.h"
#include "app/startup.h"
#include "tests/support/modalwatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace {

// A counter that moves on by `step` ms each time it is read, and stops the wait on its own after
// far too many reads, so that a broken wait fails the test instead of hanging it.
struct FakeTicks {
    std::uint32_t now;
    std::uint32_t step;
    int reads = 0;
    bool runaway = false;

    std::uint32_t operator()()
    {
        const std::uint32_t value = now;
        ++reads;
        if (reads > 1'000'000) {
            runaway = true;
            return static_cast<std::uint32_t>(value + 0x8000'0000u);
        }
        now = static_cast<std::uint32_t>(now + step);
        return value;
    }
};

// Counts the paint events of the splash screen and its controls, from the start.
class SplashPaintCounter : public QObject {
public:
    int paints = 0;

    SplashPaintCounter() { qApp->installEventFilter(this); }
    ~SplashPaintCounter() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(receiver);
            if (widget != nullptr && qobject_cast<SplashForm*>(widget->window()) != nullptr) {
                ++paints;
            }
        }
        return false;
    }
};

const QEvent::Type throwingEvent = static_cast<QEvent::Type>(QEvent::User + 1);
const QEvent::Type countedEvent = static_cast<QEvent::Type>(QEvent::User + 2);

// A receiver whose handler throws for one event type and counts the other.
class Fragile : public QObject {
public:
    int counted = 0;

    bool event(QEvent* event) override
    {
        if (event->type() == throwingEvent) {
            throw std::runtime_error("the handler failed");
        }
        if (event->type() == countedEvent) {
            ++counted;
            return true;
        }
        return QObject::event(event);
    }
};

SplashForm* findSplash()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* splash = qobject_cast<SplashForm*>(widget)) {
            return splash;
        }
    }
    return nullptr;
}

// Closes the next message box with OK, after storing its text, unless it is gone before.
std::unique_ptr<testsupport::ModalWatcher<QMessageBox>> closeNextMessageBox(QString* text)
{
    return std::make_unique<testsupport::ModalWatcher<QMessageBox>>([text](QMessageBox* box) {
        *text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void elapsedAcrossWrap_data();
    void elapsedAcrossWrap();
    void waitLastsItsTime_data();
    void waitLastsItsTime();
    void waitDispatchesEvents();

    void splashLayout_data();
    void splashLayout();
    void splashWindow();
    void artworkSizes();

    void programName_data();
    void programName();

    void startUpOrder();
    void startUpFailureEndsProgram();
    void handlerExceptionIsReportedAndProgramGoesOn();
};

void StartupTest::elapsedAcrossWrap_data()
{
    QTest::addColumn<std::uint32_t>("start");
    QTest::addColumn<std::uint32_t>("now");
    QTest::addColumn<std::uint32_t>("elapsed");
    QTest::newRow("no wrap") << 1000u << 3000u << 2000u;
    QTest::newRow("wraps in between") << 0xFFFFFC18u << 0x000003E8u << 2000u;
    QTest::newRow("ends on zero") << 0xFFFFF830u << 0u << 2000u;
    QTest::newRow("starts on the last value") << 0xFFFFFFFFu << 0x000007CFu << 2000u;
    QTest::newRow("unchanged") << 0xFFFFFFFFu << 0xFFFFFFFFu << 0u;
}

void StartupTest::elapsedAcrossWrap()
{
    QFETCH(std::uint32_t, start);
    QFETCH(std::uint32_t, now);
    QFETCH(std::uint32_t, elapsed);
    QCOMPARE(ticksElapsed(start, now), elapsed);
}

void StartupTest::waitLastsItsTime_data()
{
    QTest::addColumn<std::uint32_t>("start");
    QTest::addColumn<std::uint32_t>("step");
    QTest::newRow("from 0") << 0u << 1u;
    QTest::newRow("far from a wrap") << 0x7FFFFFFFu << 3u;
    QTest::newRow("near the top, no wrap") << 0xFFFFF000u << 1u;
    QTest::newRow("wraps halfway") << 0xFFFFFC18u << 1u;
    QTest::newRow("wraps halfway, coarse counter") << 0xFFFFFC18u << 16u;
    QTest::newRow("wraps on the first tick") << 0xFFFFFFFFu << 1u;
    QTest::newRow("ends on zero") << 0xFFFFF830u << 1u;
    QTest::newRow("wraps on the last tick") << 0xFFFFF831u << 1u;
}

// The wait must end after 2000 ms of the counter, not sooner and not later, wherever the counter
// starts: a comparison of start + 2000 against the counter would end at once or never when the
// sum wraps.
void StartupTest::waitLastsItsTime()
{
    QFETCH(std::uint32_t, start);
    QFETCH(std::uint32_t, step);
    FakeTicks ticks{start, step};
    WaitWithMessages(2000, std::ref(ticks));
    QVERIFY(!ticks.runaway);
    // The counter was read once before the loop and once per turn; the last read is `now - step`.
    const std::uint32_t lastRead = static_cast<std::uint32_t>(ticks.now - step);
    const std::uint32_t waited = ticksElapsed(start, lastRead);
    QVERIFY2(waited >= 2000, qPrintable(QString::number(waited)));
    QVERIFY2(waited < 2000 + step, qPrintable(QString::number(waited)));
}

void StartupTest::waitDispatchesEvents()
{
    Fragile receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(countedEvent));
    int posted = 1;
    // Halfway through, another event arrives; it is dispatched before the wait ends too.
    std::uint32_t now = 0xFFFFFC00u;
    WaitWithMessages(2000, [&] {
        now += 5;
        if (ticksElapsed(0xFFFFFC00u, now) == 1000) {
            QCoreApplication::postEvent(&receiver, new QEvent(countedEvent));
            ++posted;
        }
        return now;
    });
    QCOMPARE(posted, 2);
    QCOMPARE(receiver.counted, 2);
}

void StartupTest::splashLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("Panel") << "Panel" << QRect(0, 0, 201, 384) << QString();
    QTest::newRow("Image1") << "Image1" << QRect(0, 0, 200, 299) << QString();
    QTest::newRow("Label3") << "Label3" << QRect(0, 301, 200, 19) << "Helixor";
    QTest::newRow("Label5") << "Label5" << QRect(0, 326, 200, 13) << creditLine1();
    QTest::newRow("Label6") << "Label6" << QRect(0, 341, 200, 13) << creditLine2();
    QTest::newRow("Bevel1") << "Bevel1" << QRect(0, 357, 200, 1) << QString();
    QTest::newRow("Label1") << "Label1" << QRect(0, 363, 200, 13) << "Loading...";
}

void StartupTest::splashLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    SplashForm splash;
    auto* control = splash.findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), geometry);
    if (auto* label = qobject_cast<QLabel*>(control); label != nullptr && !text.isEmpty()) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // Not auto-sized: the text fits the label as given, and a credit line also fits the
        // room the About box leaves it beside the picture.
        const int room = name == QLatin1String("Label5") || name == QLatin1String("Label6")
                             ? 140
                             : geometry.width();
        QVERIFY2(label->fontMetrics().horizontalAdvance(text) <= room, qPrintable(text));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    }
}

void StartupTest::splashWindow()
{
    SplashForm splash;
    QCOMPARE(splash.objectName(), QStringLiteral("SplashForm"));
    QCOMPARE(splash.size(), QSize(201, 384));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(splash.windowType(), Qt::SplashScreen);
    QVERIFY(!splash.testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(splash.frameGeometry().center(),
             QGuiApplication::primaryScreen()->geometry().center());

    const QFont title = splash.Label3->font();
    QCOMPARE(title.family(), QStringLiteral("Arial"));
    QCOMPARE(title.pixelSize(), 16);
    QVERIFY(title.italic());
    QVERIFY(title.underline());

    QCOMPARE(splash.Image1->pixmap().deviceIndependentSize().toSize(), QSize(200, 299));
    QCOMPARE(splash.Image1->alignment(), Qt::AlignCenter);

    // The silver panel and its bevels are painted; the picture covers the top left.
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    const QImage shot = splash.grab().toImage();
    QCOMPARE(shot.pixelColor(100, 330 - 8), QColor(192, 192, 192)); // between the lines of text
    QCOMPARE(shot.pixelColor(200, 370), QColor(128, 128, 128));     // the outer bevel's shadow
    QCOMPARE(shot.pixelColor(1, 370), QColor(128, 128, 128));       // the inner bevel's shadow
    QCOMPARE(shot.pixelColor(100, 357), QColor(255, 255, 255));     // the bevel line
    QVERIFY(shot.pixelColor(100, 150) != QColor(192, 192, 192));    // the picture
}

void StartupTest::artworkSizes()
{
    const QPixmap picture = programPicture();
    QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(200, 299));
    // Drawn, not blank: the corners and the middle differ.
    const QImage image = picture.toImage();
    QVERIFY(image.pixelColor(2, 2) != image.pixelColor(100, 150));

    for (const QIcon& icon : {windowIcon(), programIcon()}) {
        QVERIFY(!icon.isNull());
        for (const int side : {16, 32, 48, 256}) {
            QCOMPARE(icon.pixmap(side, side).size(), QSize(side, side));
        }
    }
    // Two different pictures.
    QVERIFY(windowIcon().pixmap(32).toImage() != programIcon().pixmap(32).toImage());
}

void StartupTest::programName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("installed") << "/usr/bin/helixor"
                               << "Helixor";
    QTest::newRow("relative, mixed case") << "./build/bin/HeLiXoR"
                                          << "Helixor";
    QTest::newRow("with extension") << "HELIXOR.EXE"
                                    << "Helixor";
    QTest::newRow("dots in the name") << "helix.tool.exe"
                                      << "Helix.tool";
    QTest::newRow("renamed") << "/opt/seqpad"
                             << "Seqpad";
    QTest::newRow("one letter") << "h"
                                << "H";
    QTest::newRow("empty") << ""
                           << "Helixor";
}

void StartupTest::programName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(programDisplayName(path), name);
}

// Splash screen shown and painted before the wait, repainted during it, gone before the main
// window shows; the program ends with the loop's status when the main window closes.
void StartupTest::startUpOrder()
{
    SplashPaintCounter painter;
    QPointer<SplashForm> splash;
    bool paintedBeforeWait = false;
    bool repaintedDuringWait = false;
    int paintsAtUpdate = 0;
    std::uint32_t now = 0xFFFFFC00u; // wraps during the wait
    const std::uint32_t start = now;
    std::uint32_t ticksAtCreation = 0;
    bool splashVisibleAtCreation = false;
    bool splashGoneAtShow = false;

    auto ticks = [&]() -> std::uint32_t {
        if (splash == nullptr) {
            splash = findSplash();
            paintedBeforeWait = splash != nullptr && splash->isVisible() && painter.paints > 0;
        }
        now += 2;
        const std::uint32_t elapsed = ticksElapsed(start, now);
        if (elapsed == 1000 && splash != nullptr) {
            paintsAtUpdate = painter.paints;
            splash->update(); // as after being uncovered
        }
        if (elapsed > 1000 && painter.paints > paintsAtUpdate) {
            repaintedDuringWait = true;
        }
        return now;
    };

    class MainWindow : public QWidget {
    public:
        std::function<void()> onShow;

    protected:
        void showEvent(QShowEvent*) override
        {
            if (onShow) {
                onShow();
            }
        }
    };

    const int status = runProgram(
        [&]() -> std::unique_ptr<QWidget> {
            ticksAtCreation = ticksElapsed(start, now);
            splashVisibleAtCreation = splash != nullptr && splash->isVisible();
            auto window = std::make_unique<MainWindow>();
            window->setWindowTitle(QStringLiteral("Helixor"));
            window->onShow = [&, w = window.get()] {
                splashGoneAtShow = splash == nullptr && findSplash() == nullptr;
                QTimer::singleShot(0, w, &QWidget::close);
            };
            return window;
        },
        ticks);

    QCOMPARE(status, 0);
    QVERIFY(paintedBeforeWait);
    QVERIFY(repaintedDuringWait);
    QVERIFY(ticksAtCreation >= 2000);
    QVERIFY(splashVisibleAtCreation);
    QVERIFY(splashGoneAtShow);
    QVERIFY(findSplash() == nullptr);
}

void StartupTest::startUpFailureEndsProgram()
{
    QString report;
    const auto watcher = closeNextMessageBox(&report);
    std::uint32_t now = 0;
    const int status = runProgram(
        []() -> std::unique_ptr<QWidget> { throw std::runtime_error("no window today"); },
        [&] { return now += 100; });
    QCOMPARE(status, 1);
    QVERIFY2(report.contains(QStringLiteral("No window today.")), qPrintable(report));
    QVERIFY(findSplash() == nullptr);
}

void StartupTest::handlerExceptionIsReportedAndProgramGoesOn()
{
    Fragile receiver;
    QString report;
    auto watcher = closeNextMessageBox(&report);

    // Two failures in a row give one message box, not a pile of them.
    QEvent first(throwingEvent);
    QVERIFY(!QCoreApplication::sendEvent(&receiver, &first));
    QCoreApplication::postEvent(&receiver, new QEvent(throwingEvent));
    QTRY_COMPARE(report, QStringLiteral("The handler failed."));
    QCoreApplication::processEvents();
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // The program goes on: events are delivered as before, and a later failure is reported again.
    QCoreApplication::postEvent(&receiver, new QEvent(countedEvent));
    QTRY_COMPARE(receiver.counted, 1);
    report.clear();
    watcher = closeNextMessageBox(&report);
    QCoreApplication::postEvent(&receiver, new QEvent(throwingEvent));
    QTRY_COMPARE(report, QStringLiteral("The handler failed."));

    QCOMPARE(describeException(std::bad_alloc()),
             QStringLiteral("Not enough memory for this operation."));
    QCOMPARE(describeException(std::runtime_error("")), describeUnknownException());
}

int main(int argc, char** argv)
{
    Application app(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "startup_test.moc"
