// The main window: a multiple-document frame with the menus, the tool bars,
// the status bar and the log pane. It wires the program together: the link
// host with its visible side (TMainLinkUi), the commands built from one
// table (TCommandBars), the window openers, the device commands and
// auto-poll, the plug-ins (TPluginHost) and their buttons, the start-up
// (TStartupLogic) run from a one-shot timer, and the close in its order
// (TShutdownLogic). It reads the settings at creation and writes them back
// when it closes.
#pragma once

#include "DeskApplication.h"
#include "DeskMdiArea.h"
#include "DeskSettings.h"
#include "Loger.h"
#include "MainCommandRows.h"
#include "MainLinkUi.h"
#include "MessageBoxes.h"
#include "PasswordStore.h"
#include "ShutdownLogic.h"
#include "StartupLogic.h"
#include "WindowOpeners.h"
#include "commands/CommandBars.h"
#include "commands/CommandStates.h"
#include "commands/DeviceCommands.h"
#include "commands/DeviceDispatch.h"
#include "host/LinkHost.h"
#include "linkwindows/DialWindowForms.h"
#include "plugins/PluginHost.h"
#include "route/Chanels.h"
#include "route/LineDialer.h"
#include "stations/HandOver.h"
#include "stations/StationChoice.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QSplitter;
class TMdiChildFrame;
class TQtPollTimer;

// What the window takes from the program around it. Empty members mean the
// real thing: message boxes, the keyring, the dialogs, QProcess and the
// desktop's file opener; tests put scripted ones in their place.
struct TDeskServices {
    QString ProgramFolder;  // "Configurators.ini", "Doc" and the other configurators lie here
    QStringList Arguments;  // the command line without the program's name
    IMessageBoxes* Boxes = nullptr;
    IPasswordStore* Passwords = nullptr;
    IProgramStarter* Starter = nullptr;
    std::function<std::optional<TStancDescription>(TStationChooser&)> SelectStation;
    std::function<void(TDevicePassword&)> AskPassword;
    std::function<void(const QString& path)> OpenDocument;
    bool StartTimer = true;  // false: the caller runs StartTimerTimer itself
};

class TDeskMainForm : public QMainWindow, private IStartupUi, private IPluginHostUi, private IClosingWindow {
    Q_OBJECT
public:
    static constexpr int kStartDelayMs = 100;
    static constexpr int kMaxPacketData = 200;

    explicit TDeskMainForm(TDeskServices services, QWidget* parent = nullptr);
    ~TDeskMainForm() override;

    TLinkHost& Host() { return host_; }
    IControllerLink& Link() { return host_; }
    ILinkHostUi& LinkUi() { return linkUi_; }
    const TDeskSettings& Settings() const { return settings_; }
    // The parameter window shows its service rows unless "DisableExclusive".
    bool ServiceRows() const { return openers_->Settings().ServiceRows; }
    QMdiArea* MdiArea() const { return mdiArea_; }
    // A menu or tool-bar command by its object name ("N8", "dxBarButton1" ...).
    QAction* Command(const QString& name) const { return bars_.Action(name); }
    QMenu* Menu(TMenuId menu) const { return bars_.Menu(menu); }
    QString StationCaption() const;
    QString StatusPanelText(int panel) const;
    // "Настройка порта": the port settings dialog, then the chosen transport.
    void ApplyPortSettings();
    // "Журнал приема/передачи": opens the packet log window or brings it up.
    void ShowPacketLog();
    bool ReadyIndicator() const { return linkUi_.ReadyIndicator(); }
    TDialWindowsLogic& DialWindows() { return dialWindows_; }
    TQtDialWindowsUi& DialWindowsUi() { return *dialWindowsUi_; }

