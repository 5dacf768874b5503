/*
 * Builds the lighting cabinet window and shows the cabinet's state word on a mimic drawn in code.
 * The mimic is one background picture painted with every indicator in its active look. Over it
 * sits one label per indicator bit, holding that indicator's resting look. ShowLightingState hides
 * or shows each label as IndicatorShown decides, and a hidden label lets the active look show
 * through. FillContactorList takes the cabinet type, fills the radio buttons whose checked id the
 * switch buttons pass to the logic, and moves a mask over the contactors that type lacks.
 * ShowOutLighteningForm reads the cabinet first and calls both before the window is shown.
 */
#include "lighting/OutLighteningForm.h"

#include "devices/ScrolledContent.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// content_ is fixed to this size, so the mimic's absolute places never move; a smaller child
// window scrolls the content instead.
constexpr QSize kClientSize(276, 311);
// Radio buttons per row in the contactor group: contactor k goes to row k / 3, column k % 3, so
// the fifth one (k = 4) sits at row 1, column 1.
constexpr int kContactorColumns = 3;
constexpr int kContactorSide = 49;
// Height of the strip the mask covers when it sits below contactor 3.
constexpr int kMaskBelowHeight = 3;

// The mimic in the group's coordinates. The contactor indicators stand in
// one column, contactor 1 at the top.
constexpr QRect kMimic(4, 16, 268, 190);
constexpr int kColumnLeft = 124;
constexpr int kColumnTop = 22;
// Contactor k stands at top 22 + 49 k, giving tops 22, 71 and 120, centres at y 46, 95 and 144,
// and a column ending at y 168. These are also bits 0..2 of kIndicatorPlaces, followed by the
// lamps (bits 3..6, at x 246) and the three signs (bits 7..9, along the bottom).
constexpr QRect kContactorPlaces[3] = {{kColumnLeft, kColumnTop, kContactorSide, kContactorSide},
                                       {kColumnLeft, kColumnTop + kContactorSide, kContactorSide, kContactorSide},
                                       {kColumnLeft, kColumnTop + 2 * kContactorSide, kContactorSide, kContactorSide}};
// Where each indicator of the state word stands, by bit.
const QRect kIndicatorPlaces[kCabinetIndicatorCount] = {
    kContactorPlaces[0], kContactorPlaces[1], kContactorPlaces[2], {246, 26, 16, 16},  {246, 50, 16, 16},
    {246, 74, 16, 16},   {246, 98, 16, 16},   {186, 176, 24, 24},  {214, 176, 24, 24}, {242, 176, 24, 24},
};
// kPanel fills every pixmap here, so an indicator's picture blends into the background around it.
const QColor kPanel(232, 232, 222);
const QColor kOn(220, 40, 40);
const QColor kOff(150, 150, 150);
const QColor kLit(250, 220, 60);

// The contacts of a contactor: closed (on) or open.
void DrawContactor(QPainter& p, const QRect& place, bool on) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(on ? kOn : kPanel);
    p.drawRect(place.adjusted(2, 2, -3, -3));
    p.setPen(QPen(on ? Qt::white : Qt::black, 2));
    const int cx = place.center().x();
    // Two fixed contact stubs lie left and right of the centre, 30 pixels below the top. The blade
    // between them lies flat when closed and rises 8 pixels at its right end when open.
    p.drawLine(cx - 14, place.top() + 30, cx - 6, place.top() + 30);
    p.drawLine(cx + 6, place.top() + 30, cx + 14, place.top() + 30);
    if (on)
        p.drawLine(cx - 6, place.top() + 30, cx + 6, place.top() + 30);
    else
        p.drawLine(cx - 6, place.top() + 30, cx + 6, place.top() + 22);
    // The font stays set on the painter afterwards, and the pen is left white or black, so a
    // caller that draws lines next sets its own pen.
    QFont font = p.font();
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(place.left(), place.top() + 6, place.width(), 12), Qt::AlignCenter,
               on ? QStringLiteral("ВКЛ") : QStringLiteral("ОТКЛ"));
}

void DrawLamp(QPainter& p, const QRect& place, bool lit) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(lit ? kLit : kOff);
    p.drawEllipse(place.adjusted(1, 1, -2, -2));
}

// The cabinet's mode, door and light sensor: their active look under the
// indicator, their resting look on it.
void DrawSign(QPainter& p, const QRect& place, int bit, bool active) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(active ? kOn : kPanel);
    p.drawRect(place.adjusted(0, 0, -1, -1));
    QFont font = p.font();
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(active ? Qt::white : Qt::black);
    // Rows are bits 7, 8 and 9, and columns are the resting and active looks; bit must lie in 7..9
    // for the row index.
    const char* const texts[3][2] = {{"АВТ", "РУЧ"}, {"ДВ", "ДВ!"}, {"ДС", "ДС!"}};
    p.drawText(place, Qt::AlignCenter, QString::fromUtf8(texts[bit - 7][active ? 1 : 0]));
}

