// Twips to Qt's logical pixels.

#pragma once

#include <QRect>

namespace tamberly {

// Layouts are given in twips; 15 twips make one logical pixel.
constexpr int fromTwips(int twips)
{
    return twips / 15;
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return {fromTwips(left), fromTwips(top), fromTwips(width), fromTwips(height)};
}

} // namespace tamberly
