#include "analysiswindows/restrictionmapview.h"

#include "analysiswindows/rulerstep.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

RestrictionMapView::RestrictionMapView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("map"));
    setMinimumHeight(240);
}

void RestrictionMapView::setMap(std::uint64_t length, bool circular, std::vector<Label> labels)
{
    length_ = length;
    circular_ = circular;
    labels_ = std::move(labels);
    std::stable_sort(labels_.begin(), labels_.end(),
                     [](const Label& a, const Label& b) { return a.position < b.position; });
    layOut();
    update();
}

void RestrictionMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

// Labels are placed once per size and data, not per paint: rows above a ruler, or rings
// around a circle, each label in the first place it does not overlap another.
void RestrictionMapView::layOut()
{
    rects_.clear();
    anchors_.clear();
    hidden_ = 0;
    const QFontMetrics fm(font());
    const int h = fm.height();
    if (length_ == 0)
        return;
    if (!circular_) {
        const int left = 20;
        const int right = width() - 20;
        const int rulerY = height() - 40;
        std::vector<int> rowEnd;
        for (const Label& l : labels_) {
            const int x = left + static_cast<int>(static_cast<double>(l.position) /
                                                  static_cast<double>(length_) * (right - left));
            const int w = fm.horizontalAdvance(l.text) + 4;
            int row = 0;
            const int start = std::clamp(x - w / 2, 0, std::max(0, width() - w));
            while (row < static_cast<int>(rowEnd.size()) &&
                   rowEnd[static_cast<std::size_t>(row)] > start)
                ++row;
            if (row == static_cast<int>(rowEnd.size()))
                rowEnd.push_back(0);
            rowEnd[static_cast<std::size_t>(row)] = start + w + 2;
            const int y = rulerY - 14 - (row + 1) * (h + 2);
            rects_.push_back(QRect(start, y, w, h));
            anchors_.push_back(QPoint(x, rulerY));
        }
        // Rows above the top are left out; when any is, so is the top line, for the note that
        // says so.
        if (std::any_of(rects_.begin(), rects_.end(), [](const QRect& r) { return r.y() < 0; })) {
            for (QRect& r : rects_) {
                if (r.y() < h + 2) {
                    r = QRect();
                    ++hidden_;
                }
            }
        }
        return;
    }
    // Around a circle: each label beside the circle on the side of its cut, in the order of
    // the cuts, pushed down (and then up) just enough not to overlap the one before.
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double radius = circleRadius();
    rects_.assign(labels_.size(), QRect());
    anchors_.assign(labels_.size(), QPoint());
    std::vector<std::size_t> sides[2];
    std::vector<double> wantY(labels_.size());
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        const double angle = 2 * std::numbers::pi * static_cast<double>(labels_[i].position) /
                                 static_cast<double>(length_) -
                             std::numbers::pi / 2;
        anchors_[i] = QPoint(static_cast<int>(centre.x() + radius * std::cos(angle)),
                             static_cast<int>(centre.y() + radius * std::sin(angle)));
        wantY[i] = centre.y() + (radius + 12) * std::sin(angle) - h / 2.0;
        sides[std::cos(angle) < -1e-9 ? 1 : 0].push_back(i);
    }
    // Each side is a column of labels in the order of their cuts, each pushed down just enough
    // not to overlap the one before, then backed up from the bottom edge when the column runs
    // over it. A side with more labels than its column holds keeps an even spread of them
    // round its half of the circle, and the top line shows a note of how many were left out.
    for (int side = 0; side < 2; ++side)
        std::stable_sort(sides[side].begin(), sides[side].end(),
                         [&](std::size_t a, std::size_t b) { return wantY[a] < wantY[b]; });
    const auto room = [&](int top) {
        return static_cast<std::size_t>(std::max(0, height() - top) / h);
    };
    const bool crowded = sides[0].size() > room(0) || sides[1].size() > room(0);
    const int top = crowded ? h + 2 : 0;
    for (int side = 0; side < 2; ++side) {
        const std::vector<std::size_t>& all = sides[side];
        const std::size_t fit = std::min(all.size(), room(top));
        std::vector<std::size_t> list;
        for (std::size_t j = 0; j < fit; ++j)
            list.push_back(all[j * all.size() / fit]);
        hidden_ += all.size() - list.size();
        std::vector<int> y(list.size());
        int next = top;
        for (std::size_t k = 0; k < list.size(); ++k) {
            y[k] = std::max(next, static_cast<int>(wantY[list[k]]));
            next = y[k] + h;
        }
        int limit = height() - h;
        for (std::size_t k = list.size(); k-- > 0;) {
            y[k] = std::min(y[k], limit);
            limit = y[k] - h;
        }
        for (std::size_t k = 0; k < list.size(); ++k) {
            const std::size_t i = list[k];
            const int w = fm.horizontalAdvance(labels_[i].text) + 4;
            const double dy = y[k] + h / 2.0 - centre.y();
            const double spread = std::sqrt(std::max(0.0, (radius + 40) * (radius + 40) - dy * dy));
            const int x =
                side == 0 ? static_cast<int>(centre.x() + std::max(spread, radius * 0.3) + 6)
                          : static_cast<int>(centre.x() - std::max(spread, radius * 0.3) - 6 - w);
            rects_[i] = QRect(x, y[k], w, h);
        }
    }
}

