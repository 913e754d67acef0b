// What the window does on Qt alone: what a screen reader is told, how
// painting reaches Qt's backing store, the font Qt picked, and the look it
// keeps under a desktop's own.
#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QFontInfo>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollArea>
#include <QTest>
#include <map>
#include <string>
#include <vector>

#include "platform/src/qt/classic_style.h"
#include "platform/src/qt/handle.h"
#include "tests/window/window_fixture.h"

namespace {

using namespace window_testing;

// The window's widgets, found by the names of their controls.
class QtWindow : public Window {
protected:
    void SetUp() override
    {
        // The base class goes first: the widget below is read from Form1's handle, so the form
        // must exist by then.
        Window::SetUp();
        window = Form1->Handle().widget;
    }

    QWidget* widget(const char* name) const
    {
        // The search goes through nested children too, so a control inside a group box is found
        // from the window. A missing name is recorded as a failure but null is still returned,
        // since a gtest ASSERT cannot leave a function that returns a value.
        auto* found = window->findChild<QWidget*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The colour at a point of the window in the image its backing store
    // paints into now. A scaled store wraps its image anew at each paint, so
    // the image is asked for at every read.
    QColor window_pixel(QPoint at) const
    {
        const auto* image = dynamic_cast<const QImage*>(window->backingStore()->paintDevice());
        EXPECT_NE(image, nullptr);
        return image ? QColor(image->pixel(at * image->devicePixelRatio())) : QColor();
    }

    // Paints the whole window's image red behind the window's painting's back.
    void damage_window_pixels() const
    {
        QBackingStore* store = window->backingStore();
        const QRect whole(QPoint(), store->size());
        store->beginPaint(whole);
        QPainter(store->paintDevice()).fillRect(whole, Qt::red);
        store->endPaint();
    }

    QWidget* window = nullptr;
};

TEST_F(QtWindow, WindowHasTheFontOfItsLayout)
{
    // QFontInfo describes the font Qt matched, where the widget's QFont would only repeat what was
    // asked for.
    const QFontInfo font(widget("Label1")->font());
    EXPECT_EQ(font.family().toStdString(), "Liberation Serif");
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_TRUE(font.bold());
}

// A desktop's dark palette and style, as its platform theme hands them to Qt
// before the program sets its look, leave the window's own: the classic style
// draws thumbs and bevels from the palette's light and dark roles.
TEST_F(QtWindow, ADesktopsDarkPaletteAndStyleLeaveTheWindowsOwnLook)
{
    const QPalette own = QApplication::palette();
    QApplication::setStyle("Fusion");
    QApplication::setPalette(QPalette(QColor(0x30, 0x30, 0x30)));
    use_classic_look();
    EXPECT_EQ(QApplication::palette().color(QPalette::Button), own.color(QPalette::Button));
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(QApplication::palette().color(QPalette::Light), own.color(QPalette::Light));
    EXPECT_EQ(QApplication::palette().color(QPalette::Dark), own.color(QPalette::Dark));
    const auto* classic = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(classic, nullptr);
    EXPECT_EQ(classic->baseStyle()->name().toStdString(), "windows");
}

TEST_F(QtWindow, LaterSiblingsAreDrawnOverEarlierOnes)
{
    std::vector<std::string> lamps, expected;
    // Qt keeps sibling widgets in stacking order, the last on top, so this list shows what covers
    // what. Children that are not widgets take no part in drawing and are left out.
    for (QObject* child : widget("GroupBox2")->children())
        if (child->isWidgetType()) lamps.push_back(child->objectName().toStdString());
    for (int i = 0; i < 8; ++i) expected.push_back("ledOff" + std::to_string(i));
    for (int i = 0; i < 8; ++i) expected.push_back("led" + std::to_string(i));
    EXPECT_EQ(lamps, expected) << "each lit lamp over its unlit one";
}

// ---------------------------------------------------------------------------
// What a screen reader is told

QString accessible_text(QObject* object, QAccessible::Text kind = QAccessible::Name)
{
    return QAccessible::queryAccessibleInterface(object)->text(kind);
}

TEST_F(QtWindow, EverySliderHasANameOfItsOwnFromTheWindowsWords)
{
    // The number comes from the slider's place in its group, and the group's caption loses its
    // spaces and colon on the way. The speed slider below takes its label's text with the colon
    // kept.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(accessible_text(widget(("temp" + std::to_string(i)).c_str())).toStdString(),
                  "Temperaturgivare " + std::to_string(i));
    EXPECT_EQ(accessible_text(widget("TrackBar1")).toStdString(), "Hastighet:")
        << "named by the label above it";
    EXPECT_EQ(accessible_text(widget("CheckBox1")).toStdString(), "Kontinuerlig drift");
    EXPECT_EQ(accessible_text(widget("step_knapp")).toStdString(), "Stega manuellt");
}

TEST_F(QtWindow, EachFittedFanIsOneLampPlaceThatTellsWhetherItIsLit)
{
    // Asks the tree afresh at each call, so the same lambda reads the state before and after the
    // lamps change. The description and the checked state are joined in one string and so must
    // agree.
    auto places = [&] {
        std::vector<std::string> seen;
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(widget("GroupBox2"));
        for (int i = 0; i < group->childCount(); ++i) {
            QAccessibleInterface* place = group->child(i);
            EXPECT_EQ(group->indexOfChild(place), i);
            seen.push_back(place->text(QAccessible::Name).toStdString() + " " +
                           place->text(QAccessible::Description).toStdString() +
                           (place->state().checked ? " checked" : ""));
        }
        return seen;
    };
    EXPECT_EQ(places(), (std::vector<std::string>{"Fläktar 0 off", "Fläktar 1 off", "Fläktar 4 off",
                                                  "Fläktar 5 off", "Fläktar 6 off", "Fläktar 7 off"}));
    // Bits 0, 1 and 7 are set. Places 2 and 3 are absent from both lists, as those fans are not
    // fitted, so a place's index in the group is not its fan number.
    show_fan_lamps(0b10000011);
    EXPECT_EQ(places(),
              (std::vector<std::string>{"Fläktar 0 on checked", "Fläktar 1 on checked", "Fläktar 4 off",
                                        "Fläktar 5 off", "Fläktar 6 off", "Fläktar 7 on checked"}));
}

// ---------------------------------------------------------------------------
// Painting

// Counts the paint events each watched widget receives.
class PaintCounter : public QObject {
public:
    void watch(QWidget* widget)
    {
        widget->installEventFilter(this);
        counts[widget] = 0;
    }
    // Throws for a widget that was not passed to watch, so a mistaken lookup does not pass as zero
    // paints.
    int operator[](QWidget* widget) const { return counts.at(widget); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The cast holds because watch installs the filter on widgets alone. Returning false lets
        // the event go on, so counting does not stop the painting.
        if (event->type() == QEvent::Paint) ++counts[static_cast<QWidget*>(watched)];
        return false;
    }

private:
    std::map<QWidget*, int> counts;
};

TEST_F(QtWindow, AStepPaintsTheFormSurfaceAtOnceAndTheGroupBoxesWithinAFrame)
{
    driver::click(*Form1->CheckBox1);
    driver::click(*Form1->CheckBox1);  // duties computed, timer stopped: the test's ticks are the only steps
    QTest::qWait(50);                  // the first paints are over
    damage_window_pixels();
    PaintCounter paints;
    for (const char* name : {"GroupBox2", "led0", "Label1"}) paints.watch(widget(name));
    const QColor form_colour = static_cast<QScrollArea*>(window)->widget()->palette().color(QPalette::Window);
    const QPoint lamp_centre = widget("led0")->mapTo(window, QPoint(8, 8));

    tick();  // lamp 0 lights: mask 211
    EXPECT_EQ(window_pixel({8, 8}), form_colour)
        << "the form's own surface is painted before the step returns";
    EXPECT_EQ(window_pixel({610, 160}), form_colour) << "also right of the lamps";
    EXPECT_EQ(window_pixel(lamp_centre), QColor(Qt::red)) << "windowed children paint later";
    EXPECT_EQ(paints[widget("GroupBox2")] + paints[widget("led0")] + paints[widget("Label1")], 0);

    EXPECT_TRUE(
        QTest::qWaitFor([&] { return paints[widget("led0")] > 0 && paints[widget("Label1")] > 0; }, 1000));
    EXPECT_NE(window_pixel(lamp_centre), QColor(Qt::red)) << "the lit lamp reached the window's pixels";
    // The red around the lamp stays until the group box is painted again.
    widget("GroupBox2")->update();
    EXPECT_EQ(lamp_seen(0), Lamp::Lit);
}

// A step leaves the form's pixels alone when nothing has painted over them since
// the last step filled them; what changes them in between is painted at once.
TEST_F(QtWindow, AStepAfterTheFormChangedPaintsItsNewSurfaceAtOnce)
{
    driver::click(*Form1->CheckBox1);
    driver::click(*Form1->CheckBox1);
    QTest::qWait(50);
    QWidget* surface = static_cast<QScrollArea*>(window)->widget();
    const QPoint beside_the_lamps = widget("GroupBox2")->mapTo(window, QPoint(30, 100));
    tick();
    tick();  // the second step finds the pixels as the first left them

    // Each change is followed by a step before Qt's own painting can come.
    Form1->SetColor("clWindow");
    tick();
    EXPECT_EQ(window_pixel({8, 8}), surface->palette().color(QPalette::Window)) << "the form's new colour";

    Form1->GroupBox2->SetVisible(false);
    tick();
    EXPECT_EQ(window_pixel(beside_the_lamps), surface->palette().color(QPalette::Window))
        << "where the hidden group box was";
}

TEST_F(QtWindow, StepsFasterThanTheScreenArePaintedTogether)
{
    QWidget* counter = widget("Label1");
    QTest::qWait(50);
    PaintCounter paints;
    paints.watch(counter);
    const int steps = 100;
    for (int i = 0; i < steps; ++i) {
        // Gives a pending paint its chance before the next step; without it the paints would merge
        // merely because no events ran.
        QCoreApplication::processEvents();
        tick();
    }
    // The loop ends on a step, not on event handling, so that step's paint is still due and must
    // raise the count past this value.
    const int before_last = paints[counter];
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints[counter] > before_last; }, 1000))
        << "the last step reaches the screen";
    EXPECT_LT(paints[counter], steps / 2) << "the counter changed at every step";
    EXPECT_EQ(counter_text(), "Step Counter: 100");
}

}  // namespace
