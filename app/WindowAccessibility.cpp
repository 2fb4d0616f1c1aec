#include "app/WindowAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

const char *const AnnouncedProperty = "vorlixAnnouncedAsWindow";

// Qt asks each factory for every object whose interface it makes; this one answers only for
// widgets marked by AnnounceAsWindow.
QAccessibleInterface *WindowInterface(const QString &, QObject *object) {
    if (object == nullptr || !object->isWidgetType() || !object->property(AnnouncedProperty).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
}

} // namespace

void AnnounceAsWindow(QWidget *window) {
    window->setProperty(AnnouncedProperty, true);
    // Installing the same factory again is a no-op.
    QAccessible::installFactory(WindowInterface);
}