// A breaker symbol, drawn on a line already passing through (x, y): a slanted blade rising from
// that point and a short tick to its right.
void DrawBreaker(QPainter& p, int x, int y) {
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(x, y, x + 8, y - 8);
    p.drawLine(x + 8, y - 3, x + 12, y + 1);
}

// The whole cabinet as it is with every indicator hidden: contactors on,
// lamps lit, the mode manual, the door open, the sensor dark.
QPixmap MimicPicture() {
    // The pixmap covers only kMimic. Translating by its top-left lets every drawing below use the
    // group's coordinates, so contactor 1 at (124, 22) lands at (120, 6) in the pixmap. The label
    // placed at kMimic puts it back.
    QPixmap picture(kMimic.size());
    picture.fill(kPanel);
    QPainter p(&picture);
    p.translate(-kMimic.topLeft());
    p.setPen(QPen(Qt::black, 2));
    // The feeder through QF1 onto the bus, and a branch through QF2..QF4 to
    // each contactor and on to its outgoing line.
    const int bus = 40;
    p.drawLine(12, 30, bus, 30);
    DrawBreaker(p, 18, 30);
    // The bus runs down from the feeder at y 30 to the centre of contactor 3 at y 144.
    p.drawLine(bus, 30, bus, kContactorPlaces[2].center().y());
    for (int k = 0; k < 3; ++k) {
        const int y = kContactorPlaces[k].center().y();
        // The pen is set again on each pass because DrawContactor leaves the painter with its own
        // pen and font.
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(bus, y, kColumnLeft, y);
        DrawBreaker(p, 66, y);
        // This line runs from the contactor's right edge (x 172) out to x 228, short of the lamp
        // column.
        p.drawLine(kContactorPlaces[k].right(), y, 228, y);
        // Drawn closed: this is the look shown whenever the contactor's own label is hidden.
        DrawContactor(p, kContactorPlaces[k], true);
    }
    for (int bit = 3; bit <= 6; ++bit)
        DrawLamp(p, kIndicatorPlaces[bit], true);
    for (int bit = 7; bit <= 9; ++bit)
        DrawSign(p, kIndicatorPlaces[bit], bit, true);
    return picture;
}

// Gives the resting look of one indicator, cut to its place: bits 0..2 an open contactor, 3..6 an
// unlit lamp, 7..9 an inactive sign. The same translation as in MimicPicture keeps the drawing
// functions in group coordinates.
QPixmap IndicatorPicture(int bit) {
    QPixmap picture(kIndicatorPlaces[bit].size());
    picture.fill(kPanel);
    QPainter p(&picture);
    p.translate(-kIndicatorPlaces[bit].topLeft());
    if (bit < 3)
        DrawContactor(p, kIndicatorPlaces[bit], false);
    else if (bit < 7)
        DrawLamp(p, kIndicatorPlaces[bit], false);
    else
        DrawSign(p, kIndicatorPlaces[bit], bit, false);
    return picture;
}

// A street lamp, the sign of the window.
QPixmap StreetLampPicture() {
    QPixmap picture(24, 32);
    picture.fill(kPanel);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.drawLine(6, 31, 6, 6);
    p.drawLine(6, 6, 16, 6);
    p.setBrush(kLit);
    p.drawEllipse(QRectF(12, 7, 9, 6));
    return picture;
}

// Places a label by absolute geometry in its parent, outside any layout; name becomes its object
// name.
QLabel* FixedLabel(QWidget* parent, const char* name, const QString& text, const QRect& where) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(where);
    return label;
}

}  // namespace

// The logic gets the link, the messages and the station. The content holds the station name, the
// contactor row and the mimic, which takes any spare height.
TOutLighteningForm::TOutLighteningForm(const TDeviceWindowContext& context, const TSelectedState& station,
                                       QWidget* parent)
    : TDeviceWindow(context, parent), logic_(context.link, context.messages, station) {
    setObjectName(QStringLiteral("OutLighteningForm"));
    setWindowTitle(QStringLiteral("Управление освещением"));
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("Content"));
    QLabel* panel = NewStationPanel(station.Station.Name);
    panel->setObjectName(QStringLiteral("panStationName"));
    panel->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(panel);
    layout->addWidget(BuildContactors());
    layout->addWidget(BuildMimic(), 1);
    content_->setFixedSize(kClientSize);
    PutInScrollArea(this, content_);
}

// Returns the content's size plus room for both scroll bars. When the window sits in a frame, that
// is bounded by the frame's viewport less the child window's title bar and borders.
QSize TOutLighteningForm::sizeHint() const { return ScrolledSizeHint(this, content_); }

