#include "DeskMainForm.h"

#include "Documentation.h"
#include "LinkSettings.h"
#include "PasswordDialog.h"
#include "StartupArguments.h"
#include "StationRoute.h"
#include "StationSelectDialog.h"
#include "host/VirtualPort.h"

#include "AsunoSheduleForm.h"
#include "datetime/DateTimeForm.h"
#include "devices/MdiChildFrame.h"
#include "devices/QtPollTimer.h"
#include "events/EventsForm.h"
#include "forms/DeviceForm.h"
#include "messages/TC65Consts.h"
#include "params/ParamsForm.h"
#include "protocol/SimpleProtocol.h"
#include "widgets/QtMessageBoxes.h"

#include <QActionGroup>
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
#include <QToolButton>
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

// The userware start writes its AT command straight to the serial line: a
// request packet goes out on the serial port as its bytes stand.
class THostSerialCommandPort : public ISerialCommandPort {
public:
    explicit THostSerialCommandPort(TLinkHost& host) : host_(host) {}
    bool ReachesModule() override { return host_.LineAbilities().ReachesModule; }
    bool IsOpen() override { return host_.PortOpen(); }
    bool Open() override { return host_.OpenPort(); }
    bool Write(const QByteArray& bytes, QString& error) override {
        TLinkPacket packet;
        packet.Count = int32_t(std::min<qsizetype>(bytes.size(), TLinkPacket::kBytesSize));
        std::copy_n(bytes.constData(), packet.Count, packet.Bytes.begin());
        if (host_.TransmitPacket(packet))
            return true;
        error = QStringLiteral("Не удалось записать в СОМ-порт.");
        return false;
    }

private:
    TLinkHost& host_;
};

