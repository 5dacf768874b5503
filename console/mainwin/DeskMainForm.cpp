#include "DeskMainForm.h"

#include "Documentation.h"
#include "LinkSettings.h"
#include "PasswordDialog.h"
#include "StationRoute.h"
#include "StationSelectDialog.h"
#include "StartupArguments.h"

#include "AsunoSheduleForm.h"
#include "forms/DeviceForm.h"
#include "messages/TC65Consts.h"
#include "protocol/SimpleProtocol.h"
#include "widgets/QtMessageBoxes.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

namespace {

constexpr uint8_t kLogLevel = 1;
constexpr int kLogPaneHeight = 51;
constexpr int kSplitterMinimum = 30;
constexpr std::array<int, 5> kStatusPanelWidths = {70, 200, 250, 250, 50};

template <typename T>
T& OrOwn(T* given, std::unique_ptr<T>& own, std::unique_ptr<T> fallback) {
    if (given)
        return *given;
    own = std::move(fallback);
    return *own;
}

QIcon ReadyIcon(bool ready) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(ready ? QColor(40, 180, 60) : QColor(160, 160, 160));
    painter.setPen(QPen(QColor(90, 90, 90), 1.5));
    painter.drawEllipse(QRectF(4, 4, 24, 24));
    return QIcon(pixmap);
}

}  // namespace

