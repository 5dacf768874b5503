/*
 * Holds the controller's userware read at opening, the one package the operator has accepted, and
 * an uploading flag. Take swaps in a checked package, Upload hands it to a fresh TUserwareUpload,
 * and the text getters feed the window.
 */
#include "userware/UserwareUpdateLogic.h"

TUserwareUpdateLogic::TUserwareUpdateLogic(IControllerLink& link, IMessageBoxes& messages, TProtocolSettings& settings,
                                           const TSelectedState& state, const TControllerUserware& controller,
                                           double minBlockWaitMs)
    : link_(link),
      messages_(messages),
      settings_(settings),
      state_(state),
      controller_(controller),
      minBlockWaitMs_(minBlockWaitMs) {}

bool TUserwareUpdateLogic::Take(TPackageChoice choice) {
    // The old package is dropped first, so a refused choice leaves none at all rather than the
    // previous one.
    package_.reset();
    if (!choice.Package) {
        messages_.ShowError(choice.Error);
        return false;
    }
    package_ = std::move(choice.Package);
    return true;
}

void TUserwareUpdateLogic::Upload(const TUploadProgress& progress) {
    // The flag is set only while Run executes synchronously, so a call made during an upload
    // returns at once.
    if (uploading_)
        return;
    if (!package_) {
        messages_.ShowError(QStringLiteral("Не выбран загружаемый файл."));
        return;
    }
    uploading_ = true;
    TUserwareUpload(link_, messages_, settings_, state_, minBlockWaitMs_).Run(*package_, controller_, progress);
    uploading_ = false;
}

QString TUserwareUpdateLogic::CurrentDate() const { return DateTimeToText(controller_.BuildTime); }

// Without a package the date is an empty string, while the version reads "неизвестно".
QString TUserwareUpdateLogic::NewVersion() const { return package_ ? package_->Version : QStringLiteral("неизвестно"); }

QString TUserwareUpdateLogic::NewDate() const {
    return package_ ? DateTimeToText(QDateTimeToDateTime(package_->BuildTime)) : QString();
}
