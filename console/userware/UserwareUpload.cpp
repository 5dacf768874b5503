/*
 * Reads and decodes the controller's module and userware description, sorts controller and package
 * by platform, and derives the block size and framing from the controller's userware version.
 * TUserwareUpload::Run checks the platforms, then the build times through OperatorAgrees, then
 * sends the JAD before the JAR through SendFile. SendFile cuts each file with FileBlocks and sends
 * every block through SendBlock, which raises the link's data timeout on the shared settings only
 * for that request. Framing commands bracket the transfer when the plan asks for them, and the
 * start command follows only on the operator's yes.
 */
#include "userware/UserwareUpload.h"

#include "core/SettingsScope.h"
#include "messages/OperatorMessages.h"
#include "messages/TC65.h"

#include <algorithm>
#include <cmath>

namespace {

// The trailing space is part of the search, so the number must follow "REVISION" after a space.
const QString kRevisionWord = QStringLiteral("REVISION ");
// Userware after 3.1.9 expects the transfer framed by 3/13 and 3/14.
constexpr int32_t kFramedVersion = 3010905;

}  // namespace

std::optional<TControllerUserware> DecodeUserwareInfo(TWireReader payload) {
    TControllerUserware info;
    QString firmware;
    for (const auto& [id, text] : {std::pair{piModuleModel, &info.Model}, std::pair{piFirmware, &firmware},
                                   std::pair{piUserwareVersion, &info.Version}}) {
        // The ids must arrive in exactly this order; any other byte in an id position rejects the
        // whole answer.
        if (payload.ReadByte() != id)
            return std::nullopt;
        *text = payload.ReadString();
    }
    if (payload.ReadByte() != piUserwareBuildTime)
        return std::nullopt;
    info.BuildTime = payload.ReadDateTime();
    // Overrun is checked once after all reads, so a payload cut anywhere shows up here.
    if (payload.Overrun())
        return std::nullopt;
    // Only the revision number is kept from the firmware text; the text itself is discarded.
    info.Revision = FirmwareRevision(firmware);
    return info;
}

std::optional<TControllerUserware> ReadUserwareInfo(IControllerLink& link, const TSelectedState& state) {
    const auto response =
        RequestParams({piModuleModel, piFirmware, piUserwareVersion, piUserwareBuildTime}, link, state);
    if (!ResponseAccepted(response.get()))
        return std::nullopt;
    return DecodeUserwareInfo(*response);
}

double FirmwareRevision(const QString& firmware) {
    const qsizetype at = firmware.indexOf(kRevisionWord);
    if (at < 0)
        return 0;
    bool ok = false;
    // The whole rest after the word must parse as a number, so trailing text yields 0; for example
    // "REVISION 02.000" gives 2.0.
    const double revision = firmware.mid(at + kRevisionWord.size()).trimmed().toDouble(&ok);
    return ok && std::isfinite(revision) ? revision : 0;
}

bool ControllerOnNewPlatform(const TControllerUserware& controller) {
    const QString& model = controller.Model;
    // "TC65i-X" qualifies at any revision, but a plain "TC65i" needs a firmware revision of at
    // least 2.0; a missing revision reads as 0 and so counts as the old platform.
    return model.contains(QLatin1String("EGS5")) || model.contains(QLatin1String("TC65i-X")) ||
           (model.contains(QLatin1String("TC65i")) && controller.Revision >= 2.0);
}

bool PackageOnNewPlatform(const QString& packageVersion) {
    return packageVersion.contains(QLatin1String("EGS5")) || packageVersion.contains(QLatin1String("ABC2")) ||
           packageVersion.contains(QLatin1String("R2"));
}

TBlockPlan PlanUpload(const QString& controllerVersion) {
    int32_t version = 0;
    TBlockPlan plan;
    // Controllers whose userware version starts with "3.7." take 200-byte blocks; all others take
    // 4096.
    plan.BlockSize = controllerVersion.startsWith(QLatin1String("3.7.")) ? 200 : 4096;
    plan.Framing = ParseUserwareVersion(controllerVersion, version) >= kFramedVersion;
    return plan;
}

std::vector<TFileBlock> FileBlocks(qint64 size, int blockSize) {
    std::vector<TFileBlock> blocks;
    // Example: size 9000, block 4096 gives blocks (0, 4096, false), (4096, 4096, true), (8192,
    // 808, true); a size of 0 gives no blocks.
    for (qint64 offset = 0; offset < size; offset += blockSize)
        blocks.push_back({offset, uint32_t(std::min<qint64>(blockSize, size - offset)), offset > 0});
    return blocks;
}

qint64 WholeSeconds(TDateTime value) {
    const int64_t ms = DateTimeToJavaTime(value);
    // The subtraction turns truncating division into floor division for negative times: -1500 ms
    // gives -1 - 1 = -2 seconds.
    return ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
}

qint64 WholeSeconds(const QDateTime& wallClock) { return WholeSeconds(QDateTimeToDateTime(wallClock)); }

