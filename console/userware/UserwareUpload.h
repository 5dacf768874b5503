// Uploading a userware package: the checks against the controller's module
// and userware, the block plan its userware version asks for, and the two
// files sent block by block. Every block goes in one attempt (a repeat
// after a lost answer would append it twice) and waits long enough for the
// controller to store it; the first failure ends the upload, so the
// controller keeps its old userware and the next upload starts afresh.
#pragma once

#include "MessageBoxes.h"
#include "core/ControllerLink.h"
#include "messages/TC65Params.h"
#include "messages/TC65Requests.h"
#include "messages/WireStream.h"
#include "userware/UserwarePackage.h"

#include <functional>
#include <optional>
#include <vector>

// The controller's module and userware, as read when the window opens.
struct TControllerUserware {
    QString Model;
    double Revision = 0;  // of the module's firmware
    QString Version;
    TDateTime BuildTime = 0;
};

// The answer to the read of the four (piModuleModel, piFirmware,
// piUserwareVersion, piUserwareBuildTime), in that order, each id followed by
// its value; nothing for a missing, misplaced or cut value.
std::optional<TControllerUserware> DecodeUserwareInfo(TWireReader payload);
// Reads the four with the given state; nothing when the read fails.
std::optional<TControllerUserware> ReadUserwareInfo(IControllerLink& link, const TSelectedState& state);
// The number after the first "REVISION " of the firmware text; 0 when none.
double FirmwareRevision(const QString& firmware);

// The module platforms: a package runs only on the platform it is built for.
bool ControllerOnNewPlatform(const TControllerUserware& controller);
bool PackageOnNewPlatform(const QString& packageVersion);

struct TBlockPlan {
    int BlockSize = 4096;
    bool Framing = false;  // commands 3/13 and 3/14 around the transfer
};
TBlockPlan PlanUpload(const QString& controllerVersion);

struct TFileBlock {
    qint64 Offset = 0;
    uint32_t Count = 0;
    bool Append = false;  // false for the first block: it creates or replaces the file
};
std::vector<TFileBlock> FileBlocks(qint64 size, int blockSize);

// A date-time in whole seconds, so that build times compare exactly.
qint64 WholeSeconds(TDateTime value);
qint64 WholeSeconds(const QDateTime& wallClock);

// Called after each block with the file's shown name, the bytes sent and its size.
using TUploadProgress = std::function<void(const QString& name, qint64 position, qint64 total)>;

class TUserwareUpload {
public:
    // The shortest wait for a block's answer: the controller writes the
    // block to its flash before it answers.
    static constexpr double kMinBlockWaitMs = 120000;

    // settings: the link's own, changed for each block and restored after it.
    TUserwareUpload(IControllerLink& link, IMessageBoxes& messages, TProtocolSettings& settings,
                    const TSelectedState& state, double minBlockWaitMs = kMinBlockWaitMs);

    // Checks the package against the controller, asks where the operator
    // must decide, sends both files and offers to start the update. Every
    // failure shows one error box and sends nothing more. True when both
    // files were stored.
    bool Run(const TUserwarePackage& package, const TControllerUserware& controller, const TUploadProgress& progress);

private:
    bool OperatorAgrees(const TUserwarePackage& package, const TControllerUserware& controller);
    // Nothing when the file was stored; else the operator's message.
    std::optional<QString> SendFile(const TPackageFile& file, int blockSize, const TUploadProgress& progress);
    // Nothing when the block was stored; else the controller's error text,
    // empty when it gave none.
    std::optional<QString> SendBlock(const TPackageFile& file, const TFileBlock& block);
    void SendCommand(TRequestCode command);

    IControllerLink& link_;
    IMessageBoxes& messages_;
    TProtocolSettings& settings_;
    TSelectedState state_;
    double minBlockWaitMs_;
};
