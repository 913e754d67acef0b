#include "classic_style.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <memory>

namespace {

// On a scaled screen a painter's device has more pixels than the layout. What
// the style draws there with lines of one pixel would come out thinner than the
// layout's: it is drawn instead into an image of the layout's pixels and
// enlarged by nearest neighbour, each pixel becoming a whole block (at 2, two
// by two; at a fractional scale, blocks as even as the screen's grid allows).
class ClassicStyle : public QProxyStyle {
public:
    ClassicStyle() : QProxyStyle(QStyleFactory::create("Windows"))
    {
        // Qt's own light palette, which the page's colours repeat. A desktop's
        // dark palette is left out: the classic style draws thumbs and bevels
        // from the palette's light and dark roles, which a dark palette orders
        // otherwise, and its thumbs then vanish into their channels.
        const std::unique_ptr<QStyle> light(QStyleFactory::create("Fusion"));
        palette_ = light->standardPalette();
    }

    QPalette standardPalette() const override { return palette_; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        in_layout_pixels(option->rect, painter,
                         [&](QPainter* at) { QProxyStyle::drawPrimitive(element, option, at, widget); });
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        // A group box's caption is text; its frame is a primitive and is enlarged
        // as one. A slider is all lines: groove, ticks and thumb.
        if (control != CC_Slider) return QProxyStyle::drawComplexControl(control, option, painter, widget);
        in_layout_pixels(option->rect, painter,
                         [&](QPainter* at) { QProxyStyle::drawComplexControl(control, option, at, widget); });
    }

private:
    template <typename Draw>
    static void in_layout_pixels(const QRect& area, QPainter* painter, Draw&& draw)
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1;
        // Already at the layout's pixels, or drawn inside another part's image.
        if (scale == 1 || area.isEmpty() || painter->transform().type() > QTransform::TxTranslate)
            return draw(painter);
        QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter at(&layer);
            at.setFont(painter->font());
            at.setPen(painter->pen());
            at.setBrush(painter->brush());
            at.translate(-area.topLeft());
            draw(&at);
        }
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->drawImage(area, layer);
        painter->restore();
    }

    QPalette palette_;
};

}  // namespace

void use_classic_look()
{
    QApplication::setStyle(new ClassicStyle);
    QApplication::setPalette(QApplication::style()->standardPalette());
}
