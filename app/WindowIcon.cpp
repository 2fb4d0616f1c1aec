#include "app/WindowIcon.h"

#include <QDir>

QIcon VorlixIcon() {
    // The resource lives in a static library: naming it keeps the linker from dropping it.
    Q_INIT_RESOURCE(WindowIcon);
    QIcon icon;
    // One PNG per size, so no size is scaled from another (and no SVG support is needed).
    for (const QString &size : QDir(":/vorlix/icons").entryList(QDir::Dirs))
        icon.addFile(":/vorlix/icons/" + size + "/vorlix.png");
    return icon;
}