TUserwareUpload::TUserwareUpload(IControllerLink& link, IMessageBoxes& messages, TProtocolSettings& settings,
                                 const TSelectedState& state, double minBlockWaitMs)
    : link_(link), messages_(messages), settings_(settings), state_(state), minBlockWaitMs_(minBlockWaitMs) {}

bool TUserwareUpload::Run(const TUserwarePackage& package, const TControllerUserware& controller,
                          const TUploadProgress& progress) {
    // The platform check comes before any question or command, so a mismatched package sends
    // nothing.
    if (ControllerOnNewPlatform(controller) != PackageOnNewPlatform(package.Version)) {
        messages_.ShowError(QStringLiteral("Загружаемое ПО не предназначено для данной модели устройства."));
        return false;
    }
    if (!OperatorAgrees(package, controller))
        return false;
    const TBlockPlan plan = PlanUpload(controller.Version);
    if (plan.Framing)
        SendCommand(tc65::kBeforeTransfer);
    // The JAD goes before the JAR; a failure in the JAD stops before the JAR is sent.
    for (const TPackageFile* file : {&package.Jad, &package.Jar}) {
        if (const auto failure = SendFile(*file, plan.BlockSize, progress)) {
            messages_.ShowError(*failure);
            return false;
        }
    }
    // After a failed file the function has already returned, so the closing frame is never sent
    // then.
    if (plan.Framing)
        SendCommand(tc65::kAfterTransfer);
    if (messages_.AskYesNo(QStringLiteral("Файлы обновления переданы устройству.\rЗапустить процедуру обновления "
                                          "(устройство будет доступно через минуту после перезапуска)?")))
        SendCommand(tc65::kStartUpdate);
    // True once both files are stored, whether or not the operator chose to start the update.
    return true;
}

bool TUserwareUpload::OperatorAgrees(const TUserwarePackage& package, const TControllerUserware& controller) {
    const qint64 installed = WholeSeconds(controller.BuildTime);
    const qint64 offered = WholeSeconds(package.BuildTime);
    // Whole seconds are compared, so build times that differ by less than a second count as
    // identical.
    if (installed > offered)
        return messages_.AskYesNo(QStringLiteral("Встроенное ПО устройства новее загружаемого. Продолжить?"));
    if (installed == offered)
        return messages_.AskYesNo(QStringLiteral("Встроенное ПО устройства идентично загружаемому. Продолжить?"));
    return true;
}

std::optional<QString> TUserwareUpload::SendFile(const TPackageFile& file, int blockSize,
                                                 const TUploadProgress& progress) {
    const qint64 size = file.Data.size();
    // Progress is reported at zero before the first block, so an empty file still shows its name
    // with 0 of 0.
    progress(file.ShownName, 0, size);
    const std::vector<TFileBlock> blocks = FileBlocks(size, blockSize);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const TFileBlock& block = blocks[i];
        if (const auto refusal = SendBlock(file, block)) {
            // Block numbers are 1-based and the byte range is inclusive: the last block of a
            // 9000-byte file reads "блок 3 из 3, байты 8192–8999".
            QString text = QStringLiteral("Ошибка передачи файла.\nФайл %1, блок %2 из %3, байты %4–%5.")
                               .arg(file.DeviceName)
                               .arg(i + 1)
                               .arg(blocks.size())
                               .arg(block.Offset)
                               .arg(block.Offset + block.Count - 1);
            if (!refusal->isEmpty())
                text += QLatin1Char('\n') + *refusal;
            return text;
        }
        // Reported position is the end of the stored block, reaching the file size after the last
        // one.
        progress(file.ShownName, block.Offset + block.Count, size);
    }
    return std::nullopt;
}

std::optional<QString> TUserwareUpload::SendBlock(const TPackageFile& file, const TFileBlock& block) {
    TC65Request request(tc65::kFileBlock);
    request.AddString(file.DeviceName);
    request.AddDWord(block.Count);
    request.AddBoolean(block.Append);
    // The request carries the device name, byte count, append flag and then the block's bytes, in
    // that order.
    request.AddBytes(reinterpret_cast<const uint8_t*>(file.Data.constData() + block.Offset), block.Count);
    std::unique_ptr<TC65Response> response;
    {
        // The scope's settings apply only to this request and end with the block, before the
        // answer is examined.
        TSingleAttempt once(settings_);
        // The timeout is only ever raised to the minimum wait, never lowered below the link's own
        // value.
        once.Settings().DataTimeout = std::max(once.Settings().DataTimeout, minBlockWaitMs_);
        response = request.Execute(link_, state_);
    }
    if (ResponseAccepted(response.get()))
        return std::nullopt;
    return RequestErrorText(response.get());
}

// The framing and start commands get no answer; there is nothing to check.
void TUserwareUpload::SendCommand(TRequestCode command) { ExecuteCommand(command, link_, state_); }
