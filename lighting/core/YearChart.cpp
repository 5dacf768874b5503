/*
 * Turns the day list's yearly walk into load totals and the two caption texts shown under the
 * chart. YearTotals adds up each stretch that WalkYear reports into a bucket chosen by how many
 * contactors are on. WorkTimeText and TotalTimeText only format a TYearTotals, so they need
 * YearTotals to have run first.
 */
#include "YearChart.h"

#include <cmath>

namespace {

// Hours and minutes of a total, truncated toward zero as the totals are.
QString HoursAndMinutes(int32_t minutes) { return QStringLiteral("%1ч. %2м.").arg(minutes / 60).arg(minutes % 60); }

}  // namespace

// Each stretch's minutes go into one load bucket and also into Burning, so Burning always equals
// Full + TwoThirds + OneThird.
TYearTotals YearTotals(const TAsunoDayList& days) {
    TYearTotals totals;
    WalkYear(days, [&totals](int, int, int, const TChartState& state, int minutes) {
        switch (state.ContactorsOn) {
        case 3: totals.Full += minutes; break;
        case 2: totals.TwoThirds += minutes; break;
        case 1: totals.OneThird += minutes; break;
        // Stretches with no contactor on, or with any count outside 1..3, return here before
        // reaching Burning.
        default: return;
        }
        totals.Burning += minutes;
    });
    return totals;
}

// Loads with zero or negative minutes are left out. With none left, the text is the caption alone.
QString WorkTimeText(const TYearTotals& totals) {
    QString text = QStringLiteral("Время работы : ");
    const std::pair<const char*, int32_t> loads[] = {
        {"(100%: ", totals.Full}, {"(66%: ", totals.TwoThirds}, {"(33%: ", totals.OneThird}};
    for (const auto& [caption, minutes] : loads) {
        if (minutes > 0)
            text += QLatin1String(caption) + HoursAndMinutes(minutes) + QLatin1Char(')');
    }
    return text;
}

// With OneThird 100, TwoThirds 50 and Full 10: 100/3 rounds to 33, 100/3 also rounds to 33, and 33
// + 33 + 10 gives 76 minutes at full load.
QString TotalTimeText(const TYearTotals& totals) {
    // Each part is taken to the nearest minute before they are added.
    const int32_t equivalent = static_cast<int32_t>(std::lround(totals.OneThird / 3.0)) +
                               static_cast<int32_t>(std::lround(2.0 * totals.TwoThirds / 3.0)) + totals.Full;
    return QStringLiteral("Всего : ") + HoursAndMinutes(totals.Burning) +
           QStringLiteral(" | Эквивалентно 100% нагрузке : ") + HoursAndMinutes(equivalent);
}
