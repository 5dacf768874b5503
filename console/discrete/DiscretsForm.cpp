/*
 * Shows the inputs as a row of numbered indicators, with a legend, under the station and read-time
 * panel. The indicators are repainted from TDiscretInputsLogic. The opener reads the inputs before
 * the window exists and hands the word it read to the logic, so the first paint already shows real
 * states. Later reads repaint only when they succeed.
 */
#include "discrete/DiscretsForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QVBoxLayout>

namespace {

constexpr int kIndicatorSize = 36;

// The white text keeps the number readable on both the green and the red background.
void SetPanelColour(QLabel* panel, const QColor& colour) {
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(palette);
}

QLabel* NewColourPanel(const QString& name, const QString& text, const QColor& colour) {
    auto* panel = new QLabel(text);
    panel->setObjectName(name);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Without auto-fill, the label would not paint the palette's Window colour, and the indicator
    // would show no state.
    panel->setAutoFillBackground(true);
    panel->setMargin(4);
    QFont font = panel->font();
    font.setBold(true);
    panel->setFont(font);
    SetPanelColour(panel, colour);
    return panel;
}

// The indicators' names: pan1 .. pan9 for inputs 0 to 8, panA for input 9.
QString IndicatorName(int input) { return input < 9 ? QStringLiteral("pan%1").arg(input + 1) : QStringLiteral("panA"); }

}  // namespace

TDiscretsForm::TDiscretsForm(const TDeviceWindowContext& context, ILocalClock& clock, const TSelectedState& state,
                             uint32_t opened, QWidget* parent)
    : TDeviceWindow(context, parent),
      logic_(context.link, context.messages, clock, state, opened),
      readTime_(new QLabel) {
    setWindowTitle(QStringLiteral("Состояние дискретных вводов"));

    auto* grid = new QHBoxLayout;
    for (int input = 0; input < kDiscretInputCount; ++input) {
        // Each indicator shows its input number. It starts in the closed colour until ShowInputs
        // paints the real state.
        QLabel* indicator = NewColourPanel(IndicatorName(input), QString::number(input), kInputClosedColour);
        indicator->setFixedSize(kIndicatorSize, kIndicatorSize);
        indicators_[size_t(input)] = indicator;
        grid->addWidget(indicator);
    }
    auto* legend = new QHBoxLayout;
    legend->addWidget(
        NewColourPanel(QStringLiteral("panLegendOff"), QStringLiteral("0 — замкнут"), kInputClosedColour));
    legend->addWidget(NewColourPanel(QStringLiteral("panLegendOn"), QStringLiteral("1 — разомкнут"), kInputOpenColour));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewStationTimePanel(state.Station.Name, readTime_));
    layout->addLayout(grid);
    layout->addLayout(legend);
    // Paints from the word the opener read, before any poll.
    ShowInputs();
}

QString TDiscretsForm::ReadTimeText() const { return readTime_->text(); }

void TDiscretsForm::ReadFromDevice() {
    // A failed read leaves the indicators and the read time as they were.
    if (logic_.Read())
        ShowInputs();
}

// Sets the read time and recolours every indicator: open inputs in red, closed ones in green.
void TDiscretsForm::ShowInputs() {
    readTime_->setText(logic_.ReadTime());
    for (int input = 0; input < kDiscretInputCount; ++input) {
        SetPanelColour(indicators_[size_t(input)], logic_.InputOpen(input) ? kInputOpenColour : kInputClosedColour);
    }
}

int ShowDiscretsForm(QMdiArea& frame, const TDeviceWindowContext& context, ILocalClock& clock) {
    // The link must have a selected station here, because the pointer is dereferenced without a
    // check.
    const TSelectedState& state = *context.link.GetSelectedState();
    const auto inputs = ReadDiscretInputs(context.link, state, context.messages);
    // A failed read opens no window; the caller gets 1.
    if (!inputs)
        return 1;
    ShowFixedDeviceWindow(frame, new TDiscretsForm(context, clock, state, *inputs));
    return 0;
}
