// The plug-in host of the main window: it loads the plug-ins of the folder
// "TC65" next to the program, keeps one element per plug-in with its
// actions, each under a button tag of its own (counted from 0 in loading
// order), runs an action by its tag, notifies the plug-ins, and releases
// them one by one at close while none reports busy. It is also the host
// interface that plug-ins call. The window's side (enabling itself, the log
// pane) comes through IPluginHostUi, so all of it runs without a display.
#pragma once

#include "plugins/DllCache.h"
#include "plugins/PluginActions.h"
#include "plugins/PluginFolder.h"
#include "plugins/ProjectLib.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class IPluginHostUi {
public:
    virtual ~IPluginHostUi() = default;
    // EnableHost: the whole main window ignores or takes input again.
    virtual void SetHostEnabled(bool enabled) = 0;
    // A line of the log pane.
    virtual void AddLog(const QString& text) = 0;
};

// One button of the menu "Инструменты".
struct TPluginButton {
    int Tag = 0;
    const TPluginAction* Action = nullptr;
};

class TPluginHost {
public:
    static constexpr int32_t kHostKind = 2;

    // settingsPath: the full path of "Configurators.ini"; application: the
    // object plug-ins get as App. Made on the main thread.
    TPluginHost(const QString& settingsPath, void* application, IPluginHostUi& ui,
                TPluginTrust trust = DefaultPluginTrust());
    // Releases the plug-ins still held; their files stay loaded.
    ~TPluginHost();
    TPluginHost(const TPluginHost&) = delete;
    TPluginHost& operator=(const TPluginHost&) = delete;

    // Loads the plug-ins of programFolder/"TC65" in name order. A plug-in
    // whose ProjectLibInit or GetActions fails ends the loading; one whose
    // actions cannot all be taken is kept out, and the next one loads.
    void LoadPlugins(const QString& programFolder);

    // Every button, grouped by plug-in in loading order.
    std::vector<TPluginButton> Buttons() const;
    // The click on the button with this tag: Execute of its plug-in with the
    // action's Id. False when no plug-in holds the tag (any more).
    bool PluginActionClick(int tag);
    // Notify(code, 0) to every plug-in in list order.
    void Notify(int32_t code);
    // Releases the plug-ins from the first; stops at the first that reports
    // busy, or while a call into a plug-in is still running (false), and
    // leaves that one and the later ones for the next attempt.
    bool ReleasePlugins();
    size_t PluginCount() const { return elements_.size(); }

    // What plug-ins get as their host.
    IProjectHost* Interface() { return &object_.Base; }
    int32_t GetHostValue(int32_t index, const void** value) const;
    int32_t EnableHost(int32_t index);

private:
    struct TObject {
        IProjectHost Base;
        TPluginHost* Owner;
    };
    struct TLibraryElement {
        IProjectLib* Lib = nullptr;  // one reference
        std::vector<TPluginAction> Actions;
        int FirstTag = 0;
    };
    enum class TLoadStep { Next, Stop };

    TLoadStep LoadPlugin(const QString& path, TFileDescriptor file);
    TLoadStep AddPluginActions(const QString& path, IProjectLib* lib);
    TLoadStep StopLoading(const QString& path, const QString& what, int32_t result, IProjectLib* lib);
    void ReleaseLib(IProjectLib* lib);
    void Log(const QString& text) { ui_.AddLog(text); }

    TObject object_;
    std::atomic<uint32_t> references_{1};
    const QByteArray settingsPath_;  // UTF-8 with its terminating zero
    const int32_t hostKind_ = kHostKind;
    void* application_;
    IPluginHostUi& ui_;
    TPluginTrust trust_;
    TDllCache dlls_;
    std::vector<TLibraryElement> elements_;
    // Lists a plug-in may still hold a pointer to; closed, never freed early.
    std::vector<std::unique_ptr<TPluginActionList>> lists_;
    int nextTag_ = 0;
    int callDepth_ = 0;  // calls into plug-ins in progress
    // Lives on the main thread: EnableHost from another thread is queued to
    // it, and dropped with it when the host goes.
    QObject mainThread_;
};
