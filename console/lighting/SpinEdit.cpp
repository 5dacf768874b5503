/*
 * Provides a small number field: a line edit with up and down arrow buttons that step its text by
 * one within the range given at construction. The field takes the given object name, and the
 * arrows take that name with Up or Down appended.
 */
#include "lighting/SpinEdit.h"

#include "OperatorText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QToolButton* Arrow(Qt::ArrowType direction, const QString& name, QWidget* parent) {
    auto* arrow = new QToolButton(parent);
    arrow->setObjectName(name);
    arrow->setArrowType(direction);
    // With auto-repeat, a held arrow keeps stepping.
    arrow->setAutoRepeat(true);
    arrow->setFixedSize(16, 11);
    return arrow;
}

}  // namespace

// The range is only kept here; neither this text nor setText is clamped, and only a step applies
// it.
TSpinEdit::TSpinEdit(const QString& name, const QString& text, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), field_(new QLineEdit(text, this)), minimum_(minimum), maximum_(maximum) {
    field_->setObjectName(name);
    field_->setMaximumWidth(40);
    auto* up = Arrow(Qt::UpArrow, name + QStringLiteral("Up"), this);
    auto* down = Arrow(Qt::DownArrow, name + QStringLiteral("Down"), this);
    connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(up);
    arrows->addWidget(down);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(field_);
    layout->addLayout(arrows);
}

QString TSpinEdit::text() const { return field_->text(); }

void TSpinEdit::setText(const QString& text) { field_->setText(text); }

void TSpinEdit::Step(int by) {
    // A text that is no number steps from the nearest end of the range.
    const qint64 current = WholeNumber(field_->text()).value_or(by > 0 ? minimum_ - 1 : maximum_ + 1);
    // qint64 keeps maximum_ + 1 and the step from overflowing int. With range 0..59, text "x"
    // steps up to 0 and down to 59, "59" stepped up stays 59, and "75" stepped down gives 74,
    // clamped to 59.
    field_->setText(QString::number(std::clamp<qint64>(current + by, minimum_, maximum_)));
}
