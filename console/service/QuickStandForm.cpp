/*
 * Builds the quick-stand window: position numbers across the top row, COM port names down the
 * first column, and one small button per stand entry at its port and position, all below the
 * station panel inside a scroll area. A click disables the window while its write runs. Closing is
 * refused during that write.
 */
#include "service/QuickStandForm.h"

#include "devices/ScrolledContent.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Side of every grid cell and button, in pixels.
constexpr int kCellSize = 30;

QLabel* NewHeading(const QString& text, Qt::Alignment alignment) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(10);
    label->setFont(font);
    label->setAlignment(alignment);
    return label;
}

}  // namespace

TQuickStandForm::TQuickStandForm(const TDeviceWindowContext& context, const TSelectedState& state, QWidget* parent)
    : TDeviceWindow(context, parent), logic_(context.link, context.messages, state) {
    setWindowTitle(QStringLiteral("Экспресс-параметрирование для стенда"));
    // Thirty positions are wider than the frame on a small screen: the
    // window then scrolls the grid inside.
    content_ = new QWidget(this);
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    // Row 0 and column 0 hold the headings, so ports and positions index rows and columns from 1
    // directly.
    for (int position = 1; position <= kStandPositions; ++position) {
        grid->addWidget(NewHeading(QString::number(position), Qt::AlignCenter), 0, position);
        grid->setColumnMinimumWidth(position, kCellSize);
    }
    for (int port = 1; port <= kStandPorts; ++port) {
        grid->addWidget(NewHeading(QStringLiteral("COM%1").arg(port), Qt::AlignLeft | Qt::AlignVCenter), port, 0);
        grid->setRowMinimumHeight(port, kCellSize);
    }
    QFont captionFont = font();
    captionFont.setPointSize(7);
    // Buttons are appended in StandButtons order, port by port, and Button relies on this order to
    // find one by index.
    for (const TStandButton& stand : StandButtons()) {
        auto* button = new QToolButton;
        button->setText(stand.Caption);
        button->setToolTip(stand.Hint);
        button->setFont(captionFont);
        button->setFixedSize(kCellSize, kCellSize);
        button->setProperty("address", stand.Address);
        // The address is captured by value, so each button writes its own address.
        connect(button, &QToolButton::clicked, this, [this, address = stand.Address] { ButtonClick(address); });
        grid->addWidget(button, stand.Port, stand.Position);
        buttons_.push_back(button);
    }
    auto* layout = new QVBoxLayout(content_);
    layout->addWidget(NewStationPanel(state.Station.Name));
    layout->addLayout(grid);
    // The content widget goes into a scroll area, and sizeHint measures it from there.
    PutInScrollArea(this, content_);
}

QSize TQuickStandForm::sizeHint() const { return FixedScrolledSize(this, content_); }

QToolButton* TQuickStandForm::Button(int port, int position) const {
    // Example: port 2, position 3 gives index 1*30+2 = 32. A pair outside the grid makes at()
    // throw, including negative results wrapped to huge size_t values.
    return buttons_.at(size_t((port - 1) * kStandPositions + position - 1));
}

void TQuickStandForm::ButtonClick(uint32_t address) {
    // Write returns only when the request has finished; meanwhile the disabled window takes no
    // clicks.
    setEnabled(false);
    logic_.Write(address);
    setEnabled(true);
}

void TQuickStandForm::closeEvent(QCloseEvent* event) {
    // Writing is true only inside logic_.Write, so a close that arrives during a write is ignored.
    if (logic_.Writing())
        event->ignore();
    else
        event->accept();
}

// The selected state is read once here; the logic keeps its own copy of it.
void ShowQuickStandForm(QMdiArea& frame, const TDeviceWindowContext& context) {
    // System menu and close only: the grid is the whole window.
    ShowFixedDeviceWindow(frame, new TQuickStandForm(context, *context.link.GetSelectedState()), {});
}
