/*
 * Opens each device window in the MDI frame with a context made from the link host and message
 * boxes, and, where a window needs them, the shared local clock, the link's protocol settings, the
 * stored opener settings or the one restart deadline. Route works differently: it runs the route
 * selection on the selected station's configuration database and turns the choice into the route
 * button's caption. A thrown std::exception is logged and reported with the database error box,
 * and no caption comes back. Params reads the settings at each call, so a SetSettings takes effect
 * at the next opening and the TOpenerSettings defaults hold until then.
 */
#include "WindowOpeners.h"

#include "atcommand/AtForm.h"
#include "channels/ChannelsForm.h"
#include "datetime/DateTimeForm.h"
#include "devices/ConsoleTrace.h"
#include "discrete/DiscretOutForm.h"
#include "discrete/DiscretsForm.h"
#include "events/EventsForm.h"
#include "lighting/AsunoSheduleForm.h"
#include "lighting/OutLighteningForm.h"
#include "params/ParamsForm.h"
#include "password/ChangePassForm.h"
#include "service/ItvTimeForm.h"
#include "service/QuickStandForm.h"
#include "service/ServiceForms.h"
#include "stations/PathListDialog.h"
#include "stations/StationSelectDialog.h"
#include "trend/TrendForm.h"
#include "userware/UserwareUpdateForm.h"

#include <QMdiArea>

TWindowOpeners::TWindowOpeners(QMdiArea& frame, TLinkHost& host, IMessageBoxes& boxes)
    : frame_(frame), host_(host), boxes_(boxes) {}

void TWindowOpeners::DateTime() { ShowDateTimeForm(frame_, Context(), clock_); }

void TWindowOpeners::ItvTime() { ShowItvTimeForm(frame_, Context()); }

void TWindowOpeners::Params() {
    // The selected station state and the service-row flag are read when the window opens, so each
    // opening shows the current selection.
    ShowParamsForm(frame_, Context(), settings_.ServiceRows, host_.State().SelectedState, settings_.SupportPage,
                   ParamsEnvironment());
}

void TWindowOpeners::Events(const QString& caption, const std::vector<uint8_t>& registrators) {
    ShowEventsForm(frame_, Context(), caption, registrators);
}

void TWindowOpeners::ChangePassword() { ShowChangePassForm(frame_, Context(), LinkSettings()); }

void TWindowOpeners::DiscretsIn() { ShowDiscretsForm(frame_, Context(), clock_); }

void TWindowOpeners::DiscretsOut() { ShowDiscretOutForm(frame_, Context()); }

void TWindowOpeners::AtCommands() { ShowAtForm(frame_, Context(), clock_); }

void TWindowOpeners::Trend(uint8_t paramId) { ShowTrendForm(frame_, Context(), paramId); }

void TWindowOpeners::UserwareUpdate() { ShowUserwareUpdateForm(frame_, Context(), LinkSettings()); }

void TWindowOpeners::Channels() { ShowChannelsForm(frame_, Context(), clock_); }

void TWindowOpeners::QuickStand() { ShowQuickStandForm(frame_, Context()); }

void TWindowOpeners::PeriodicalRestart(const TReadyIndicator& ready) {
    // Every periodic-restart window opened here gets the same restartDeadline_ member.
    ShowPeriodicalRestartForm(frame_, Context(), LinkSettings(), clock_, restartDeadline_, ready);
}

void TWindowOpeners::DebugInfo() { ShowDebugInfoForm(frame_, Context()); }

void TWindowOpeners::OutLightening() { ShowOutLighteningForm(frame_, Context()); }

void TWindowOpeners::AsunoShedule() { ShowAsunoSheduleForm(frame_, Context()); }

std::optional<QString> TWindowOpeners::Route() {
    // Reading the database or making the selection may throw; the catch below turns that into the
    // error box and an empty result.
    try {
        return RouteButtonCaption(SelectRoute(host_.State().PathCollection.ConfigDB,
                                              host_.State().SelectedState.Station.Id, boxes_, frame_.window()));
    } catch (const std::exception& error) {
        // Only exceptions derived from std::exception are caught here; any other kind goes on to
        // the caller.
        qCDebug(lcDeskConsole) << "route list not shown:" << error.what();
        boxes_.ShowError(kDatabaseErrorText);
        return std::nullopt;
    }
}

TParamsEnvironment TWindowOpeners::ParamsEnvironment() {
    // The parameter window's single-attempt restart reaches the link's own settings.
    TParamsEnvironment environment;
    environment.LinkSettings = &host_.State().ProtocolSettings;
    // The profiles are copied from the current settings, so a later SetSettings does not change an
    // environment already built.
    environment.Editors.GprsProfiles = settings_.GprsProfiles;
    return environment;
}
