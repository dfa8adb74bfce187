#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// A millisecond counter of 32 bits that wraps around to 0, as the system's tick count does.
using TickSource = std::function<std::uint32_t()>;

// The system's millisecond tick count: the steady clock, truncated to 32 bits.
std::uint32_t systemTickCount();

// Milliseconds from `start` to `now` on a counter that wraps: the difference modulo 2^32, right
// across a wrap as long as less than 2^32 ms (49.7 days) have passed.
constexpr std::uint32_t ticksElapsed(std::uint32_t start, std::uint32_t now)
{
    return static_cast<std::uint32_t>(now - start);
}

// Dispatches the events waiting for any of the program's windows, if there are any, and returns
// at once when there are none.
void ProcessOneMessage();

// Waits `milliseconds` while the program's windows stay alive: polls the counter and dispatches
// events continuously, without sleeping.
void WaitWithMessages(std::uint32_t milliseconds, const TickSource& ticks = systemTickCount);

// How long the splash screen stays up.
inline constexpr std::uint32_t splashMilliseconds = 2000;

// The name the desktop shows for the program: the program file's name without its extension,
// the first letter upper case and the rest lower case ("/usr/bin/helixor" gives "Helixor").
QString programDisplayName(const QString& programPath);

// Reports an exception that ended start-up, in a message box when the program has a user
// interface by then, and always on standard error.
void reportStartupFailure(const QString& message);

using MainWindowFactory = std::function<std::unique_ptr<QWidget>()>;

// The program from the splash screen to the end of the event loop: shows the splash screen,
// waits while dispatching events, creates the main window, destroys the splash screen, shows the
// main window and runs the event loop until it closes. Returns the loop's status, or 1 when an
// exception ended start-up (it has been reported then).
int runProgram(const MainWindowFactory& createMainWindow,
               const TickSource& ticks = systemTickCount);
