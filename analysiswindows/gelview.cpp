/*
 * Draws a virtual gel of two lanes and shows each band's size as a tooltip. setGel gives every
 * band a position from 0 to 1 against one span shared by ladder and fragments. paintEvent and
 * bandAt both turn positions into pixels through laneRect and bandY, so what is drawn and what is
 * hit agree at any widget size.
 */
#include "analysiswindows/gelview.h"

#include "analysis/gel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {
constexpr int top = 40;
constexpr int bottomMargin = 16;
constexpr int bandHeight = 4;
} // namespace

GelView::GelView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gel"));
    setMinimumSize(200, 240);
    setMouseTracking(true);
}

void GelView::setGel(const QString& ladderName, const std::vector<std::uint64_t>& ladder,
                     const QString& digestName, const std::vector<std::uint64_t>& fragments)
{
    ladderName_ = ladderName;
    digestName_ = digestName;
    bands_.clear();
    helixor::analysis::Ladder l{ladderName.toStdString(), ladder};
    // One span for both lanes, so a ladder band and a fragment of equal size sit level.
    const helixor::analysis::GelSpan span = helixor::analysis::gelSpan(l, fragments);
    for (const std::uint64_t s : ladder)
        bands_.push_back({0, s, helixor::analysis::bandPosition(s, span.smallest, span.largest)});
    for (const std::uint64_t s : fragments)
        bands_.push_back({1, s, helixor::analysis::bandPosition(s, span.smallest, span.largest)});
    update();
}

QRect GelView::laneRect(int lane) const
{
    constexpr int labels = 48; // room for the ladder's sizes on the left
    // Each lane gets half of what is left after the label column and 30 px of gaps, never under 40
    // px. At width 260 that is 91 px, and lane 1 starts at 48 + 111 = 159.
    const int laneWidth = std::max(40, (width() - labels - 30) / 2);
    const int x = labels + lane * (laneWidth + 20);
    return {x, top, laneWidth, height() - top - bottomMargin};
}

int GelView::bandY(const Band& band) const
{
    const QRect r = laneRect(band.lane);
    // 8 px stay free at each end of the lane. At height 360 the lane is 304 px tall, so position
    // 0.5 gives y = 40 + 8 + 144 = 192.
    return r.top() + 8 + static_cast<int>(band.position * (r.height() - 16));
}

const GelView::Band* GelView::bandAt(QPoint point) const
{
    for (const Band& b : bands_) {
        const QRect r = laneRect(b.lane);
        const int y = bandY(b);
        // The first match in stored order wins, ladder bands before fragments, within 3 px of the
        // band's centre line. The pointer is into bands_ and is invalid after the next setGel.
        if (point.x() >= r.left() && point.x() <= r.right() && std::abs(point.y() - y) <= 3)
            return &b;
    }
    return nullptr;
}

void GelView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(30, 30, 38));
    p.setPen(QColor(220, 220, 220));
    for (int lane = 0; lane < 2; ++lane) {
        const QRect r = laneRect(lane);
        p.fillRect(r, QColor(45, 45, 58));
        p.fillRect(QRect(r.left(), r.top(), r.width(), 6), QColor(15, 15, 20)); // the well
        const QString name = lane == 0 ? ladderName_ : digestName_;
        p.drawText(QRect(r.left() - 8, 2, r.width() + 16, top - 6),
                   Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap,
                   p.fontMetrics().elidedText(name, Qt::ElideRight, 2 * (r.width() + 16)));
    }
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 2));
    p.setFont(small);
    for (const Band& b : bands_) {
        const QRect r = laneRect(b.lane);
        const int y = bandY(b);
        p.fillRect(QRect(r.left() + 4, y - bandHeight / 2, r.width() - 8, bandHeight),
                   b.lane == 0 ? QColor(170, 220, 255) : QColor(255, 160, 90));
        // Only ladder bands get a size label, in the column left of lane 0; fragments show their
        // size by tooltip.
        if (b.lane == 0) {
            p.setPen(QColor(200, 200, 200));
            p.drawText(QRect(0, y - 7, r.left() - 2, 14), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(static_cast<qulonglong>(b.size)));
        }
    }
}

bool GelView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const Band* b = bandAt(help->pos()))
            QToolTip::showText(
                help->globalPos(),
                QString::number(static_cast<qulonglong>(b->size)) + QStringLiteral(" bp"), this);
        else
            QToolTip::hideText();
        // The tooltip event is consumed either way, so the base class adds no tooltip of its own.
        return true;
    }
    return QWidget::event(event);
}
