// The family's About box, built in code: the host's logo, the about text,
// the maker's three addresses as links (blue; red under the mouse; a click
// opens its target) and one button that Enter and Escape both press.
#pragma once

#include "core/AboutText.h"

#include <QDialog>

#include <array>

class QLabel;

namespace orb {

class TAboutForm : public QDialog {
public:
    TAboutForm(const TAboutSource& source, const QIcon& logo, QWidget* parent);

    // The link under the mouse, kAboutLinkCount for none: that one red.
    void HighlightLink(int link);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Lay(QLabel* about, QLabel* contacts, QPushButton* ok);

    std::array<QLabel*, kAboutLinkCount> links_{};
};

}  // namespace orb