// The names of the items that mirror the command model.
const QHash<TConsoleCommand, QString>& CommandItemNames() {
    static const QHash<TConsoleCommand, QString> names = {
        {TConsoleCommand::Write, QStringLiteral("dxBarLargeButton5")},
        {TConsoleCommand::Refresh, QStringLiteral("dxBarLargeButton3")},
        {TConsoleCommand::Stop, QStringLiteral("dxBarLargeButton2")},
        {TConsoleCommand::Save, QStringLiteral("dxBarLargeButton4")},
        {TConsoleCommand::Print, QStringLiteral("dxBarLargeButton6")},
        {TConsoleCommand::Preview, QStringLiteral("dxBarLargeButton7")},
        {TConsoleCommand::AutoPoll, QStringLiteral("dxBarLargeButton1")},
        {TConsoleCommand::Controller, QStringLiteral("dxBarButton63")},
    };
    return names;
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
    BuildDeviceCommands();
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
    supportPage_ = ini.ReadString(u"Others", u"SupportPage", QString());

    ApplyLinkSettings(settings_, host_.State(), host_.PortSettings());
    // The virtual port's pipe belongs to the device pool the command line names.
    host_.PortSettings().Virtual.PoolNumber = DevicePoolNumber(services_.Arguments);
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

void TDeskMainForm::ApplyLogPane(bool shown) { logListBox_->setVisible(shown); }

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

QMenu* TDeskMainForm::Menu(const QString& title) const {
    for (QMenu* menu : mainMenus_)
        if (menu->title() == title)
            return menu;
    return nullptr;
}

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

    BuildControlMenu(control);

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
    auto add = [&](const QString& name, const QString& caption, QKeySequence key, std::function<void()> handler) {
        QAction* action = AddCommand(nullptr, name, caption, std::move(handler));
        action->setShortcut(key);
        requests->addAction(action);
        return action;
    };
    add(QStringLiteral("dxBarLargeButton5"), QStringLiteral("Запись"), Qt::Key_F2, [this] { dispatch_->Write(); });
    add(QStringLiteral("dxBarLargeButton3"), QStringLiteral("Обновить"), Qt::Key_F5, [this] { dispatch_->Refresh(); });
    add(QStringLiteral("dxBarLargeButton2"), QStringLiteral("Стоп"), Qt::Key_F12, [this] {
        autoPoll_->Stop();
    })->setEnabled(false);
    requests->addSeparator();

    // "Сохранить" opens its menu of export formats; "Как XML" is never shown.
    QAction* save = add(QStringLiteral("dxBarLargeButton4"), QStringLiteral("Сохранить"), {}, {});
    auto* formats = new QMenu(this);
    formats->setObjectName(QStringLiteral("dxBarPopupMenu2"));
    const std::pair<const char*, TExportFormat> exports[] = {{"dxBarButton29", efText},
                                                             {"dxBarButton30", efHtml},
                                                             {"dxBarButton31", efSpreadsheet},
                                                             {"dxBarButton69", efXml}};
    const QString exportCaptions[] = {QStringLiteral("Как текст"), QStringLiteral("Файл HTML"),
                                      QStringLiteral("Таблица Excel"), QStringLiteral("Как XML")};
    for (size_t i = 0; i < std::size(exports); ++i) {
        const TExportFormat format = exports[i].second;
        AddCommand(formats, QLatin1String(exports[i].first), exportCaptions[i], [this, format] {
            dispatch_->Export(format);
        })->setVisible(format != efXml);
    }
    save->setMenu(formats);
    if (auto* button = qobject_cast<QToolButton*>(requests->widgetForAction(save)))
        button->setPopupMode(QToolButton::InstantPopup);
    requests->addSeparator();
    add(QStringLiteral("dxBarLargeButton6"), QStringLiteral("Печать"), {}, [this] { dispatch_->Print(); });
    add(QStringLiteral("dxBarLargeButton7"), QStringLiteral("Просмотр"), {}, [this] { dispatch_->Preview(); });
    requests->addSeparator();

    // "Автоопрос" with its drop-down of periods, one checked.
    QAction* autoPoll = add(QStringLiteral("dxBarLargeButton1"), QStringLiteral("Автоопрос"), Qt::Key_F9,
                            [this] { autoPoll_->Start(); });
    auto* periods = new QMenu(this);
    periods->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    auto* periodGroup = new QActionGroup(periods);
    for (size_t i = 0; i < AutoPollPeriods().size(); ++i) {
        QAction* period = periods->addAction(AutoPollPeriods()[i].caption);
        period->setObjectName(QStringLiteral("AutoPollPeriod%1").arg(i));
        period->setCheckable(true);
        period->setChecked(i == 0);
        periodGroup->addAction(period);
        connect(period, &QAction::triggered, this, [this, i] { autoPoll_->SelectPeriod(i); });
    }
    autoPoll->setMenu(periods);
    if (auto* button = qobject_cast<QToolButton*>(requests->widgetForAction(autoPoll)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    auto* spacer = new QWidget(requests);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    requests->addWidget(spacer);
    QAction* state =
        add(QStringLiteral("dxbState"), QStringLiteral("Готовность"), {}, [this] { SetReadyIndicator(false); });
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

    // The device commands that have no menu item: hidden at start, shown from
    // the context menu of the tool-bar area.
    QToolBar* device = addToolBar(QStringLiteral("Команды устройства"));
    device->setObjectName(QStringLiteral("DeviceCommandsBar"));
    device->addAction(AddDeviceCommand(nullptr, QStringLiteral("dxBarButtonGC"), QStringLiteral("Сборка мусора"),
                                       &TDeviceCommands::GarbageCollection));
    device->addAction(AddDeviceCommand(nullptr, QStringLiteral("dxBarButtonPowerOff"), QStringLiteral("Выключение"),
                                       &TDeviceCommands::PowerOff));
    device->addAction(AddDeviceCommand(nullptr, QStringLiteral("dxBarButtonRestart"), QStringLiteral("Перезагрузка"),
                                       &TDeviceCommands::Restart));
    device->addAction(AddDeviceCommand(nullptr, QStringLiteral("dxBarButtonSetEthalon"),
                                       QStringLiteral("Принять параметры как эталонные"),
                                       &TDeviceCommands::SetEthalon));
    device->addAction(AddCommand(nullptr, QStringLiteral("dxBarButtonStartApp"),
                                 QStringLiteral("Запуск (только через COM-порт)"),
                                 [this] { deviceCommands_->StartUserware(*commandPort_); }));
    device->hide();
}

QAction* TDeskMainForm::AddDeviceCommand(QMenu* menu, const QString& name, const QString& caption,
                                         void (TDeviceCommands::*command)()) {
    return AddCommand(menu, name, caption, [this, command] { ((*deviceCommands_).*command)(); });
}

void TDeskMainForm::BuildControlMenu(QMenu* control) {
    AddCommand(control, QStringLiteral("N10"), QStringLiteral("Дата и время"),
               [this] { ShowDateTimeForm(*mdiArea_, DeviceContext(), localClock_); });
    AddDeviceCommand(control, QStringLiteral("dxBarButtonTimeSync"), QStringLiteral("Синхронизация по серверам"),
                     &TDeviceCommands::TimeSync);
    AddDeviceCommand(control, QStringLiteral("dxbItvSetTime"), QStringLiteral("Установка времени на ИТВ"),
                     &TDeviceCommands::ItvSetTime);
    control->addSeparator();
    AddCommand(control, QStringLiteral("dxBarButtonParams"), QStringLiteral("Параметры и статистика"), [this] {
        ShowParamsForm(*mdiArea_, DeviceContext(), serviceRows_, host_.State().SelectedState, supportPage_,
                       ParamsEnvironment());
    });
    control->addSeparator();
    QMenu* registrators = control->addMenu(QStringLiteral("Регистраторы"));
    registrators->setObjectName(QStringLiteral("dxBarSubItemRegistrators"));
    BuildRegistratorsMenu(registrators);
    control->addSeparator();
    AddDeviceCommand(control, QStringLiteral("dxBarButtonReboot"), QStringLiteral("Горячий перезапуск"),
                     &TDeviceCommands::HotRestart);
    AddDeviceCommand(control, QStringLiteral("dxBarSubItemToggleSim"), QStringLiteral("Переключение SIM-карты"),
                     &TDeviceCommands::ToggleSim);
    control->addSeparator();
    AddCommand(control, QStringLiteral("dxBarButtonAsunoShedule"), QStringLiteral("АСУ НО Расписание"),
               [this] { ShowAsunoShedule(); });
    control->addSeparator();
    AddDeviceCommand(control, QStringLiteral("dxBarButtonColdReset"), QStringLiteral("Холодный перезапуск"),
                     &TDeviceCommands::ColdReset);
}

void TDeskMainForm::BuildRegistratorsMenu(QMenu* registrators) {
    struct TRegistratorItem {
        const char* name;
        QString caption;
        std::vector<uint8_t> numbers;
    };
    const TRegistratorItem items[] = {
        {"dxBarButtonReg0", QStringLiteral("Включение, выключение, перезапуск"), {0}},
        {"dxBarButtonReg1", QStringLiteral("Установка и коррекция времени"), {1}},
        {"dxBarButtonReg2", QStringLiteral("Связь и обмен данными"), {2}},
        {"dxBarButtonReg3", QStringLiteral("Конфигурирование"), {3}},
        {"dxBarButtonReg4", QStringLiteral("Телесигнализация и телеуправление"), {4}},
        {"dxBarButtonReg5", QStringLiteral("Служебные события"), {5}},
        {"dxRegistrAsuno6", QStringLiteral("События АСУНО"), {6}},
        {"dxBarButtonRegAll", QStringLiteral("Все регистраторы"), {0, 1, 2, 3, 4, 5}},
    };
    for (const TRegistratorItem& item : items) {
        if (item.numbers.size() > 1)
            registrators->addSeparator();
        AddCommand(registrators, QLatin1String(item.name), item.caption,
                   [this, caption = item.caption, numbers = item.numbers] {
                       ShowEventsForm(*mdiArea_, DeviceContext(), caption, numbers);
                   });
    }
    registrators->addSeparator();
    AddDeviceCommand(registrators, QStringLiteral("dxBarButtonRegClear"), QStringLiteral("Очистка регистраторов"),
                     &TDeviceCommands::ClearRegistrators);
}

void TDeskMainForm::BuildDeviceCommands() {
    frame_ = std::make_unique<TMdiChildFrame>(
        *mdiArea_, TMdiChildFrame::TFrameUi{
                       [this](const QString& text) {
                           boxes_.Show({kProgramTitle, text});
                       },
                       [this](const QString& text) { SetStatusText(text); }, [](int) {},  // no plug-ins are loaded
                   });
    dispatch_ = std::make_unique<TDeviceDispatch>(*frame_);
    pollTimer_ = std::make_unique<TQtPollTimer>([this] { autoPoll_->Tick(); });
    autoPoll_ = std::make_unique<TAutoPoll>(*frame_, *pollTimer_, host_, commands_);
    commandPort_ = std::make_unique<THostSerialCommandPort>(host_);
    deviceCommands_ = std::make_unique<TDeviceCommands>(TDeviceCommandHost{
        host_, boxes_, host_.State().ProtocolSettings, [this](bool ready) { SetReadyIndicator(ready); },
        [this] { return SetEthalonSettings(host_, host_.State().SelectedState, boxes_); }});
    commands_.SetChangeHandler([this](TConsoleCommand command, bool enabled) { MirrorCommandState(command, enabled); });
}

TParamsEnvironment TDeskMainForm::ParamsEnvironment() {
    TParamsEnvironment environment;
    environment.LinkSettings = &host_.State().ProtocolSettings;
    return environment;
}

void TDeskMainForm::MirrorCommandState(TConsoleCommand command, bool enabled) {
    const int menu = int(command) - int(TConsoleCommand::MenuControl);
    if (menu >= 0 && menu < int(mainMenus_.size()))
        mainMenus_[size_t(menu)]->menuAction()->setEnabled(enabled);
    else if (command == TConsoleCommand::Route)
        UpdateRouteCommand();
    else if (QAction* action = Command(CommandItemNames().value(command)))
        action->setEnabled(enabled);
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
    bool stopped = false;
    std::optional<TStancDescription> station = ChooseStationFromArguments(stopped);
    // An Id that names no station loads none and shows no dialog.
    const std::optional<int32_t> id = StationIdArgument(services_.Arguments);
    if (!stopped && (!id || *id < 0)) {
        station = RunStationDialog();
        stopped = !station || !CheckStationType(*station, false);
    }
    if (stopped) {
        // Handed over: the window is closing. Otherwise the program stays
        // usable without a station, with its tables and documentation.
        if (!host_.State().LinkClosing) {
            SetDatabasePath(folder);
            BuildDocumentationMenu();
        }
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
    if (host_.LineAbilities().OpensAtStart)
        host_.OpenPort();
}

std::optional<TStancDescription> TDeskMainForm::ChooseStationFromArguments(bool& stopped) {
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
        stopped = true;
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
        // A connection still open to the last station's address must be made again.
        if (host_.LineAbilities().FollowsStationAddress)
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
    Command(QStringLiteral("dxBarButton1"))->setEnabled(stationLoaded && commands_.IsEnabled(TConsoleCommand::Route));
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

void TDeskMainForm::ShowAsunoShedule() { ShowAsunoSheduleForm(mdiArea_, &host_, host_.State().SelectedState); }

void TDeskMainForm::AboutClick() { QMessageBox::about(this, QStringLiteral("О программе"), kProgramTitle); }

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
// raw blocks or the virtual port's records.
void TDeskMainForm::LogRawBlock(const QString&, const QByteArray&) {}

void TDeskMainForm::LogPacket(const TLinkPacket&, TPacketDirection) {}

void TDeskMainForm::RunStopCommand() { autoPoll_->Stop(); }

void TDeskMainForm::EnableViewCommands(bool enabled) { commands_.EnableViewCommands(enabled); }

void TDeskMainForm::SetToolButtonEnabled(TToolButton button, bool enabled) {
    commands_.SetToolButtonEnabled(button, enabled);
}

bool TDeskMainForm::ContinuousButtonDown() { return AutoPollPeriods()[autoPoll_->SelectedPeriod()].continuous; }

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
