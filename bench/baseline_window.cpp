// The yardstick for the simulator's start-up time and memory: a bare Qt window
// of the simulator window's client size, in the same style, font and colour,
// that shows one line of text in that font and waits, and nothing more.
#include <QApplication>
#include <QLabel>
#include <QStyleFactory>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication::setStyle(QStyleFactory::create("Windows"));
    QApplication qt(argc, argv);
    QWidget window;
    window.setWindowTitle("Baseline window");
    QFont font("Times New Roman");
    font.setPixelSize(13);
    font.setBold(true);
    window.setFont(font);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setGeometry(247, 261, 623, 320);
    QLabel line("Step Counter: 0", &window);
    line.move(241, 212);
    window.show();
    return QApplication::exec();
}
