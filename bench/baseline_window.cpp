// The yardstick for the simulator's start-up time and memory: a bare Qt window
// of the simulator window's client size, in the same style, font and colour,
// that shows one line of text in that font and waits, and nothing more.
#include <QApplication>
#include <QLabel>
#include <QStyleFactory>
#include <QWidget>

#include "bench/simulator_look.h"

int main(int argc, char** argv)
{
    QApplication::setStyle(QStyleFactory::create("Windows"));
    QApplication qt(argc, argv);
    QWidget window;
    window.setWindowTitle("Baseline window");
    bench::dress_as_simulator(window);
    QLabel line("Step Counter: 0", &window);
    line.move(241, 212);
    window.show();
    return QApplication::exec();
}
