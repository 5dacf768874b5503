/*
 * The program's main window. The member initialisers take the message boxes, password store and
 * program starter from the services or create their own, give the link UI a password callback and
 * build host, route and start-up objects on it. The constructor body then reads the settings,
 * builds the window, device commands, bars and side bar, attaches the link UI to the widgets,
 * applies the settings, loads plugins and may arm the start timer. Closing goes through
 * TShutdownLogic, which can refuse and have the start timer ask again; settings go back into the
 * same file unless it was refused at start.
 */
#include "DeskMainForm.h"

#include "DeskMdiArea.h"
#include "HoverReset.h"
#include "LinkSettings.h"
#include "OrbTools.h"
#include "SideBar.h"
#include "StatusPanel.h"
#include "WholeFile.h"
#include "host/VirtualPort.h"
#include "linkwindows/DebugForm.h"
#include "linkwindows/PasswordDialog.h"
#include "linkwindows/PortSettingsForm.h"
#include "stations/StationRoute.h"
#include "stations/StationSelectDialog.h"

#include "commands/HostCommandPort.h"
#include "commands/MdiChildFrame.h"
#include "commands/QtPollTimer.h"
#include "messages/TC65Consts.h"
#include "params/ParamsWindowLogic.h"
#include "plugins/PluginButtons.h"
#include "protocol/SimpleProtocol.h"
#include "widgets/QtMessageBoxes.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QUrl>

