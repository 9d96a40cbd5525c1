#include "platform/widgets/Style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

#include <functional>

namespace Style {
namespace {

// An icon made on its first use.
class DeferredIcon : public QIconEngine {
public:
    explicit DeferredIcon(std::function<QIcon()> make) : m_make(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // The style's own overflow icons are never empty: asking must not load them.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("OrvaneDeferredIcon"); }
    QIconEngine* clone() const override { return new DeferredIcon(*this); }

private:
    const QIcon& icon()
    {
        if (m_make)
            m_icon = std::exchange(m_make, {})();
        return m_icon;
    }

    std::function<QIcon()> m_make;
    QIcon m_icon;
};

class DeferredOverflowIcons : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(icon, option, widget);
        // The direction decides the picture: taken now, as the base style would.
        const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
        QStyle* base = baseStyle();
        return QIcon(new DeferredIcon([base, icon, direction] {
            QStyleOption directed;
            directed.direction = direction;
            return base->standardIcon(icon, &directed, nullptr);
        }));
    }
};

} // namespace

void install()
{
    if (dynamic_cast<DeferredOverflowIcons*>(QApplication::style()))
        return;
    // The proxy makes a style of the same kind for itself; the palette stays as it is.
    QApplication::setStyle(new DeferredOverflowIcons(QApplication::style()->name()));
}

} // namespace Style
