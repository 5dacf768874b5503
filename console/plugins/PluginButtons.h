// The buttons of the plug-ins' actions in the menu "Инструменты": one per
// action, in the host's order, each carrying its tag; a click runs the
// action through the host.
#pragma once

class QMenu;
class TPluginHost;

// Appends the buttons; the host must outlive the menu's actions.
void AddPluginButtons(QMenu& tools, TPluginHost& host);
