#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QGroupBox>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "accessible_tree.h"
#include "handle.h"
#include "platform/forms.h"
#include "widgets.h"

namespace {

// ---------------------------------------------------------------------------
// Interfaces: the places, names and members of the shared accessible tree.

const TImage* image_of(const QWidget* widget)
{
    return dynamic_cast<const TImage*>(control_of(widget));
}

class ImagePlaceInterface : public QAccessibleWidget {
public:
    explicit ImagePlaceInterface(ImageWidget* image) : QAccessibleWidget(image, QAccessible::Graphic) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Description) return QString::fromLatin1(accessibility::StateOf(place()));
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const accessibility::ImagePlace shown = place();
        state.invisible = !shown.shown;
        state.checked = shown.on;
        return state;
    }

private:
    accessibility::ImagePlace place() const
    {
        const TImage* image = image_of(widget());
        return image ? accessibility::PlaceOf(*image) : accessibility::ImagePlace{};
    }
};

// A group box whose children are its members in the shared tree.
class GroupInterface : public QAccessibleWidget {
public:
    explicit GroupInterface(QGroupBox* box) : QAccessibleWidget(box, QAccessible::Grouping) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            const TControl* box = control_of(widget());
            return box ? QString::fromStdString(accessibility::NameOf(*box)) : QString();
        }
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return static_cast<int>(members().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QWidget*> all = members();
        if (index < 0 || index >= static_cast<int>(all.size())) return nullptr;
        return QAccessible::queryAccessibleInterface(all[static_cast<std::size_t>(index)]);
    }

    int indexOfChild(const QAccessibleInterface* member) const override
    {
        if (!member) return -1;
        const std::vector<QWidget*> all = members();
        const auto found = std::find(all.begin(), all.end(), member->object());
        return found == all.end() ? -1 : static_cast<int>(found - all.begin());
    }

private:
    std::vector<QWidget*> members() const
    {
        std::vector<QWidget*> all;
        const auto* box = dynamic_cast<const TWinControl*>(control_of(widget()));
        if (!box) return all;
        for (const TControl* member : accessibility::MembersOf(*box))
            if (QWidget* shown = member->Handle().widget) all.push_back(shown);
        return all;
    }
};

QAccessibleInterface* interface_for(const QString& class_name, QObject* object)
{
    if (auto* image = dynamic_cast<ImageWidget*>(object)) return new ImagePlaceInterface(image);
    // A form's window is a top-level window to a screen reader, as a main
    // window is (a "frame" on AT-SPI), not the scroll area it is built on: a
    // screen reader speaks the title of a window only.
    if (auto* window = dynamic_cast<FormWindow*>(object))
        return new QAccessibleWidget(window, QAccessible::Window);
    if (class_name == QLatin1String("QGroupBox")) return new GroupInterface(static_cast<QGroupBox*>(object));
    return nullptr;
}

// ---------------------------------------------------------------------------
// Delivery. A readout can change at every step, far more often than anyone can
// listen; its changes, and the switching of image places, go out at most once a
// screen frame, ending with what the screen shows.

void intercept(QAccessibleEvent* event);

// Hands an event to the platform's accessibility bridge, which takes events only
// while no handler of ours stands in its way.
void deliver(QAccessibleEvent* event)
{
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&intercept);
}

class FrameDelivery {
public:
    FrameDelivery()
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { deliver_due(); });
    }

    void defer(QObject* object, QAccessible::Event type)
    {
        for (const Due& due : due_)
            if (due.object == object && due.type == type) return;
        due_.push_back({object, type});
        if (!timer_.isActive()) timer_.start(frame_milliseconds(QGuiApplication::primaryScreen()));
    }

    void deliver_due()
    {
        timer_.stop();
        for (const Due& due : std::exchange(due_, {})) {
            if (!due.object) continue;
            if (due.type == QAccessible::StateChanged) {
                QAccessible::State changed;
                changed.checked = true;
                QAccessibleStateChangeEvent event(due.object, changed);
                deliver(&event);
            } else {
                QAccessibleEvent event(due.object, due.type);
                deliver(&event);
            }
        }
    }

private:
    struct Due {
        QPointer<QObject> object;
        QAccessible::Event type;
    };

    QTimer timer_;
    std::vector<Due> due_;
};

std::unique_ptr<FrameDelivery> frame_delivery;

void intercept(QAccessibleEvent* event)
{
    QObject* object = event->object();
    const QAccessible::Event type = event->type();
    if (frame_delivery && dynamic_cast<LabelWidget*>(object) &&
        (type == QAccessible::NameChanged || type == QAccessible::LocationChanged)) {
        frame_delivery->defer(object, type);
        return;
    }
    if (auto* image = dynamic_cast<ImageWidget*>(object);
        frame_delivery && image && (type == QAccessible::ObjectShow || type == QAccessible::ObjectHide)) {
        // An image over the first of its place is no object of its own to a
        // screen reader: its showing switches the place on or off.
        const TImage* shown = image_of(image);
        const TImage* first = shown ? accessibility::PlaceOf(*shown).first : nullptr;
        if (first && first != shown) {
            frame_delivery->defer(first->Handle().widget, QAccessible::StateChanged);
            return;
        }
    }
    deliver(event);
}

}  // namespace

void install_accessibility()
{
    frame_delivery = std::make_unique<FrameDelivery>();
    QAccessible::installFactory(&interface_for);
    QAccessible::installUpdateHandler(&intercept);
}

void deliver_accessibility_events()
{
    if (frame_delivery) frame_delivery->deliver_due();
}

void uninstall_accessibility()
{
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::removeFactory(&interface_for);
    frame_delivery.reset();
}