TDeskMainForm::TDeskMainForm(TDeskServices services, QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      boxes_(OrOwn<IMessageBoxes>(services_.Boxes, ownBoxes_, std::make_unique<TQtMessageBoxes>(this))),
      passwords_(OrOwn<IPasswordStore>(services_.Passwords, ownPasswords_, std::make_unique<TKeyringPasswordStore>())),
      starter_(OrOwn<IProgramStarter>(services_.Starter, ownStarter_, std::make_unique<TQtProgramStarter>())),
      host_(*this, environment_),
      routeSetup_(host_) {
    setObjectName(QStringLiteral("DeskMainForm"));
    setWindowTitle(kProgramTitle);
    environment_.SetErrorBox([this](const QString& text) { boxes_.ShowErrorMessage(text); });
    host_.SetRouteSetup(&routeSetup_);

    BuildWindow();
    SetReadyIndicator(false);
    ReadSettings();
    log_ = std::make_unique<TLoger>(QString(), logLines_.get());
    UpdateRouteCommand();

    startTimer_.setSingleShot(true);
    startTimer_.setInterval(kStartDelayMs);
    connect(&startTimer_, &QTimer::timeout, this, &TDeskMainForm::StartTimerTimer);
    if (services_.StartTimer)
        startTimer_.start();
}

TDeskMainForm::~TDeskMainForm() {
    // The link may still report while the widgets go; it must find nothing.
    host_.State().LinkClosing = true;
    host_.ClosePort();
}

// ---------------------------------------------------------------- creation

void TDeskMainForm::ReadSettings() {
    settingsPath_ = DeskSettingsPath(services_.ProgramFolder);
    TIniFile ini;
    ini.Load(settingsPath_);  // a missing file gives every default
    settings_ = ReadDeskSettings(ini, services_.ProgramFolder);

    ApplyLinkSettings(settings_, host_.State(), host_.PortSettings());
    ApplyFeatureSwitches();
    host_.ProtocolObject().SetMaxPacketData(kMaxPacketData);
    Command(QStringLiteral("dxBarButton28"))->setChecked(settings_.Others.LogListBox);
    ApplyLogPane(settings_.Others.LogListBox);
    Command(QStringLiteral("NRefreshSave"))->setChecked(settings_.Others.NRefreshSave);

    const auto& view = settings_.View;
    setGeometry(view.Left, view.Top, view.Width, view.Height);
    if (view.Maximize)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TDeskMainForm::ApplyFeatureSwitches() {
    serviceRows_ = !settings_.Others.DisableExclusive;
    // The lighting parameters and the schedule window exist only in the
    // lighting mode.
    SetAsunoMode(settings_.Others.AsunoMode);
    Command(QStringLiteral("dxBarButtonAsunoShedule"))->setVisible(settings_.Others.AsunoMode);
}

void TDeskMainForm::ApplyLogPane(bool shown) {
    logListBox_->setVisible(shown);
}

// ------------------------------------------------------------------- layout

void TDeskMainForm::BuildWindow() {
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("MdiArea"));
    mdiArea_->setBackground(QColor(128, 128, 128));

    logListBox_ = new QPlainTextEdit(this);
    logListBox_->setObjectName(QStringLiteral("LogListBox"));
    logListBox_->setReadOnly(true);
    logListBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logListBox_->setMinimumHeight(kSplitterMinimum);
    logLines_ = std::make_unique<TPlainTextLogLines>(logListBox_);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    splitter_->setHandleWidth(2);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(mdiArea_);
    splitter_->addWidget(logListBox_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setSizes({600, kLogPaneHeight});
    setCentralWidget(splitter_);

    BuildMenus();
    BuildToolBars();
    BuildStatusBar();
}

QAction* TDeskMainForm::AddCommand(QMenu* menu, const QString& name, const QString& caption,
                                   std::function<void()> handler) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (menu)
        menu->addAction(action);
    if (handler)
        connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    return action;
}

QAction* TDeskMainForm::Command(const QString& name) const { return findChild<QAction*>(name); }

void TDeskMainForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* control = bar->addMenu(QStringLiteral("Управление"));
    QMenu* tools = bar->addMenu(QStringLiteral("Инструменты"));
    QMenu* settings = bar->addMenu(QStringLiteral("Настройки"));
    QMenu* view = bar->addMenu(QStringLiteral("Вид"));
    helpMenu_ = bar->addMenu(QStringLiteral("П&омощь"));
    mainMenus_ = {control, tools, settings, view, helpMenu_};
    tools->setObjectName(QStringLiteral("mTools"));
    helpMenu_->setObjectName(QStringLiteral("N11"));

    AddCommand(control, QStringLiteral("dxBarButtonAsunoShedule"), QStringLiteral("АСУ НО Расписание"),
               [this] { ShowAsunoShedule(); });

    // The port dialog is not part of the program yet; its item stays off.
    AddCommand(settings, QStringLiteral("N8"), QStringLiteral("Пароль"), [this] { PasswordClick(); });
    AddCommand(settings, QStringLiteral("ComMnu"), QStringLiteral("Настройка порта"))->setEnabled(false);
    AddCommand(settings, QStringLiteral("N3"), QStringLiteral("Положить трубку"), [this] { host_.HangUp(); });
    AddCommand(settings, QStringLiteral("dxBarButton64"), QStringLiteral("Освободить порт"),
               [this] { host_.ClosePort(); });
    settings->addSeparator();
    QAction* refresh = AddCommand(settings, QStringLiteral("NRefreshSave"), QStringLiteral("Обновление при записи"));
    refresh->setCheckable(true);
    connect(refresh, &QAction::toggled, this,
            [this](bool checked) { host_.State().SelectedState.RefreshAfterWrite = checked; });

    QAction* logPane = AddCommand(view, QStringLiteral("dxBarButton28"), QStringLiteral("Панель ЛОГа"));
    logPane->setCheckable(true);
    connect(logPane, &QAction::toggled, this, &TDeskMainForm::ApplyLogPane);
    view->addSeparator();
    AddCommand(view, QStringLiteral("N29"), QStringLiteral("Окна каскадом"), [this] { mdiArea_->cascadeSubWindows(); });
    AddCommand(view, QStringLiteral("N30"), QStringLiteral("Окна сверху-вниз"),
               [this] { TileChildren(TTileDirection::TopToBottom); });
    AddCommand(view, QStringLiteral("dxBarButton35"), QStringLiteral("Окна слева-направо"),
               [this] { TileChildren(TTileDirection::LeftToRight); });
    view->addSeparator();
    QAction* next = AddCommand(view, QStringLiteral("dxBarButton36"), QStringLiteral("Следующее"),
                               [this] { mdiArea_->activateNextSubWindow(); });
    next->setShortcut(Qt::Key_F6);
    AddCommand(view, QStringLiteral("N34"), QStringLiteral("Закрыть все окна"), [this] { CloseAllChildren(); });

    AddCommand(helpMenu_, QStringLiteral("About"), QStringLiteral("О программе"), [this] { AboutClick(); });
}

