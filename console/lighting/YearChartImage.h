// The year chart as a picture: each calendar day of a common year a pixel
// column, each five minutes a pixel row, coloured by the schedule's colour
// table for the state in force; silver lines mark the months and the hours.
#pragma once

#include "YearChart.h"

#include <QImage>

// A 380 x 305 image drawn without antialiasing.
QImage YearChartImage(const TAsunoDayList& days);