double RestrictionMapView::circleRadius() const
{
    return std::max(20.0, std::min(width() / 2.0 - 140, height() / 2.0 - 16));
}

void RestrictionMapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    if (length_ == 0) {
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("No sequence"));
        return;
    }
    const QFontMetrics fm(font());
    QPen seqPen(QColor(40, 80, 160), 3);
    if (!circular_) {
        const int left = 20;
        const int right = width() - 20;
        const int rulerY = height() - 40;
        p.setPen(seqPen);
        p.drawLine(left, rulerY, right, rulerY);
        p.setPen(palette().text().color());
        const double step = rulerStep(length_, right - left);
        for (double v = 0; v <= static_cast<double>(length_); v += step) {
            const int x =
                left + static_cast<int>(v / static_cast<double>(length_) * (right - left));
            p.drawLine(x, rulerY + 2, x, rulerY + 8);
            p.drawText(QRect(x - 40, rulerY + 10, 80, fm.height()), Qt::AlignHCenter,
                       QString::number(static_cast<qulonglong>(v)));
        }
    } else {
        const QPointF centre(width() / 2.0, height() / 2.0);
        const double radius = circleRadius();
        p.setPen(seqPen);
        p.drawEllipse(centre, radius, radius);
        p.setPen(palette().text().color());
        p.drawText(QRectF(centre.x() - 80, centre.y() - fm.height() / 2.0, 160, fm.height()),
                   Qt::AlignCenter,
                   QString::number(static_cast<qulonglong>(length_)) + QStringLiteral(" bp"));
    }
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        const QRect& r = rects_[i];
        if (r.isNull())
            continue;
        p.setPen(QColor(150, 150, 150));
        const QPoint to =
            circular_ ? QPoint(anchors_[i].x() < r.left() ? r.left() : r.right(), r.center().y())
                      : QPoint(std::clamp(anchors_[i].x(), r.left(), r.right()), r.bottom());
        p.drawLine(anchors_[i], to);
        p.setPen(palette().text().color());
        p.drawText(r, Qt::AlignCenter, labels_[i].text);
    }
    if (hidden_ > 0) {
        p.setPen(palette().text().color());
        p.drawText(QRect(4, 2, width() - 8, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1 of %2 labels not drawn for want of room: choose fewer "
                                  "enzymes, or see the table")
                       .arg(hidden_)
                       .arg(labels_.size()));
    }
}

void RestrictionMapView::mousePressEvent(QMouseEvent* event)
{
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        if (!rects_[i].isNull() && rects_[i].contains(event->position().toPoint())) {
            emit labelClicked(labels_[i].enzyme);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}
