#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

// The map of the restriction window: the sequence as a ruler, or as a circle for a circular
// one, with enzymes labelled at their cuts. A click on a label reports its enzyme.
class RestrictionMapView : public QWidget {
    Q_OBJECT

public:
    struct Label {
        QString text;
        std::uint64_t position = 0; // top-strand bases before the cut
        int enzyme = 0;             // the caller's own number
    };

    explicit RestrictionMapView(QWidget* parent = nullptr);

    void setMap(std::uint64_t length, bool circular, std::vector<Label> labels);
    // Where each label was drawn, once painted (for clicks and tests); a null rectangle for a
    // label that found no room, which the map counts in a note instead.
    const std::vector<QRect>& labelRects() const { return rects_; }
    std::size_t hiddenLabels() const { return hidden_; }
    const std::vector<Label>& labels() const { return labels_; }
    QSize sizeHint() const override { return {640, 220}; }

signals:
    void labelClicked(int enzyme);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    double circleRadius() const;

    std::uint64_t length_ = 0;
    bool circular_ = false;
    std::vector<Label> labels_;
    std::vector<QRect> rects_;
    std::vector<QPoint> anchors_; // where each label's line meets the sequence
    std::size_t hidden_ = 0;      // labels left out for want of room
};
