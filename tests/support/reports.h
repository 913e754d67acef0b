// Catches the application's standard reports: every error box that opens is
// recorded and closed with its OK button.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

struct Report {
    std::string title;
    std::string text;
    bool stop_icon;
    int buttons;
};

// A modal box holds its caller in a nested event loop that still delivers timer events, so the
// poll can close it from within.
class ReportCatcher {
public:
    ReportCatcher()
    {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The cast gives null for no modal widget and for other dialogs, which stay open.
            if (!box || !box->isVisible()) return;
            // Copied before the click, which ends the box.
            reports.push_back({box->windowTitle().toStdString(), box->text().toStdString(),
                               box->icon() == QMessageBox::Critical,
                               static_cast<int>(box->buttons().size())});
            box->button(QMessageBox::Ok)->click();
        });
        poll_.start();
    }

    std::vector<Report> reports;

private:
    // Declared after reports, so polling stops before the list is destroyed.
    QTimer poll_;
};
