#include "trend/TrendForm.h"

#include "trend/TrendAxis.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QMdiArea>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

const QColor kLineColour(191, 191, 0);
constexpr QSize kChartSize(560, 320);
// The window keeps its size: at most this many labels fit one above another
// on the value axis with a line of room between them.
constexpr int kMaxTicks = 11;

// Black at the top, lighter downwards; the lightest end stays dark enough
// for the white labels: the lowest label sits near the bottom, and on a
// gradient to white its lower half vanished.
QLinearGradient BackgroundGradient() {
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, QColor(96, 96, 96));
    return gradient;
}

QChart* NewChart() {
    auto* chart = new QChart;
    chart->setBackgroundBrush(BackgroundGradient());
    chart->setPlotAreaBackgroundBrush(Qt::black);
    chart->setPlotAreaBackgroundVisible(true);
    chart->legend()->hide();
    auto* x = new QValueAxis(chart);
    x->setRange(0, TTrendSamples::kCount - 1);
    x->setVisible(false);
    auto* y = new QValueAxis(chart);
    y->setTickType(QValueAxis::TicksFixed);
    y->setMinorTickCount(0);
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setLabelsColor(Qt::white);
    y->setGridLineColor(QColor(64, 64, 64));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    return chart;
}

}  // namespace

TTrendForm::TTrendForm(const TDeviceWindowContext& context, const TSelectedState& state, uint8_t paramId,
                       int64_t firstValue, QWidget* parent)
    : TDeviceWindow(context, parent),
      logic_(context.link, context.messages, state, paramId, firstValue),
      chart_(NewChart()) {
    setWindowTitle(logic_.Caption());
    auto* view = new QChartView(chart_);
    view->setObjectName(QStringLiteral("Trend"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(kChartSize);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewStationPanel(state.Station.Name));
    layout->addWidget(view, 1);
    Redraw();
}

void TTrendForm::ReadFromDevice() {
    if (logic_.Read())
        Redraw();
}

void TTrendForm::Redraw() {
    chart_->removeAllSeries();
    QAbstractAxis* x = chart_->axes(Qt::Horizontal).front();
    auto* y = static_cast<QValueAxis*>(chart_->axes(Qt::Vertical).front());
    int64_t low = 0;
    int64_t high = 0;
    bool first = true;
    for (const TTrendRun& run : logic_.Samples().Runs()) {
        auto* series = new QLineSeries(chart_);
        series->setColor(kLineColour);
        // A lone reading has no line to show it: its point is drawn instead.
        series->setPointsVisible(run.Values.size() == 1);
        for (size_t i = 0; i < run.Values.size(); ++i) {
            const int64_t value = run.Values[i];
            series->append(run.First + int(i), double(value));
            low = first ? value : std::min(low, value);
            high = first ? value : std::max(high, value);
            first = false;
        }
        chart_->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    const TTrendAxis axis = TrendAxis(low, high, kMaxTicks);
    y->setRange(axis.Low, axis.High);
    y->setTickCount(axis.Ticks);
}

int ShowTrendForm(QMdiArea& frame, const TDeviceWindowContext& context, uint8_t paramId) {
    const TSelectedState& state = *context.link.GetSelectedState();
    const auto value = ReadTrendValue(paramId, context.link, state, context.messages);
    if (!value)
        return 1;
    ShowFixedDeviceWindow(frame, new TTrendForm(context, state, paramId, *value));
    return 0;
}