void TDeskMainForm::BuildToolBars() {
    QToolBar* requests = addToolBar(QStringLiteral("Панель запросов"));
    requests->setObjectName(QStringLiteral("RequestsBar"));
    requests->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    requests->setMovable(false);
    auto add = [&](const QString& name, const QString& caption, QKeySequence key,
                   std::function<void()> handler) {
        QAction* action = AddCommand(nullptr, name, caption, std::move(handler));
        action->setShortcut(key);
        requests->addAction(action);
        return action;
    };
    add(QStringLiteral("dxBarLargeButton5"), QStringLiteral("Запись"), Qt::Key_F2,
        [this] { DispatchToActiveChild([](IDeviceForm& form) { form.WriteToDevice(); }); });
    add(QStringLiteral("dxBarLargeButton3"), QStringLiteral("Обновить"), Qt::Key_F5,
        [this] { DispatchToActiveChild([](IDeviceForm& form) { form.ReadFromDevice(); }); });
    add(QStringLiteral("dxBarLargeButton2"), QStringLiteral("Стоп"), Qt::Key_F12, [this] { RunStopCommand(); })
        ->setEnabled(false);
    requests->addSeparator();
    add(QStringLiteral("dxBarLargeButton4"), QStringLiteral("Сохранить"), {},
        [this] { DispatchToActiveChild([](IDeviceForm& form) { form.ExportToFile(efText); }); });
    requests->addSeparator();
    add(QStringLiteral("dxBarLargeButton6"), QStringLiteral("Печать"), {},
        [this] { DispatchToActiveChild([](IDeviceForm& form) { form.Print(); }); });
    add(QStringLiteral("dxBarLargeButton7"), QStringLiteral("Просмотр"), {},
        [this] { DispatchToActiveChild([](IDeviceForm& form) { form.Preview(); }); });
    requests->addSeparator();
    auto* spacer = new QWidget(requests);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    requests->addWidget(spacer);
    QAction* state = add(QStringLiteral("dxbState"), QStringLiteral("Готовность"), {},
                         [this] { SetReadyIndicator(false); });
    state->setVisible(false);

    addToolBarBreak();
    QToolBar* object = addToolBar(QStringLiteral("Панель объекта"));
    object->setObjectName(QStringLiteral("ObjectBar"));
    object->setMovable(false);
    object->addAction(AddCommand(nullptr, QStringLiteral("dxBarButton63"), QStringLiteral("Контроллер"),
                                 [this] { ControllerClick(); }));
    stationName_ = new QLabel(kNoStationCaption, object);
    stationName_->setObjectName(QStringLiteral("dxBarStatic3"));
    stationName_->setContentsMargins(8, 0, 8, 0);
    object->addWidget(stationName_);
    object->addSeparator();
    // The route list dialog is not part of the program yet: the button shows
    // the chosen route.
    object->addAction(AddCommand(nullptr, QStringLiteral("dxBarButton1"), kRouteCaption));
}

void TDeskMainForm::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    for (size_t i = 0; i < statusPanels_.size(); ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFixedWidth(kStatusPanelWidths[i]);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusPanels_[i] = panel;
        if (i == 2) {
            progressBar_ = new QProgressBar(bar);
            progressBar_->setObjectName(QStringLiteral("ProgressBar"));
            progressBar_->setRange(0, 100);
            progressBar_->setValue(0);
            progressBar_->setTextVisible(false);
            progressBar_->setFixedWidth(kStatusPanelWidths[i]);
            bar->addWidget(progressBar_);
            panel->hide();
            continue;
        }
        bar->addWidget(panel, i == statusPanels_.size() - 1 ? 1 : 0);
    }
    statusPanels_[0]->setAlignment(Qt::AlignCenter);
}

QString TDeskMainForm::StatusPanelText(int panel) const { return statusPanels_.at(size_t(panel))->text(); }
QString TDeskMainForm::StationCaption() const { return stationName_->text(); }

