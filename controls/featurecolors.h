#pragma once

#include <QColor>

#include <span>
#include <string_view>

// The light colour a feature is painted in on the sequence and shown with in the feature list,
// by its key. The usual keys have a colour each; every other key shares one.
struct FeatureKeyColor {
    std::string_view key;
    QRgb rgb;
};

// The keys with a colour of their own, in the order a legend lists them.
std::span<const FeatureKeyColor> featureKeyColors();
// The colour of the keys without one of their own.
QColor otherFeatureColor();
// The colour for `key` (the key as the feature table writes it, case and all).
QColor featureColor(std::string_view key);
