// A bare Qt window dressed as the simulator's: its client size and place, its
// font and its colour, for the yardsticks that measure what any such window
// costs.
#pragma once

#include <QFont>
#include <QPalette>
#include <QWidget>

namespace bench {

inline void dress_as_simulator(QWidget& window)
{
    QFont font("Times New Roman");
    font.setPixelSize(13);
    font.setBold(true);
    window.setFont(font);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setGeometry(247, 261, 623, 320);
}

}  // namespace bench
