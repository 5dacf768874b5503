// The host's side of a plug-in's action list: the list object a plug-in
// fills during GetActions, and the checks every action passes before it is
// copied (caption, both icons, the number of actions). A plug-in is outside
// code: whatever it hands over is read within fixed limits, and one action
// that cannot be taken refuses the whole list, so a plug-in gets either all
// its buttons or none.
#pragma once

#include "plugins/ProjectLib.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

inline constexpr size_t kMaxPluginCaptionBytes = 1024;
inline constexpr size_t kMaxPluginIconBytes = 1 << 20;
inline constexpr int kMaxPluginIconSide = 256;
inline constexpr size_t kMaxPluginActions = 256;

// One action as the host keeps it: icons decoded and brought to the sizes of
// the menus (32 and 16 pixels per side).
struct TPluginAction {
    int32_t Id = 0;
    QString Caption;
    QImage LargeIcon;
    QImage SmallIcon;
};

// A PNG icon of at least minSide pixels per side (and at most
// kMaxPluginIconSide), scaled to minSide; nothing, and the reason, for
// anything else. The size is read from the header before a pixel is
// allocated.
std::optional<QImage> DecodePluginIcon(const uint8_t* bytes, size_t size, int minSide, QString& reason);

// The action's copy, or nothing and the reason. A null caption is no text.
std::optional<TPluginAction> ReadPluginAction(const TVisualDescription* action, QString& reason);

// The list handed to GetActions. Add may come from any thread while the list
// is open; after Close every Add is refused, so a plug-in that kept the
// pointer changes nothing.
class TPluginActionList {
public:
    TPluginActionList();
    TPluginActionList(const TPluginActionList&) = delete;
    TPluginActionList& operator=(const TPluginActionList&) = delete;

    IProjectActionList* Interface() { return &object_.Base; }
    int32_t Add(const TVisualDescription* action);
    void Close();

    // Empty while every action was taken.
    QString Refusal() const;
    // The actions in the order added; empty after a refusal.
    std::vector<TPluginAction> TakeActions();

private:
    struct TObject {
        IProjectActionList Base;
        TPluginActionList* Owner;
    };

    TObject object_;
    mutable std::mutex mutex_;
    bool closed_ = false;
    QString refusal_;
    std::vector<TPluginAction> actions_;
};