// ------------------------------------------------------------------ start-up

void TDeskMainForm::StartTimerTimer() {
    startTimer_.stop();
    if (host_.State().LinkClosing) {
        close();
        return;
    }
    const QString folder = host_.State().PathCollection.ConfigDB;
    bool handedOver = false;
    std::optional<TStancDescription> station = ChooseStationFromArguments(handedOver);
    if (handedOver)
        return;
    // An Id that names no station loads none and shows no dialog.
    const std::optional<int32_t> id = StationIdArgument(services_.Arguments);
    if (!id || *id < 0) {
        station = RunStationDialog();
        if (!station) {
            // Without a station the program stays usable: the tables and the
            // documentation are still there for a later choice.
            SetDatabasePath(folder);
            BuildDocumentationMenu();
            return;
        }
        if (!CheckStationType(*station, false))
            return;
    }
    try {
        if (station)
            LoadStationRoute(*station);
    } catch (const std::exception&) {
        boxes_.ShowError(kDatabaseErrorText);
    }
    host_.AskPassword(false);
    SetDatabasePath(folder);
    BuildDocumentationMenu();
    if (host_.GetPortType() == ptSerial)
        host_.OpenPort();
}

std::optional<TStancDescription> TDeskMainForm::ChooseStationFromArguments(bool& handedOver) {
    const std::optional<int32_t> id = StationIdArgument(services_.Arguments);
    if (!id || *id < 0)
        return std::nullopt;
    std::optional<TStancDescription> station;
    try {
        TStationChooser chooser(host_.State().PathCollection.ConfigDB, services_.ProgramFolder, boxes_);
        station = chooser.Find(*id);
    } catch (const std::exception&) {
        return std::nullopt;  // an unreadable table counts as an unknown station
    }
    if (station && !CheckStationType(*station, false)) {
        handedOver = true;
        return std::nullopt;
    }
    return station;
}

std::optional<TStancDescription> TDeskMainForm::RunStationDialog() {
    TStationChooser chooser(host_.State().PathCollection.ConfigDB, services_.ProgramFolder, boxes_);
    if (services_.SelectStation)
        return services_.SelectStation(chooser);
    return SelectStation(chooser, boxes_, this);
}

bool TDeskMainForm::CheckStationType(const TStancDescription& station, bool ask) {
    if (station.Typ == kOwnStationType)
        return true;
    if (ask && boxes_.Show({QStringLiteral("Предупреждение"),
                            QStringLiteral("Выбранная станция другого типа. Загрузить для нее программу?"),
                            TMessageIcon::Warning, TMessageButtons::YesNo}) != TMessageAnswer::Yes)
        return false;
    host_.ClosePort();
    const TProgramStart start = HandOverStart(station, services_.ProgramFolder);
    if (starter_.StartDetached(start)) {
        close();
        return false;
    }
    // Closing after a failed start would leave the operator with nothing:
    // say so and stay.
    boxes_.ShowError(HandOverFailedText(start.Program));
    return false;
}

void TDeskMainForm::LoadStationRoute(const TStancDescription& station) {
    host_.State().SelectedState.Station = station;
    if (station.Num < 0)
        return;
    stationName_->setText(station.Name);
    const TStationRoute route = ReadStationRoute(host_.State().PathCollection.ConfigDB, station.Id);
    Command(QStringLiteral("dxBarButton1"))->setText(route.RouteCaption);
    TNetConnectData& net = host_.PortSettings().Net;
    if (net.IPAddress != route.Net.IPAddress || net.IPPort != route.Net.IPPort) {
        // A TCP link still open to the last station must reconnect.
        if (host_.GetPortType() == ptTcp)
            host_.ClosePort();
        net = route.Net;
    }
    UpdateRouteCommand();
}

void TDeskMainForm::SetDatabasePath(const QString& folder) {
    TPathCollection& paths = host_.State().PathCollection;
    paths.ConfigDB = folder;
    paths.Path3.clear();
}