QWidget* TOutLighteningForm::BuildContactors() {
    auto* row = new QWidget(content_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 0, 2, 0);
    rgDiscret_ = new QGroupBox(QStringLiteral("Контакторы "), row);
    rgDiscret_->setObjectName(QStringLiteral("rgDiscret"));
    // The grid is left empty here. FillContactorList fills it once the cabinet type is known and
    // finds it again through layout().
    new QGridLayout(rgDiscret_);
    rgDiscret_->setMinimumHeight(50);
    contactors_ = new QButtonGroup(this);

    switchOn_ = new QPushButton(QStringLiteral("включить"), row);
    switchOn_->setObjectName(QStringLiteral("btnTU10"));
    switchOn_->setToolTip(QStringLiteral("Контактор — включить"));
    // The checked radio's id is the contactor index. SelectedContactor gives -1 when none is
    // checked, and FillContactorList disables both buttons when there is no contactor.
    connect(switchOn_, &QPushButton::clicked, this, [this] { logic_.SwitchOn(SelectedContactor()); });
    switchOff_ = new QPushButton(QStringLiteral("отключить"), row);
    switchOff_->setObjectName(QStringLiteral("btnTU11"));
    switchOff_->setToolTip(QStringLiteral("Контактор — отключить"));
    connect(switchOff_, &QPushButton::clicked, this, [this] { logic_.SwitchOff(SelectedContactor()); });
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(1);
    buttons->addWidget(switchOn_);
    buttons->addWidget(switchOff_);
    layout->addWidget(rgDiscret_, 1);
    layout->addLayout(buttons);
    return row;
}

QLabel* TOutLighteningForm::AddPicture(QWidget* parent, const char* name, const QRect& where, const QPixmap& picture) {
    QLabel* label = FixedLabel(parent, name, QString(), where);
    label->setPixmap(picture);
    return label;
}

QGroupBox* TOutLighteningForm::BuildMimic() {
    auto* group = new QGroupBox(QStringLiteral("  Мнемосхема шкафа ПВ АСУНО "), content_);
    group->setObjectName(QStringLiteral("GroupBox1"));
    // The background shows every indicator in its active look; the labels added after it are
    // stacked above it.
    AddPicture(group, "Image1", kMimic, MimicPicture());
    // A frame round the contactor column: places 0 and 2 united give (124, 22)–(172, 168), widened
    // by 4 on each side.
    auto* cabinet =
        FixedLabel(group, "Shape1", QString(), kContactorPlaces[0].united(kContactorPlaces[2]).adjusted(-4, -4, 4, 4));
    cabinet->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* signals_ =
        FixedLabel(group, "Shape2", QString(), kIndicatorPlaces[3].united(kIndicatorPlaces[6]).adjusted(-3, -3, 3, 3));
    signals_->setFrameStyle(QFrame::Box | QFrame::Plain);
    AddPicture(group, "Image3", QRect(8, 170, 24, 32), StreetLampPicture());

    // Adds one label per indicator in its resting look, stored by bit so ShowLightingState can
    // reach it. A tooltip is set only where the indicator's HintShown is set.
    for (const TCabinetIndicator& indicator : CabinetIndicators()) {
        QLabel* picture =
            AddPicture(group, indicator.Picture, kIndicatorPlaces[indicator.Bit], IndicatorPicture(indicator.Bit));
        if (indicator.HintShown)
            picture->setToolTip(QString::fromUtf8(indicator.Hint));
        indicators_[size_t(indicator.Bit)] = picture;
    }
    const char* contactorNames[] = {"Label4", "Label5", "Label6"};
    const char* breakerNames[] = {"Label7", "Label8", "Label9", "Label10"};
    FixedLabel(group, breakerNames[0], QStringLiteral("QF1"), QRect(10, 34, 28, 14));
    for (int k = 0; k < 3; ++k) {
        const int y = kContactorPlaces[k].center().y();
        FixedLabel(group, contactorNames[k], QStringLiteral("КМ%1").arg(k + 1), QRect(178, y - 20, 30, 14));
        FixedLabel(group, breakerNames[k + 1], QStringLiteral("QF%1").arg(k + 2), QRect(60, y + 4, 28, 14));
    }
    // The outgoing lines are not shown.
    for (int line = 0; line < 3; ++line) {
        // These labels exist only by object name: an empty rect and hide() keep them off the
        // mimic.
        FixedLabel(group, QStringLiteral("Image%1").arg(26 + line).toLatin1().constData(), QString(), {})->hide();
        FixedLabel(group, QStringLiteral("L%1").arg(line + 1).toLatin1().constData(),
                   QStringLiteral("L%1").arg(line + 1), {})
            ->hide();
    }
    // Captions TC3..TC6 sit to the left of the four lamps and carry no object name.
    for (int bit = 3; bit <= 6; ++bit)
        FixedLabel(group, "", QStringLiteral("TC%1").arg(bit), QRect(214, kIndicatorPlaces[bit].top(), 30, 16));
    // Covers the indicators of the contactors the cabinet does not have.
    mask_ = FixedLabel(group, "Image2", QString(),
                       QRect(kColumnLeft, kContactorPlaces[2].bottom() + 2, kContactorSide, kMaskBelowHeight));
    // The mask paints the window background over whatever lies under it. It is made after the
    // indicator labels, so it starts above them. Its first place is the 3-pixel strip from y 170
    // below contactor 3, until FillContactorList moves it.
    mask_->setAutoFillBackground(true);
    // The date and time of the last shown state, filled by ShowLightingState.
    date_ = FixedLabel(group, "Label11", QString(), QRect(40, 172, 80, 14));
    time_ = FixedLabel(group, "Label12", QString(), QRect(40, 188, 80, 14));
    return group;
}

