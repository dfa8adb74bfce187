#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

// A virtual agarose gel: a ladder lane beside a digest lane, bands placed on a log scale of
// size (analysis/gel.h). A band's tooltip gives its size.
class GelView : public QWidget {
    Q_OBJECT

public:
    explicit GelView(QWidget* parent = nullptr);

    struct Band {
        int lane = 0; // 0 the ladder, 1 the digest
        std::uint64_t size = 0;
        double position = 0; // 0 top to 1 bottom
    };

    void setGel(const QString& ladderName, const std::vector<std::uint64_t>& ladder,
                const QString& digestName, const std::vector<std::uint64_t>& fragments);
    const std::vector<Band>& bands() const { return bands_; }
    // The band under a point of the widget, or null.
    const Band* bandAt(QPoint point) const;
    QSize sizeHint() const override { return {260, 360}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect laneRect(int lane) const;
    int bandY(const Band& band) const;

    QString ladderName_;
    QString digestName_;
    std::vector<Band> bands_;
};
