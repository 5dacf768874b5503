// The userware update window's logic: the controller's userware read when
// the window opened, the package the operator chose, and the upload, which
// the window refuses to start twice or to be closed during.
#pragma once

#include "MessageBoxes.h"
#include "userware/UserwareUpload.h"

class TUserwareUpdateLogic {
public:
    // settings: the link's own, changed for each block and restored after it.
    TUserwareUpdateLogic(IControllerLink& link, IMessageBoxes& messages, TProtocolSettings& settings,
                         const TSelectedState& state, const TControllerUserware& controller,
                         double minBlockWaitMs = TUserwareUpload::kMinBlockWaitMs);

    // Replaces the package with the checked one (LoadUserwarePackage); a
    // package that did not pass its checks is refused with a message and
    // none is left.
    bool Take(TPackageChoice choice);
    // Lets go of the package while another is being checked.
    void Drop() { package_.reset(); }
    // Uploads the chosen package; nothing happens while an upload runs.
    void Upload(const TUploadProgress& progress);

    bool Uploading() const { return uploading_; }
    const std::optional<TUserwarePackage>& Package() const { return package_; }
    const TSelectedState& State() const { return state_; }

    QString CurrentVersion() const { return controller_.Version; }
    QString CurrentDate() const;
    QString NewVersion() const;  // "неизвестно" without a package
    QString NewDate() const;

private:
    IControllerLink& link_;
    IMessageBoxes& messages_;
    TProtocolSettings& settings_;
    TSelectedState state_;
    TControllerUserware controller_;
    double minBlockWaitMs_;
    std::optional<TUserwarePackage> package_;
    bool uploading_ = false;
};
