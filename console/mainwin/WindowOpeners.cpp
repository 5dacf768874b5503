#include "WindowOpeners.h"

#include "AsunoSheduleForm.h"
#include "OutLighteningForm.h"
#include "datetime/DateTimeForm.h"
#include "events/EventsForm.h"
#include "params/ParamsForm.h"

#include <QMdiArea>

TWindowOpeners::TWindowOpeners(QMdiArea& frame, TLinkHost& host, IMessageBoxes& boxes)
    : frame_(frame), host_(host), boxes_(boxes) {}

void TWindowOpeners::DateTime() { ShowDateTimeForm(frame_, Context(), clock_); }

void TWindowOpeners::Params() {
    ShowParamsForm(frame_, Context(), settings_.ServiceRows, host_.State().SelectedState, settings_.SupportPage,
                   ParamsEnvironment());
}

void TWindowOpeners::Events(const QString& caption, const std::vector<uint8_t>& registrators) {
    ShowEventsForm(frame_, Context(), caption, registrators);
}

void TWindowOpeners::OutLightening() { ShowOutLighteningForm(frame_, Context()); }

void TWindowOpeners::AsunoShedule() { ShowAsunoSheduleForm(frame_, Context()); }

TParamsEnvironment TWindowOpeners::ParamsEnvironment() {
    // The parameter window's single-attempt restart reaches the link's own settings.
    TParamsEnvironment environment;
    environment.LinkSettings = &host_.State().ProtocolSettings;
    return environment;
}