void TDeskMainForm::BuildDocumentationMenu() {
    for (const TDocumentItem& item : DocumentationItems(services_.ProgramFolder)) {
        if (item.BeginGroup)
            helpMenu_->addSeparator();
        auto* action = helpMenu_->addAction(item.Caption);
        action->setObjectName(QStringLiteral("Document"));
        action->setData(item.Path);
        connect(action, &QAction::triggered, this, [this, path = item.Path] {
            if (services_.OpenDocument)
                services_.OpenDocument(path);
            else
                QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        });
    }
}

void TDeskMainForm::UpdateRouteCommand() {
    const bool stationLoaded = host_.State().SelectedState.Station.Num >= 0;
    Command(QStringLiteral("dxBarButton1"))->setEnabled(stationLoaded && viewCommandsEnabled_);
}

// ----------------------------------------------------------------- commands

void TDeskMainForm::ControllerClick() {
    const std::optional<TStancDescription> station = RunStationDialog();
    if (!station || !CheckStationType(*station, true))
        return;
    try {
        LoadStationRoute(*station);
    } catch (const std::exception&) {
        boxes_.ShowError(kDatabaseErrorText);
    }
}

void TDeskMainForm::PasswordClick() { RunPasswordDialog(host_.State().DevicePassword); }

void TDeskMainForm::DispatchToActiveChild(const std::function<void(IDeviceForm&)>& operation) {
    QMdiSubWindow* active = mdiArea_->activeSubWindow();
    if (!active)
        return;
    if (auto* form = dynamic_cast<IDeviceForm*>(active->widget()))
        operation(*form);
    else
        boxes_.Show({kProgramTitle, QStringLiteral("Форма не поддерживает эту операцию")});
}

void TDeskMainForm::TileChildren(TTileDirection direction) {
    QList<QMdiSubWindow*> children;
    for (QMdiSubWindow* child : mdiArea_->subWindowList())
        if (!child->isMinimized() && child->isVisible())
            children.append(child);
    const std::vector<QRect> strips = TileStrips(mdiArea_->viewport()->rect(), int(children.size()), direction);
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->showNormal();
        children[i]->setGeometry(strips[size_t(i)]);
    }
}

void TDeskMainForm::CloseAllChildren() {
    // Every child applies its own close rule, so a busy window stays open;
    // the active one goes last.
    QMdiSubWindow* active = mdiArea_->activeSubWindow();
    for (QMdiSubWindow* child : mdiArea_->subWindowList())
        if (child != active)
            child->close();
    if (active)
        active->close();
}

void TDeskMainForm::ShowAsunoShedule() {
    ShowAsunoSheduleForm(mdiArea_, &host_, host_.State().SelectedState);
}

void TDeskMainForm::AboutClick() {
    QMessageBox::about(this, QStringLiteral("О программе"), kProgramTitle);
}

// ---------------------------------------------------------------- link host

void TDeskMainForm::SetClockText(const QString& text) { statusPanels_[0]->setText(text); }
void TDeskMainForm::SetPortText(const QString& text) { statusPanels_[1]->setText(text); }
void TDeskMainForm::SetStatusText(const QString& text) { statusPanels_[3]->setText(text); }
void TDeskMainForm::SetProgressPosition(int percent) { progressBar_->setValue(percent); }

void TDeskMainForm::AddLog(int level, const QString& text) {
    if (log_)
        log_->Add(text, static_cast<uint8_t>(level));
}

// The packet log window is not part of the program yet; nothing shows the
// raw blocks.
void TDeskMainForm::LogRawBlock(const QString&, const QByteArray&) {}

void TDeskMainForm::RunStopCommand() {
    TLinkState& state = host_.State();
    if (state.SelectedState.AutoPoll) {
        state.SelectedState.AutoPoll = false;
        state.SelectedState.ContinuousPoll = false;
        SetToolButtonEnabled(TToolButton::Stop, false);
        SetToolButtonEnabled(TToolButton::AutoPoll, true);
    }
    if (state.LinkBusy)
        state.LinkAbort = true;
}

