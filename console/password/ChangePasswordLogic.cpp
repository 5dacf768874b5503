/*
 * Checks the two typed texts, writes the new password to the controller in one attempt, and moves
 * the link to it only when the controller has taken it. When the write gets no answer, the link is
 * switched to the new password for a single probe request and switched back if the probe fails.
 * Write drives the steps in that order, and the operator is told the outcome through the message
 * boxes.
 */
#include "password/ChangePasswordLogic.h"

#include "core/SettingsScope.h"
#include "messages/OperatorMessages.h"
#include "messages/TC65.h"
#include "messages/TC65Consts.h"
#include "messages/TC65Params.h"

namespace {

constexpr int64_t kMaxPassword = 2147483647;

const QString kPasswordSet = QStringLiteral("Новый пароль успешно установлен.");

}  // namespace

TNewPassword CheckNewPassword(const QString& text1, const QString& text2) {
    bool ok1 = false;
    bool ok2 = false;
    const qlonglong value1 = text1.toLongLong(&ok1);
    const qlonglong value2 = text2.toLongLong(&ok2);
    // toLongLong fails on empty or non-numeric text, so blank edits get this first refusal; the
    // parse check comes before the equality check.
    if (!ok1 || !ok2 || value1 < 0 || value2 < 0)
        return {std::nullopt, QStringLiteral("Пароль должен быть представлен целым неотрицательным числом.")};
    // Compared as numbers, not as texts: "5" and "05" are the same password.
    if (value1 != value2)
        return {std::nullopt, QStringLiteral("Образы пароля отличаются.")};
    // Checked after equality: "3000000000" typed twice passes both earlier checks and is refused
    // here.
    if (value1 > kMaxPassword)
        return {std::nullopt, QStringLiteral("Значение пароля слишком велико.")};
    // The range checks above keep the value within 0..2147483647, so the cast loses nothing.
    return {int32_t(value1), {}};
}

TPasswordWrite SetDevicePassword(IControllerLink& link, TProtocolSettings& settings, const TSelectedState& state,
                                 int32_t password, IMessageBoxes& messages) {
    TC65Request request(tc65::kWriteParams);
    request.AddByte(piPassword);
    request.AddDWord(uint32_t(password));
    // Held until the function returns, so the request runs under the one-attempt settings.
    TSingleAttempt once(settings);
    const auto response = request.Execute(link, state);
    // Acknowledgement is tested first; then a null response means no answer, and any other
    // response is a refusal whose error is shown here.
    if (ResponseAcknowledged(response.get()))
        return TPasswordWrite::Acknowledged;
    if (!response)
        return TPasswordWrite::NoAnswer;
    ShowResponseError(messages, response.get());
    return TPasswordWrite::Refused;
}

QString TChangePasswordLogic::CurrentPasswordText() const { return QString::number(link_.GetPasswordPtr()->Password); }

bool TChangePasswordLogic::Write(const QString& text1, const QString& text2) {
    const TNewPassword password = CheckNewPassword(text1, text2);
    if (!password.Value) {
        messages_.ShowError(password.Refusal);
        return false;
    }
    switch (SetDevicePassword(link_, settings_, *link_.GetSelectedState(), *password.Value, messages_)) {
    case TPasswordWrite::Acknowledged:
        // The link takes the new password only after the acknowledgement, so the requests that
        // follow carry it.
        link_.GetPasswordPtr()->Password = *password.Value;
        messages_.ShowInfo(kPasswordSet);
        return true;
    case TPasswordWrite::Refused: return false;
    case TPasswordWrite::NoAnswer: break;
    }
    // Only the no-answer case reaches this line.
    return SettleUnansweredWrite(*password.Value);
}

bool TChangePasswordLogic::SettleUnansweredWrite(int32_t newPassword) {
    int32_t& linkPassword = link_.GetPasswordPtr()->Password;
    const int32_t oldPassword = linkPassword;
    // The probe request carries the link's password, so the link must hold the new one before
    // NewPasswordTaken runs.
    linkPassword = newPassword;
    if (NewPasswordTaken()) {
        messages_.ShowInfo(
            QStringLiteral("Ответ на запись пароля не получен, но устройство принимает новый пароль.\n") +
            kPasswordSet);
        return true;
    }
    // The controller did not show that it took the new password, so the link goes back to the
    // password that worked before.
    linkPassword = oldPassword;
    messages_.ShowError(
        QStringLiteral("Ответ на запись пароля не получен, и устройство не подтвердило новый пароль.\n"
                       "Для связи используется прежний пароль."));
    return false;
}

// A request with a password the controller does not take is answered with
// the wrong-password error; any other answer means it took the password.
bool TChangePasswordLogic::NewPasswordTaken() {
    TSingleAttempt once(settings_);
    const auto response = RequestParamValue(piUserwareVersion, link_, *link_.GetSelectedState());
    // No answer to the probe also counts as not taken.
    return response && !(response->Status == rsError && response->ErrorCode == kErrorWrongPassword);
}
