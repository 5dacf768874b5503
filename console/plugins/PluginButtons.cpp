#include "plugins/PluginButtons.h"

#include "plugins/PluginHost.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

// Adds one menu action per host button, with the plug-in's caption and both icons.
void AddPluginButtons(QMenu& tools, TPluginHost& host) {
    for (const TPluginButton& button : host.Buttons()) {
        // Both sizes go into one QIcon, so Qt picks the pixmap matching the size a view asks for.
        QIcon icon(QPixmap::fromImage(button.Action->SmallIcon));
        icon.addPixmap(QPixmap::fromImage(button.Action->LargeIcon));
        QAction* action = tools.addAction(icon, button.Action->Caption);
        action->setObjectName(QStringLiteral("PluginAction%1").arg(button.Tag));
        action->setData(button.Tag);
        QObject::connect(action, &QAction::triggered, &tools,
                         [&host, tag = button.Tag] { host.PluginActionClick(tag); });
    }
}
