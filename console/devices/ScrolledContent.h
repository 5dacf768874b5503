// The content of a device window inside a scroll area that fills the
// window: the content keeps the size at which none of its controls lies over
// another, and a window made smaller (tiled, cascaded, or on a small screen)
// scrolls it instead of squeezing it.
#pragma once

#include <QSize>

class QScrollArea;
class QWidget;

// Puts content into a scroll area laid out over the whole window.
QScrollArea* PutInScrollArea(QWidget* window, QWidget* content);

// The window's size hint: the content's own size hint, but no more than the
// multiple-document frame around the window can show, so that arranging the
// windows never puts a part of one out of reach.
QSize ScrolledSizeHint(const QWidget* window, const QWidget* content);

// The size of a window of fixed size over such content: the content's own
// size where the frame shows it whole, else what the frame can show, with
// room for the scroll bar across a side cut short.
QSize FixedScrolledSize(const QWidget* window, const QWidget* content);
