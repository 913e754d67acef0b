// main() of the widget tests: Qt on the offscreen platform in the classic
// Windows style, with the program-wide Application, as the program has them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include "platform/forms.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setStyle(QStyleFactory::create("Windows"));
    QApplication qt(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        TApplication application;
        Application = &application;
        result = RUN_ALL_TESTS();
        Application = nullptr;
    }
    return result;
}
