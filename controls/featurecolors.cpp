#include "controls/featurecolors.h"

#include <array>

namespace {

// Light enough for black text on top and far from the selection's highlight, and apart from
// each other where features of these keys overlap (a gene and its CDS).
constexpr std::array<FeatureKeyColor, 6> keyColors{{
    {"CDS", qRgb(0xff, 0xe6, 0x99)},          // light amber
    {"gene", qRgb(0xc8, 0xe1, 0xff)},         // light blue
    {"promoter", qRgb(0xc9, 0xf2, 0xc2)},     // light green
    {"primer_bind", qRgb(0xff, 0xcc, 0xe0)},  // light pink
    {"rep_origin", qRgb(0xe2, 0xd4, 0xff)},   // light violet
    {"misc_feature", qRgb(0xc4, 0xee, 0xea)}, // light teal
}};

constexpr QRgb otherColor = qRgb(0xe3, 0xe3, 0xe3); // light grey

} // namespace

std::span<const FeatureKeyColor> featureKeyColors()
{
    return keyColors;
}

QColor otherFeatureColor()
{
    return QColor::fromRgb(otherColor);
}

QColor featureColor(std::string_view key)
{
    for (const FeatureKeyColor& c : keyColors)
        if (c.key == key)
            return QColor::fromRgb(c.rgb);
    return otherFeatureColor();
}