void TDeskMainForm::EnableViewCommands(bool enabled) {
    viewCommandsEnabled_ = enabled;
    for (QMenu* menu : mainMenus_)
        menu->menuAction()->setEnabled(enabled);
    Command(QStringLiteral("dxBarButton63"))->setEnabled(enabled);
    UpdateRouteCommand();
}

void TDeskMainForm::SetToolButtonEnabled(TToolButton button, bool enabled) {
    static const QHash<TToolButton, QString> names = {
        {TToolButton::Stop, QStringLiteral("dxBarLargeButton2")},
        {TToolButton::AutoPoll, QStringLiteral("dxBarLargeButton1")},
        {TToolButton::Refresh, QStringLiteral("dxBarLargeButton3")},
        {TToolButton::Write, QStringLiteral("dxBarLargeButton5")},
        {TToolButton::Save, QStringLiteral("dxBarLargeButton4")},
        {TToolButton::Print, QStringLiteral("dxBarLargeButton6")},
        {TToolButton::Preview, QStringLiteral("dxBarLargeButton7")},
    };
    if (QAction* action = Command(names.value(button)))
        action->setEnabled(enabled);
}

bool TDeskMainForm::ContinuousButtonDown() { return false; }

void TDeskMainForm::ShowErrorMessage(const QString& text) { boxes_.ShowErrorMessage(text); }

void TDeskMainForm::RunPasswordDialog(TDevicePassword& password) {
    if (services_.AskPassword)
        services_.AskPassword(password);
    else
        AskControllerPassword(password, passwords_, settings_.Others.DefaultPassword, boxes_, this);
}

void TDeskMainForm::SetHostEnabled(bool enabled) { setEnabled(enabled); }

void TDeskMainForm::SetReadyIndicator(bool ready) {
    ready_ = ready;
    Command(QStringLiteral("dxbState"))->setIcon(ReadyIcon(ready));
}

void TDeskMainForm::SetReadyIndicatorVisible(bool visible) { Command(QStringLiteral("dxbState"))->setVisible(visible); }

void TDeskMainForm::ShowCountdownMessage(const QString& text, const QString& caption, const QString& buttonText,
                                         int seconds) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::NoButton, this);
    QPushButton* button = box.addButton(buttonText, QMessageBox::AcceptRole);
    int left = seconds;
    QTimer tick;
    auto show = [&] { button->setText(QStringLiteral("%1 (%2)").arg(buttonText).arg(left)); };
    connect(&tick, &QTimer::timeout, &box, [&] {
        if (--left <= 0)
            box.accept();
        show();
    });
    show();
    tick.start(1000);
    box.exec();
}

// ------------------------------------------------------------------ closing

void TDeskMainForm::closeEvent(QCloseEvent* event) {
    TLinkState& state = host_.State();
    if (!state.LinkClosing) {
        RunStopCommand();  // ends auto-poll, asks a running request to stop
        if (state.ModemSettings.ModemState == msConnected)
            routeSetup_.CloseRoute();
    }
    state.LinkClosing = true;
    // A request still waiting inside the link would come back to a released
    // port and log: wait for it to end and try again.
    if (state.LinkBusy) {
        event->ignore();
        startTimer_.start();
        return;
    }
    if (state.ModemSettings.ModemState == msConnected)
        routeSetup_.CloseRoute();
    host_.ClosePort();
    WriteSettings();
    mdiArea_->closeAllSubWindows();
    event->accept();
}

void TDeskMainForm::WriteSettings() {
    const QRect bounds = isMaximized() ? normalGeometry() : geometry();
    settings_.View = {bounds.left(), bounds.top(), bounds.height(), bounds.width(), isMaximized()};
    CollectLinkSettings(host_.State(), host_.PortSettings(), settings_);
    settings_.Others.LogListBox = Command(QStringLiteral("dxBarButton28"))->isChecked();
    settings_.Others.NRefreshSave = Command(QStringLiteral("NRefreshSave"))->isChecked();

    TIniFile ini;
    ini.Load(settingsPath_);  // keys we never write keep what the file holds
    WriteDeskSettings(ini, settings_);
    QString error;
    if (!ini.Save(settingsPath_, &error))
        boxes_.ShowError(error);
}