    // The start-up timer's tick: the start-up, or the retry of a refused close.
    void StartTimerTimer();
    // The ready indicator "Готовность" (in colour when ready).
    void SetReadyIndicator(bool ready) { linkUi_.SetReadyIndicator(ready); }

signals:
    // The close has gone through: the link, the plug-ins and the settings
    // are done with, and the program may end.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // IStartupUi
    std::optional<TStancDescription> SelectStation(TStationChooser& chooser) override;
    void ShowStation(const QString& name) override;
    void ShowRoute(const QString& caption) override;
    void ShowDocuments(const std::vector<TDocumentItem>& items) override;
    void CloseWindow() override { close(); }

    // IPluginHostUi
    // A plug-in says "disabled" or "enabled", perhaps twice: one hold of its
    // own, so it can neither stack holds nor let go of the link's.
    void SetHostEnabled(bool enabled) override { pluginHold_.Set(!enabled); }
    void AddLog(const QString& text) override { host_.AddLogLine(text); }

    // IClosingWindow
    void StopAutoPoll() override { autoPoll_->Stop(); }
    bool ReleasePlugins() override { return plugins_->ReleasePlugins(); }
    bool WriteSettings(QString& error) override;
    void CloseChildren() override;

    void ReadSettings();
    void BuildWindow();
    void BuildStatusBar();
    void BuildDeviceCommands();
    TMainCommandHandlers CommandHandlers();
    void BuildSideBar();
    void ApplySettings();
    void ApplyLogPane(bool shown);
    void RunPasswordDialog(TDevicePassword& password);
    void MirrorCommandState(TConsoleCommand command, bool enabled);
    void UpdateRouteCommand();
    void OpenDocument(const QString& path);
    void CloseAllChildren();
    void AboutClick();

    TDeskServices services_;
    std::unique_ptr<IMessageBoxes> ownBoxes_;
    std::unique_ptr<IPasswordStore> ownPasswords_;
    std::unique_ptr<IProgramStarter> ownStarter_;
    IMessageBoxes& boxes_;
    IPasswordStore& passwords_;
    IProgramStarter& starter_;

    TCommandStates commands_;
    TMainLinkUi linkUi_;
    THostDisableHold pluginHold_{linkUi_.HostDisable()};
    TQtLinkEnvironment environment_;
    TLinkHost host_;
    TChanelsObject routeSetup_;
    TDialWindowsLogic dialWindows_{host_, QtDialTimers()};
    TLineDialer dialer_{routeSetup_, host_, environment_, host_.State().DialWaitDepth, dialWindows_};
    TStartupLogic startup_;
    TDeskSettings settings_;
    QString settingsPath_;
    // Why the settings file was not read at start (it is no regular file, or
    // cannot be read): the program runs on its defaults and never writes
    // over that file.
    std::optional<QString> settingsRefusal_;
    bool savedBounds_ = false;  // "View" holds a place of the window
    QString supportPage_;
    TCommandBars bars_{*this};

    // The frame's children, the commands on them, auto-poll and the one-shot
    // device commands; they need the frame, so they come after the widgets.
    std::unique_ptr<TMdiChildFrame> frame_;
    std::unique_ptr<TDeviceDispatch> dispatch_;
    std::unique_ptr<TQtPollTimer> pollTimer_;
    std::unique_ptr<TAutoPoll> autoPoll_;
    std::unique_ptr<TDeviceCommands> deviceCommands_;
    std::unique_ptr<ISerialCommandPort> commandPort_;
    std::unique_ptr<TWindowOpeners> openers_;
    std::unique_ptr<IClosingLink> closingLink_;
    std::unique_ptr<TShutdownLogic> shutdown_;

    TDeskMdiArea* mdiArea_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QPlainTextEdit* logListBox_ = nullptr;
    std::unique_ptr<ILogLines> logLines_;
    std::unique_ptr<TLoger> log_;
    std::array<TStatusPanel*, 5> statusPanels_{};
    QProgressBar* progressBar_ = nullptr;
    QLabel* stationName_ = nullptr;
    QTimer startTimer_;
    // After the logic it draws, so that it goes first.
    std::unique_ptr<TQtDialWindowsUi> dialWindowsUi_;
    // Last, so that it goes first: the plug-ins are released while the
    // window they may call is still whole.
    std::unique_ptr<TPluginHost> plugins_;
};
