/*
 * Computes a top-level window's frame margins, falling back to fixed margins until the window
 * system reports some, and sets a minimum size that includes the frame.
 */
#include "controls/framesize.h"

#include <QWidget>
#include <QWindow>

namespace {

const QMargins assumedFrame(8, 31, 8, 8);

} // namespace

QMargins windowFrameMargins(const QWidget* window)
{
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins margins = handle->frameMargins();
        if (!margins.isNull())
            return margins;
    }
    return assumedFrame;
}

void setMinimumFrameSize(QWidget* window, QSize frame)
{
    const QMargins m = windowFrameMargins(window);
    // With the fallback margins, a frame of 400 by 300 gives a minimum client size of 384 by 261.
    window->setMinimumSize(frame.width() - m.left() - m.right(),
                           frame.height() - m.top() - m.bottom());
}
