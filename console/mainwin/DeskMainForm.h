// The main window: a multiple-document frame with the menus, the two tool
// bars, the status bar and the log pane. It hosts the controller link (it
// owns the link host and gives it its visible side), reads the settings at
// creation, runs the start-up from a one-shot timer (station, route,
// password, port) and writes the settings back when it closes.
#pragma once

#include "DeskSettings.h"
#include "HandOver.h"
#include "Loger.h"
#include "MessageBoxes.h"
#include "PasswordStore.h"
#include "StationChoice.h"
#include "WindowArrangement.h"
#include "datetime/DeviceClock.h"
#include "devices/CommandStates.h"
#include "devices/DeviceCommands.h"
#include "devices/DeviceDispatch.h"
#include "devices/DeviceWindow.h"
#include "host/LinkHost.h"
#include "route/Chanels.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QToolBar;
class TMdiChildFrame;
struct TParamsEnvironment;
class TQtPollTimer;

inline const QString kProgramTitle = QStringLiteral("Оперативный сбор Tessor ТС65, Tessor ТС65i, QXR-TC65");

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

class TDeskMainForm : public QMainWindow, public ILinkHostUi {
    Q_OBJECT
public:
    static constexpr int kStartDelayMs = 100;
    static constexpr int kMaxPacketData = 200;

    explicit TDeskMainForm(TDeskServices services, QWidget* parent = nullptr);
    ~TDeskMainForm() override;

    TLinkHost& Host() { return host_; }
    IControllerLink& Link() { return host_; }
    const TDeskSettings& Settings() const { return settings_; }
    // The parameter window shows its service rows unless "DisableExclusive".
    bool ServiceRows() const { return serviceRows_; }
    QMdiArea* MdiArea() const { return mdiArea_; }
    // A menu or tool-bar command by its object name ("N8", "dxBarButton1" ...).
    QAction* Command(const QString& name) const;
    QMenu* Menu(const QString& title) const;
    QString StationCaption() const;
    QString StatusPanelText(int panel) const;
    bool ReadyIndicator() const { return ready_; }

    // The start-up: station from the command line or the dialog, route,
    // password, database folder, documentation menu, serial port.
    void StartTimerTimer();
    // The station has been chosen: true for a station of our type; another
    // type is handed over to its configurator (asked first when ask is set).
    bool CheckStationType(const TStancDescription& station, bool ask);
    void LoadStationRoute(const TStancDescription& station);
    void SetDatabasePath(const QString& folder);
    void BuildDocumentationMenu();

    // The ready indicator "Готовность" (in colour when ready).
    void SetReadyIndicator(bool ready) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // ILinkHostUi
    void SetClockText(const QString& text) override;
    void SetPortText(const QString& text) override;
    void SetStatusText(const QString& text) override;
    void SetProgressPosition(int percent) override;
    void AddLog(int level, const QString& text) override;
    void LogRawBlock(const QString& direction, const QByteArray& bytes) override;
    void LogPacket(const TLinkPacket& packet, TPacketDirection direction) override;
    void RunStopCommand() override;
    void EnableViewCommands(bool enabled) override;
    void SetToolButtonEnabled(TToolButton button, bool enabled) override;
    bool ContinuousButtonDown() override;
    void ShowErrorMessage(const QString& text) override;
    void RunPasswordDialog(TDevicePassword& password) override;
    void SetHostEnabled(bool enabled) override;
    void SetReadyIndicatorVisible(bool visible) override;
    void ShowCountdownMessage(const QString& text, const QString& caption, const QString& buttonText,
                              int seconds) override;

    void BuildWindow();
    void BuildMenus();
    void BuildToolBars();
    void BuildStatusBar();
    QAction* AddCommand(QMenu* menu, const QString& name, const QString& caption, std::function<void()> handler = {});
    void ReadSettings();
    void ApplyFeatureSwitches();
    void ApplyLogPane(bool shown);

    std::optional<TStancDescription> ChooseStationFromArguments(bool& stopped);
    std::optional<TStancDescription> RunStationDialog();
    void ControllerClick();
    void PasswordClick();
    void BuildDeviceCommands();
    void BuildControlMenu(QMenu* control);
    void BuildRegistratorsMenu(QMenu* registrators);
    QAction* AddDeviceCommand(QMenu* menu, const QString& name, const QString& caption,
                              void (TDeviceCommands::*command)());
    void MirrorCommandState(TConsoleCommand command, bool enabled);
    TDeviceWindowContext DeviceContext() { return {host_, boxes_}; }
    TParamsEnvironment ParamsEnvironment();
    void TileChildren(TTileDirection direction);
    void CloseAllChildren();
    void ShowAsunoShedule();
    void AboutClick();
    void WriteSettings();
    void UpdateRouteCommand();

    TDeskServices services_;
    std::unique_ptr<IMessageBoxes> ownBoxes_;
    std::unique_ptr<IPasswordStore> ownPasswords_;
    std::unique_ptr<IProgramStarter> ownStarter_;
    IMessageBoxes& boxes_;
    IPasswordStore& passwords_;
    IProgramStarter& starter_;

    TQtLinkEnvironment environment_;
    TLinkHost host_;
    TChanelsObject routeSetup_;
    TDeskSettings settings_;
    QString settingsPath_;
    bool serviceRows_ = true;
    // The contact page that the newer-userware warning names ("SupportPage" of
    // [Others]).
    QString supportPage_;
    bool ready_ = false;

    // The commands on the child windows, auto-poll and the one-shot device
    // commands; they need the frame, so they come after the widgets.
    TCommandStates commands_;
    std::unique_ptr<TMdiChildFrame> frame_;
    std::unique_ptr<TDeviceDispatch> dispatch_;
    std::unique_ptr<TQtPollTimer> pollTimer_;
    std::unique_ptr<TAutoPoll> autoPoll_;
    std::unique_ptr<TDeviceCommands> deviceCommands_;
    std::unique_ptr<ISerialCommandPort> commandPort_;
    TSystemLocalClock localClock_;

    QMdiArea* mdiArea_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QPlainTextEdit* logListBox_ = nullptr;
    std::unique_ptr<ILogLines> logLines_;
    std::unique_ptr<TLoger> log_;
    std::array<QLabel*, 5> statusPanels_{};
    QProgressBar* progressBar_ = nullptr;
    QLabel* stationName_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    std::vector<QMenu*> mainMenus_;
    QTimer startTimer_;
};