// The date and time are those of this call, not values from the device.
void TOutLighteningForm::ShowLightingState(uint32_t state) {
    const QDateTime now = QDateTime::currentDateTime();
    date_->setText(now.toString(QStringLiteral("dd.MM.yyyy")));
    time_->setText(now.toString(QStringLiteral("HH:mm:ss")));
    for (const TCabinetIndicator& indicator : CabinetIndicators())
        indicators_[size_t(indicator.Bit)]->setVisible(IndicatorShown(state, indicator.Bit));
}

void TOutLighteningForm::FillContactorList(int type) {
    // Radio buttons from an earlier type are taken out of the group and deleted before new ones
    // are added, so ids restart at 0.
    for (QAbstractButton* button : contactors_->buttons()) {
        contactors_->removeButton(button);
        delete button;
    }
    const TCabinetLook look = CabinetLook(type);
    auto* grid = static_cast<QGridLayout*>(rgDiscret_->layout());
    for (int k = 0; k < look.Contactors.size(); ++k) {
        auto* item = new QRadioButton(look.Contactors[k], rgDiscret_);
        contactors_->addButton(item, k);
        grid->addWidget(item, k / kContactorColumns, k % kContactorColumns);
    }
    // The first contactor is checked, so SelectedContactor gives 0 right after filling, not -1.
    if (!contactors_->buttons().isEmpty())
        contactors_->button(0)->setChecked(true);
    // With no contactor to choose there is nothing to switch.
    switchOn_->setEnabled(!look.Contactors.isEmpty());
    switchOff_->setEnabled(!look.Contactors.isEmpty());

    // Over contactors 2 and 3, the mask starts at (124, 71) with height 49 + 49 = 98, reaching y
    // 168. Over contactor 3 it takes that place exactly. Below contactor 3 it is a 3-pixel strip
    // from y 170. Unchanged keeps whatever place it had.
    const QRect second = kContactorPlaces[1];
    const QRect third = kContactorPlaces[2];
    switch (look.Mask) {
    case TMaskPlace::OverContactors2And3:
        mask_->setGeometry(second.left(), second.top(), second.width(), second.height() + third.height());
        break;
    case TMaskPlace::OverContactor3: mask_->setGeometry(third); break;
    case TMaskPlace::BelowContactor3:
        mask_->setGeometry(third.left(), third.bottom() + 2, third.width(), kMaskBelowHeight);
        break;
    case TMaskPlace::Unchanged: break;
    }
    // Raised so the mask stays above the indicator labels and frame of the covered contactors.
    mask_->raise();
}

int TOutLighteningForm::SelectedContactor() const { return contactors_->checkedId(); }

// When the read yields no state word, the shown indicators, date and time stay as they were.
void TOutLighteningForm::ReadFromDevice() {
    if (const std::optional<uint32_t> state = logic_.Read())
        ShowLightingState(*state);
}

int ShowOutLighteningForm(QMdiArea& frame, const TDeviceWindowContext& context) {
    // Reads before any window exists; without an opening nothing is created and 1 is returned.
    const std::optional<TCabinetOpening> opening = OpenCabinet(context.link, context.messages);
    if (!opening)
        return 1;
    auto* form = new TOutLighteningForm(context, *context.link.GetSelectedState());
    // The first state and the contactor list both come from the opening's reading and are set
    // before the child is shown.
    form->ShowLightingState(opening->State);
    form->FillContactorList(opening->Type);
    QMdiSubWindow* child = AddDeviceWindow(frame, form);
    // These flags give the child a title, a system menu, and minimize and close buttons, but no
    // maximize button.
    child->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Sized to its hint only after it is in the frame.
    child->resize(child->sizeHint());
    child->show();
    return 0;
}
