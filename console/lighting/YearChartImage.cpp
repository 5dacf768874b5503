#include "lighting/YearChartImage.h"

#include "ScheduleModel.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

const QColor kSilver(192, 192, 192);
constexpr int kMonthNumberOffset = 12;
constexpr int kMonthNumberTop = 290;
constexpr int kHourNumberLeft = 366;

// Text is drawn from its top left corner on an opaque white ground.
void DrawText(QPainter& painter, int x, int top, const QString& text) {
    painter.drawText(x, top + painter.fontMetrics().ascent(), text);
}

void DrawMonths(QPainter& painter, const TAsunoDayList& days) {
    int x = 0;
    for (int month = 0; month < TAsunoDayList::Months; ++month) {
        painter.setPen(kSilver);
        painter.drawLine(x, 0, x, kChartHeight);
        painter.setPen(Qt::black);
        DrawText(painter, x + kMonthNumberOffset, kMonthNumberTop, QString::number(month + 1));
        x += kCommonYearMonthDays[month];
    }
    // The last column below the year's last point.
    const TAsunoDay& last = days.Items(TAsunoDayList::SlotCount - 1);
    const int lastY = last.Count() > 0 ? ChartY(last.Items(last.Count() - 1)) : 0;
    painter.setPen(kSilver);
    painter.drawLine(kChartDays - 1, lastY, kChartDays - 1, kChartHeight);
}

void DrawHours(QPainter& painter) {
    for (int hour = 0; hour <= 24; ++hour) {
        painter.setPen(kSilver);
        painter.drawLine(0, hour * kChartPixelsPerHour, kChartWidth, hour * kChartPixelsPerHour);
        if (hour > 0) {
            painter.setPen(Qt::black);
            DrawText(painter, kHourNumberLeft, (hour - 1) * kChartPixelsPerHour + 1, QString::number(hour));
        }
    }
}

}  // namespace

QImage YearChartImage(const TAsunoDayList& days) {
    QImage image(kChartWidth, kChartHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font = painter.font();
    font.setPointSize(8);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);

    QColor colours[4][4];
    for (int on = 0; on < 4; ++on) {
        for (int level = 0; level < 4; ++level) {
            const TRgb rgb = ScheduleColour(on, level);
            colours[on][level] = QColor(rgb.Red, rgb.Green, rgb.Blue);
        }
    }
    // A stretch is a run one pixel wide from the point that began it to the
    // one that ends it, both included; the next stretch covers the shared
    // end. A filled run costs far less than a pen change and a line.
    WalkYear(days, [&](int x, int fromY, int toY, const TChartState& state, int) {
        painter.fillRect(x, std::min(fromY, toY), 1, std::abs(toY - fromY) + 1,
                         colours[state.ContactorsOn][state.DimmerLevel]);
    });
    DrawMonths(painter, days);
    DrawHours(painter);
    return image;
}