namespace {

// The log pane's first height in the splitter, in pixels.
constexpr int kLogPaneHeight = 51;
constexpr int kSplitterMinimum = 30;
// One width per status panel; the third is taken by the progress bar and the fourth stretches.
constexpr std::array<int, 5> kStatusPanelWidths = {70, 200, 250, 250, 50};
constexpr size_t kStatusTextPanel = 3;

// A file URL, so that no name (one with "#" or "%", or a leading "-") is
// read as anything but the file. A platform without a desktop service of its
// own (no display server) still has the desktop's opener.
void OpenWithDesktop(const QUrl& url) {
    // xdg-open is started only when Qt's own opener fails; the fully encoded URL keeps "#" and "%"
    // as escapes.
    if (!QDesktopServices::openUrl(url))
        QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

template <typename T>
T& OrOwn(T* given, std::unique_ptr<T>& own, std::unique_ptr<T> fallback) {
    if (given)
        return *given;
    own = std::move(fallback);
    return *own;
}

// The link as the close sees it.
class THostClosingLink : public IClosingLink {
public:
    // Only references are held; the host and route setup must outlive this object.
    THostClosingLink(TLinkHost& host, IRouteSetup& route) : host_(host), route_(route) {}
    bool Closing() override { return host_.State().LinkClosing; }
    void SetClosing() override { host_.State().LinkClosing = true; }
    // A dial counts: closing cancels it as it cancels a request.
    bool Busy() override { return host_.GetBusy(); }
    void Abort() override { host_.State().LinkAbort = true; }
    int DialWaitDepth() override { return host_.State().DialWaitDepth; }
    bool LineConnected() override { return host_.State().ModemSettings.ModemState == msConnected; }
    // The hang-up goes through the route setup, not directly through the host.
    void HangUp() override { route_.CloseRoute(); }
    void ClosePort() override { host_.ClosePort(); }

private:
    TLinkHost& host_;
    IRouteSetup& route_;
};

}  // namespace

// When the services leave boxes, passwords or starter null, the form creates and owns its own. The
// link UI gets RunPasswordDialog as its password callback.
TDeskMainForm::TDeskMainForm(TDeskServices services, QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      boxes_(OrOwn<IMessageBoxes>(services_.Boxes, ownBoxes_, std::make_unique<TQtMessageBoxes>(this))),
      passwords_(OrOwn<IPasswordStore>(services_.Passwords, ownPasswords_, std::make_unique<TKeyringPasswordStore>())),
      starter_(OrOwn<IProgramStarter>(services_.Starter, ownStarter_, std::make_unique<TQtProgramStarter>())),
      linkUi_(commands_, boxes_, [this](TDevicePassword& password) { RunPasswordDialog(password); }),
      host_(linkUi_, environment_),
      routeSetup_(host_),
      startup_(host_, *this, boxes_, starter_, {services_.ProgramFolder, services_.Arguments}) {
    setObjectName(QStringLiteral("DeskMainForm"));
    setWindowTitle(kProgramTitle);
    // Every window of the program (children, dialogs, boxes) shows the
    // program's icon, not the toolkit's.
    QApplication::setWindowIcon(ProgramIcon());
    // Errors the environment reports appear in the form's message boxes.
    environment_.SetErrorBox([this](const QString& text) { boxes_.ShowErrorMessage(text); });
    host_.SetRouteSetup(&routeSetup_);
    routeSetup_.SetDialer(&dialer_);
    // Every packet the host passes here goes through the dialer's modem line check.
    host_.SetModemLineCheck([this](const TLinkPacket& packet) { dialer_.CheckModemLine(packet); });
    dialWindowsUi_ = std::make_unique<TQtDialWindowsUi>(dialWindows_, this);

    // The order matters: the bars take flags from settings_, CommandHandlers dereferences objects
    // BuildDeviceCommands creates, and ApplySettings uses openers_.
    ReadSettings();
    BuildWindow();
    BuildDeviceCommands();
    bars_.Build(MainBarRows(), MainCommandRows(CommandHandlers()),
                {!settings_.Others.DisableExclusive, settings_.Others.AsunoMode});
    BuildSideBar();
    new THoverReset(*this);
    // Status panels 0, 1 and 3 go to the link UI; panel 2 is hidden behind the progress bar.
    linkUi_.Attach({this, statusPanels_[0], statusPanels_[1], statusPanels_[3], progressBar_, bars_.Action(kReadyItem),
                    log_.get(), autoPoll_.get(), [this](const QString& text) {
                        host_.AddLogLine(DateTimeToLogText(environment_.Now()) + QStringLiteral(": ") + text);
                    }});
    // After the handler is installed every command's current state is mirrored once, so the bars
    // start in step with commands_.
    commands_.SetChangeHandler([this](TConsoleCommand command, bool enabled) { MirrorCommandState(command, enabled); });
    for (int command = 0; command < int(TConsoleCommand::Count_); ++command)
        MirrorCommandState(TConsoleCommand(command), commands_.IsEnabled(TConsoleCommand(command)));
    SetReadyIndicator(false);
    ApplySettings();
    // What the settings file held and the program could not use: the log
    // says which key and what was taken instead.
    if (settingsRefusal_)
        host_.AddLogLine(QStringLiteral("Файл настроек «%1» не прочитан: %2. Программа работает с настройками по "
                                        "умолчанию и не запишет их в этот файл при закрытии.")
                             .arg(settingsPath_, *settingsRefusal_));
    for (const QString& refusal : settings_.Refused)
        host_.AddLogLine(refusal);

    // Plugins are loaded after the bars exist, since their buttons go into the Tools menu; the
    // frame's plugin notification dereferences plugins_, so no notification may come before this
    // point.
    plugins_ =
        std::make_unique<TPluginHost>(settingsPath_, QCoreApplication::instance(), static_cast<IPluginHostUi&>(*this));
    plugins_->LoadPlugins(services_.ProgramFolder);
    AddPluginButtons(*bars_.Menu(TMenuId::Tools), *plugins_);

    startTimer_.setSingleShot(true);
    startTimer_.setInterval(kStartDelayMs);
    connect(&startTimer_, &QTimer::timeout, this, &TDeskMainForm::StartTimerTimer);
    // Without StartTimer in the services, startup_.Start is not reached from the constructor.
    if (services_.StartTimer)
        startTimer_.start();
}

TDeskMainForm::~TDeskMainForm() {
    // The link may still report while the widgets go; it must find nothing.
    host_.State().LinkClosing = true;
    linkUi_.Attach({});
    host_.ClosePort();
}

// ---------------------------------------------------------------- creation

void TDeskMainForm::ReadSettings() {
    settingsPath_ = DeskSettingsPath(services_.ProgramFolder);
    TIniFile ini;
    // A missing file gives every default; so does a refused one.
    QString problem;
    // A refused file sets settingsRefusal_, which later stops WriteSettings from writing over it.
    if (!ini.Load(settingsPath_, &problem))
        settingsRefusal_ = problem;
    settings_ = ReadDeskSettings(ini, services_.ProgramFolder);
    savedBounds_ = false;
    // Any one of the four keys is enough; the window place is then taken from all four
    // settings_.View values.
    for (const char16_t* key : {u"Left", u"Top", u"Width", u"Height"})
        savedBounds_ = savedBounds_ || ini.ValueExists(u"View", key);
    supportPage_ = ini.ReadString(u"Others", u"SupportPage", QString());
}

void TDeskMainForm::ApplySettings() {
    // The link settings come first; the pool number below overrides whatever they set for the
    // virtual port.
    ApplyLinkSettings(settings_, host_.State(), host_.PortSettings());
    // The virtual port's pipe belongs to the device pool the command line names.
    host_.PortSettings().Virtual.PoolNumber = DevicePoolNumber(services_.Arguments);
    openers_->SetSettings({!settings_.Others.DisableExclusive, supportPage_, settings_.GprsProfiles});
    // The lighting parameters exist only in the lighting mode.
    SetAsunoMode(settings_.Others.AsunoMode);
    host_.ProtocolObject().SetMaxPacketData(kMaxPacketData);
    ApplyLogPane(settings_.Others.LogListBox);

    const auto& view = settings_.View;
    std::optional<TSavedPlace> saved;
    if (savedBounds_)
        saved = TSavedPlace{view.Left, view.Top, view.Width, view.Height};
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    // With no primary screen, a 640 by 480 area stands in as the default area.
    const QScreen* primary = QGuiApplication::primaryScreen();
    // "Left" and "Top" place the window's frame, its title bar included.
    const QRect bounds =
        MainWindowBounds(saved, screens, primary ? primary->availableGeometry() : QRect(0, 0, 640, 480));
    // Resized and moved to the computed bounds before maximising, so restoring the window returns
    // to them.
    resize(bounds.size());
    move(bounds.topLeft());
    if (view.Maximize)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TDeskMainForm::ApplyLogPane(bool shown) { logListBox_->setVisible(shown); }

// ------------------------------------------------------------------- layout

void TDeskMainForm::BuildWindow() {
    mdiArea_ = new TDeskMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("MdiArea"));
    mdiArea_->setBackground(QColor(128, 128, 128));

    logListBox_ = new QPlainTextEdit(this);
    logListBox_->setObjectName(QStringLiteral("LogListBox"));
    logListBox_->setReadOnly(true);
    logListBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logListBox_->setMinimumHeight(kSplitterMinimum);
    logLines_ = std::make_unique<TPlainTextLogLines>(logListBox_);
    // The log writes its lines through logLines_ into the read-only pane; both must live while
    // log_ does.
    log_ = std::make_unique<TLoger>(QString(), logLines_.get());

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    splitter_->setHandleWidth(2);
    // Together with the pane's minimum height, children that cannot collapse keep the log pane
    // visible however the handle is dragged.
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(mdiArea_);
    splitter_->addWidget(logListBox_);
    // Only the child window area grows with the window; the log pane keeps its height.
    splitter_->setStretchFactor(0, 1);
    splitter_->setSizes({600, kLogPaneHeight});
    setCentralWidget(splitter_);

    stationName_ = new QLabel(kNoStationCaption, this);
    stationName_->setObjectName(QStringLiteral("dxBarStatic3"));
    stationName_->setContentsMargins(8, 0, 8, 0);
    BuildStatusBar();
}

void TDeskMainForm::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    for (size_t i = 0; i < statusPanels_.size(); ++i) {
        auto* panel = new TStatusPanel(kStatusPanelWidths[i], bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        statusPanels_[i] = panel;
        // Panel 2 is created and kept in statusPanels_ but hidden, with the progress bar shown in
        // its place, so StatusPanelText(2) still finds a panel.
        if (i == 2) {
            progressBar_ = new TStatusProgress(kStatusPanelWidths[i], bar);
            progressBar_->setObjectName(QStringLiteral("ProgressBar"));
            bar->addWidget(progressBar_);
            panel->hide();
            continue;
        }
        // The status text takes what the bar has left; the last panel stays empty.
        bar->addWidget(panel, i == kStatusTextPanel ? 1 : 0);
    }
    statusPanels_[0]->setAlignment(Qt::AlignCenter);
}

void TDeskMainForm::BuildDeviceCommands() {
    TMdiChildFrame::TFrameUi frameUi;
    frameUi.showPlainMessage = [this](const QString& text) { boxes_.Show({kProgramTitle, text}); };
    frameUi.showStatusText = [this](const QString& text) { linkUi_.SetStatusText(text); };
    frameUi.notifyPlugins = [this](int code) { plugins_->Notify(code); };
    frame_ = std::make_unique<TMdiChildFrame>(*mdiArea_, std::move(frameUi));
    dispatch_ = std::make_unique<TDeviceDispatch>(*frame_);
    // The poll timer's callback dereferences autoPoll_, created on the next line; the timer must
    // not fire before that.
    pollTimer_ = std::make_unique<TQtPollTimer>([this] { autoPoll_->Tick(); });
    autoPoll_ = std::make_unique<TAutoPoll>(*frame_, *pollTimer_, host_, commands_);
    commandPort_ = std::make_unique<THostSerialCommandPort>(host_);
    deviceCommands_ = std::make_unique<TDeviceCommands>(TDeviceCommandHost{
        host_, boxes_, host_.State().ProtocolSettings, [this](bool ready) { SetReadyIndicator(ready); },
        [this] { return SetEthalonSettings(host_, host_.State().SelectedState, boxes_); }});
    openers_ = std::make_unique<TWindowOpeners>(*mdiArea_, host_, boxes_);
    closingLink_ = std::make_unique<THostClosingLink>(host_, routeSetup_);
    // The shutdown logic sees the link through closingLink_ and the window through this form.
    shutdown_ = std::make_unique<TShutdownLogic>(*closingLink_, static_cast<IClosingWindow&>(*this), boxes_);
}

// ----------------------------------------------------------------- commands

TMainCommandHandlers TDeskMainForm::CommandHandlers() {
    // Every handler is a reference to an object the form owns, so they stay valid as long as the
    // form. RefreshAfterWrite and LogPane are copied from settings_ when the bars are built.
    return {.Openers = *openers_,
            .Dispatch = *dispatch_,
            .AutoPoll = *autoPoll_,
            .DeviceCommands = *deviceCommands_,
            .CommandPort = *commandPort_,
            .Host = host_,
            .Startup = startup_,
            .Frame = *mdiArea_,
            .StationName = stationName_,
            .RefreshAfterWrite = settings_.Others.NRefreshSave,
            .LogPane = settings_.Others.LogListBox,
            .AskPassword = [this] { RunPasswordDialog(host_.State().DevicePassword); },
            .ApplyPortSettings = [this] { ApplyPortSettings(); },
            .ShowPacketLog = [this] { ShowPacketLog(); },
            .ShowLogPane = [this](bool shown) { ApplyLogPane(shown); },
            .CloseAllChildren = [this] { CloseAllChildren(); },
            .About = [this] { AboutClick(); },
            .ShowRoute = [this](const QString& caption) { ShowRoute(caption); },
            .Ready = {[this] { return ReadyIndicator(); }, [this](bool ready) { SetReadyIndicator(ready); }}};
}

// The side bar's group "Основные": each item runs its menu command. The
// window caption of "Все регистраторы" is the item's caption, which is the
// menu command's caption too.
void TDeskMainForm::BuildSideBar() {
    struct TShortcut {
        const char* name;
        const char* command;
        TSideBarGlyph glyph;
    };
    using G = TSideBarGlyph;
    const TShortcut shortcuts[] = {
        {"SideBarDateTime", "N10", G::Clock},
        {"SideBarParams", "dxBarButtonParams", G::List},
        {"SideBarRegAll", "dxBarButtonRegAll", G::Journal},
        {"SideBarChannels", "dxbChannelsState", G::Channels},
        {"SideBarDiscretsIn", "dxBarButtonDiscretsIn", G::Inputs},
        {"SideBarDiscretsOut", "dxBarButtonDiscretsOut", G::Outputs},
    };
    std::vector<TSideBarItem> items;
    // Each item takes its caption and its run action from the menu command named in the table;
    // each name must be a command the bars hold.
    for (const TShortcut& s : shortcuts)
        items.push_back({QLatin1String(s.name), bars_.Action(QLatin1String(s.command))->text(), s.glyph,
                         bars_.Run(QLatin1String(s.command))});
    TSideBar::Build(*this, QStringLiteral("Основные"), items);
}

void TDeskMainForm::MirrorCommandState(TConsoleCommand command, bool enabled) {
    // The route command is enabled through UpdateRouteCommand, which also requires a loaded
    // station.
    if (command == TConsoleCommand::Route)
        UpdateRouteCommand();
    else
        bars_.SetGroupEnabled(command, enabled);
}

void TDeskMainForm::UpdateRouteCommand() {
    bars_.SetGroupEnabled(TConsoleCommand::Route,
                          startup_.StationLoaded() && commands_.IsEnabled(TConsoleCommand::Route));
}

void TDeskMainForm::CloseAllChildren() {
    // Every child applies its own close rule, so a busy window stays open;
    // the active one goes last.
    QMdiSubWindow* active = mdiArea_->activeSubWindow();
    // Children other than the active one close first, in list order; a child that refuses to close
    // stays.
    for (QMdiSubWindow* child : mdiArea_->subWindowList())
        if (child != active)
            child->close();
    if (active)
        active->close();
}

void TDeskMainForm::AboutClick() { ShowAbout(nullptr, static_cast<uintptr_t>(winId())); }

void TDeskMainForm::RunPasswordDialog(TDevicePassword& password) {
    // A given AskPassword replaces the dialog entirely; neither the store nor the default password
    // is used then.
    if (services_.AskPassword)
        services_.AskPassword(password);
    else
        AskControllerPassword(password, passwords_, settings_.Others.DefaultPassword, boxes_, this);
}

// at throws for a panel index outside the panel array.
QString TDeskMainForm::StatusPanelText(int panel) const { return statusPanels_.at(size_t(panel))->PanelText(); }
QString TDeskMainForm::StationCaption() const { return stationName_->text(); }

// ------------------------------------------------------------------ start-up

void TDeskMainForm::StartTimerTimer() {
    // Stopped first, since the same timer also serves as the close retry.
    startTimer_.stop();
    // A close refused earlier leaves LinkClosing set, so this tick asks again to close instead of
    // starting up.
    if (host_.State().LinkClosing)
        close();
    else
        startup_.Start();
}

std::optional<TStancDescription> TDeskMainForm::SelectStation(TStationChooser& chooser) {
    if (services_.SelectStation)
        return services_.SelectStation(chooser);
    return ::SelectStation(chooser, boxes_, this);
}

void TDeskMainForm::ShowStation(const QString& name) {
    stationName_->setText(name);
    UpdateRouteCommand();
}

void TDeskMainForm::ShowRoute(const QString& caption) { bars_.Action(kRouteItem)->setText(caption); }

void TDeskMainForm::ApplyPortSettings() {
    ::ApplyPortSettings(host_, [this](const TPortDialogValues& values) -> std::optional<TPortDialogValues> {
        // The form lives on the stack only for this call; its values are read before it is
        // destroyed.
        TPortSettingsForm form(this, boxes_);
        form.SetValues(values);
        if (form.exec() != QDialog::Accepted)
            return std::nullopt;
        return form.Values();
    });
}

void TDeskMainForm::ShowPacketLog() {
    TDebugForm* form = linkUi_.PacketLog();
    // The packet log window is created once and reused; only the first show places it, so later
    // shows keep where the operator moved it.
    if (!form) {
        form = new TDebugForm(this, boxes_, [this](const QString& text) { host_.AddLogLine(text); });
        linkUi_.SetPacketLog(form);
        // Over the frame of child windows, clear of the menus and tool bars;
        // the operator may move it from there.
        const QRect place = PacketLogPlace(QRect(mdiArea_->mapToGlobal(QPoint(0, 0)), mdiArea_->size()), form->size(),
                                           form->minimumSize());
        form->resize(place.size());
        form->move(place.topLeft());
    }
    form->show();
    form->raise();
    form->activateWindow();
}

void TDeskMainForm::ShowDocuments(const std::vector<TDocumentItem>& items) {
    QMenu* help = bars_.Menu(TMenuId::Help);
    for (const TDocumentItem& item : items) {
        if (item.BeginGroup)
            help->addSeparator();
        // A file name is shown as it is: an "&" in it marks no shortcut key.
        QAction* action = help->addAction(QString(item.Caption).replace(QLatin1Char('&'), QLatin1String("&&")));
        action->setObjectName(QStringLiteral("Document"));
        action->setData(item.Path);
        // The path is captured by value, so the action does not depend on the items vector after
        // this call.
        connect(action, &QAction::triggered, this, [this, path = item.Path] { OpenDocument(path); });
    }
}

void TDeskMainForm::OpenDocument(const QString& path) {
    if (services_.OpenDocument)
        services_.OpenDocument(path);
    else
        OpenWithDesktop(QUrl::fromLocalFile(path));
}

// ------------------------------------------------------------------ closing

void TDeskMainForm::closeEvent(QCloseEvent* event) {
    // Closed is emitted only for an accepted close.
    if (shutdown_->TryClose()) {
        event->accept();
        emit Closed();
        return;
    }
    // Refused: the start-up timer, which sees the link closing, asks again.
    event->ignore();
    // Retries after kRetryMs through StartTimerTimer.
    startTimer_.start(TShutdownLogic::kRetryMs);
}

void TDeskMainForm::CloseChildren() {
    const QList<QMdiSubWindow*> children = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    // Children close newest first, in reverse creation order.
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        (*child)->close();
}

bool TDeskMainForm::WriteSettings(QString& error) {
    if (settingsRefusal_) {
        host_.AddLogLine(
            QStringLiteral("Настройки не сохранены: файл «%1» не был прочитан при запуске.").arg(settingsPath_));
        // Returning true means no error box follows; the log line is the only report.
        return true;  // said at start; nothing new for a box
    }
    // Kept only for a window that is not maximised; its frame's place.
    settings_.View = {pos().x(), pos().y(), height(), width(), isMaximized()};
    // The link and port settings are collected from the host into settings_ before writing.
    CollectLinkSettings(host_.State(), host_.PortSettings(), settings_);
    // The pane's own hidden flag is used, so a pane hidden by the operator is stored as off.
    settings_.Others.LogListBox = !logListBox_->isHidden();

    TIniFile ini;
    QString problem;
    // Keys we never write keep what the file holds, so a file that cannot
    // be read now is not written over either.
    if (!ini.Load(settingsPath_, &problem)) {
        error = QStringLiteral("Настройки не сохранены: файл «%1» не прочитан: %2.").arg(settingsPath_, problem);
    } else {
        WriteDeskSettings(ini, settings_);
        if (!ini.Save(settingsPath_, &problem))
            error = FileWriteFailureText(settingsPath_, problem);
    }
    // error is only ever set above, so an empty one means the file was loaded and saved; error is
    // assumed empty on entry.
    if (error.isEmpty())
        return true;
    // A failure is written to the log and also returned in error for the caller.
    host_.AddLogLine(error);
    return false;
}
