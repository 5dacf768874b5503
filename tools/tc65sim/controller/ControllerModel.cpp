/*
 * A scenario-driven model of how the controller handles requests. MakeControllerModel rejects
 * scenario objects that have unknown keys. The constructor gives every parameter its type default,
 * then applies the built-in defaults, and then Load applies the scenario on top. HandleRequest
 * reads the kind, code and password, settles silence, restarts, password errors and scripted
 * errors, and only then lets Dispatch pick a handler. Handlers read the payload through a
 * TWireReader, check Overrun before changing state, and build the reply through Answer or Error.
 * The clock is kept as an offset from the host's local time, so it keeps running between requests.
 */
#include "ControllerModel.h"

#include "../SimLog.h"

#include "asuno/AsunoWire.h"
#include "messages/TC65.h"
#include "messages/TC65Consts.h"
#include "messages/TC65Params.h"
#include "messages/TC65Requests.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>

namespace {

// A misspelt key would otherwise leave the model in a state the test did not ask for.
bool KnowsEveryKey(const QJsonObject& controller) {
    // Every top-level key the scenario may use; Load reads exactly these twelve.
    static const QStringList kKeys{
        QStringLiteral("password"),    QStringLiteral("params"), QStringLiteral("clock"),
        QStringLiteral("events"),      QStringLiteral("inputs"), QStringLiteral("channels"),
        QStringLiteral("stateText"),   QStringLiteral("at"),     QStringLiteral("schedule"),
        QStringLiteral("corrections"), QStringLiteral("errors"), QStringLiteral("restartSilenceMs"),
    };
    const QStringList keys = controller.keys();
    // An empty object passes, since all_of holds when there are no keys.
    return std::all_of(keys.begin(), keys.end(), [](const QString& key) { return kKeys.contains(key); });
}

}  // namespace

// Returns null for a scenario with any unknown key, so the caller can refuse it instead of running
// a model it did not describe.
std::unique_ptr<ISimController> MakeControllerModel(const QJsonObject& controller, const TSimModelSetup& setup) {
    if (!KnowsEveryKey(controller))
        return nullptr;
    return std::make_unique<TControllerModel>(controller, setup);
}

namespace {

constexpr uint8_t kDone = 1;  // the one-byte answer of a command that was carried out

bool OneOf(TRequestCode request, std::initializer_list<TRequestCode> codes) {
    return std::find(codes.begin(), codes.end(), request) != codes.end();
}

// The controller answers these; every other request it carries out (or
// ignores) in silence, and the link does not wait for an answer to it.
bool Answers(TRequestCode request) {
    // rkNoAnswer and every kind above rkSchedule stay silent; commands answer only when
    // tc65::IsAnsweredCommand says so; every other kind up to rkSchedule answers.
    if (request.Kind == rkNoAnswer || request.Kind > rkSchedule)
        return false;
    return request.Kind != rkCommand || tc65::IsAnsweredCommand(request);
}

// Only these four requests start a restart silence. HandleRequest applies it only to silent
// requests that carry the right password.
bool Restarts(TRequestCode request) {
    return OneOf(request, {tc65::kHotRestart, tc65::kRestart, tc65::kStartUpdate, tc65::kColdReset});
}

// A day of the calendar the schedule has a slot for.
bool HasSlot(const TAsunoDay& day) {
    // Month must be below TAsunoDayList::Months, so 0 is accepted, and day must run from 1 through
    // DaysPerMonth.
    return day.Month < TAsunoDayList::Months && day.Day >= 1 && day.Day <= TAsunoDayList::DaysPerMonth;
}

// A written date far outside any calendar reads as no date at all: the
// controller refuses it as it refuses any value it cannot read.
bool OnTheCalendar(int id, const TParamValue& value) {
    // Only the two date-time types are checked; every other type passes.
    const uint8_t type = ParamWireType(id);
    return (type != ptDateTime && type != ptDateTime2) || IsCalendarDateTime(value.RealValue());
}

// Current local time on the wire's millisecond scale, so scenario times, stored events and the
// clock offset all compare directly.
int64_t NowOnLocalScaleMs() { return DateTimeToJavaTime(QDateTimeToDateTime(QDateTime::currentDateTime())); }

// A time in the scenario: milliseconds on the wire scale, or local date-time text.
int64_t JsonTimeMs(const QJsonValue& value) {
    // Text is parsed as an ISO date-time with optional milliseconds; a number is taken as
    // milliseconds already.
    if (value.isString())
        return DateTimeToJavaTime(QDateTimeToDateTime(QDateTime::fromString(value.toString(), Qt::ISODateWithMs)));
    return static_cast<int64_t>(value.toDouble());
}

int64_t JsonInteger(const QJsonValue& value) {
    // Strings go through toLongLong with base 0, so "0x1F" reads 31 and "017" reads 15, and text
    // that does not parse gives 0; numbers are truncated from double.
    return value.isString() ? value.toString().toLongLong(nullptr, 0) : static_cast<int64_t>(value.toDouble());
}

// The value a parameter holds before the scenario sets it: empty text, time 0, false, or integer 0
// for every other type.
TParamValue DefaultValue(uint8_t wireType) {
    switch (wireType) {
    case ptString: return TParamValue::String({});
    case ptDateTime:
    case ptDateTime2:
    case ptTimeOfDay: return TParamValue::DateTime(0);
    case ptBoolean: return TParamValue::Boolean(false);
    default: return VarFromInt64(0);
    }
}

// Converts a scenario value into the parameter's wire type; time types accept both forms that
// JsonTimeMs reads.
TParamValue JsonParamValue(uint8_t wireType, const QJsonValue& value) {
    switch (wireType) {
    case ptString: return TParamValue::String(value.toString());
    case ptDateTime:
    case ptDateTime2:
    case ptTimeOfDay: return TParamValue::DateTime(JavaTimeToDateTime(JsonTimeMs(value)));
    case ptBoolean: return TParamValue::Boolean(value.toBool());
    default: return VarFromInt64(JsonInteger(value));
    }
}

// Ids without a name are rows the program shows from its descriptor table
// and never asks for by name: the module maker, the signal quality, the
// memory figures, the active SIM card, the controller's model.
const std::pair<int, QJsonValue> kDefaultParams[] = {
    {32, QStringLiteral("Module maker")},
    {piModuleModel, QStringLiteral("TC65i")},
    {piFirmware, QStringLiteral("REVISION 02.000")},
    {piUserwareVersion, QStringLiteral("3.10.1")},
    {piUserwareBuildTime, QStringLiteral("2020-01-15T12:00:00")},
    {41, 20},
    {42, 400000},
    {43, 250000},
    {44, 1700000},
    {45, 900000},
    {110, 1},
    {piCabinetType, 3},
    {150, QStringLiteral("ТС65i")},
};

}  // namespace

// Order matters: outputs start at -1, each id with a wire type gets its type default,
// kDefaultParams overrides some of them, and Load runs last so the scenario wins.
TControllerModel::TControllerModel(const QJsonObject& controller, const TSimModelSetup& setup)
    : files_(setup.fileStore), log_(setup.log) {
    outputs_.fill(-1);
    for (int id = 0; id < kParamCount; ++id)
        if (ParamWireType(id) != ptNone)
            params_[id] = DefaultValue(ParamWireType(id));
    for (const auto& [id, value] : kDefaultParams)
        params_[id] = JsonParamValue(ParamWireType(id), value);
    Load(controller);
}

// Absent keys leave the defaults in place, except inputs, stateText and restartSilenceMs, which
// are always set: inputs to 0, the text to empty, and the silence to kDefaultRestartSilenceMs.
void TControllerModel::Load(const QJsonObject& controller) {
    LoadParams(controller.value(QStringLiteral("params")).toObject());
    // Applied after params, so this key wins over a password given in params.
    if (controller.contains(QStringLiteral("password")))
        params_[piPassword] =
            TParamValue::DWord(static_cast<uint32_t>(JsonInteger(controller[QStringLiteral("password")])));
    if (controller.contains(QStringLiteral("clock")))
        clockOffsetMs_ = JsonTimeMs(controller[QStringLiteral("clock")]) - NowOnLocalScaleMs();
    LoadEvents(controller.value(QStringLiteral("events")).toObject());
    inputs_ = static_cast<uint32_t>(JsonInteger(controller.value(QStringLiteral("inputs"))));
    LoadChannels(controller.value(QStringLiteral("channels")).toArray());
    stateText_ = controller.value(QStringLiteral("stateText")).toString();
    const QJsonObject at = controller.value(QStringLiteral("at")).toObject();
    // Keys are stored in upper case so that AtCommand, which upper-cases the trimmed command,
    // matches without regard to case.
    for (auto it = at.begin(); it != at.end(); ++it)
        atReplies_[it.key().toUpper()] = it.value().toString();
    LoadSchedule(controller.value(QStringLiteral("schedule")).toArray(),
                 controller.value(QStringLiteral("corrections")).toArray());
    for (const QJsonValue& entry : controller.value(QStringLiteral("errors")).toArray()) {
        const QJsonObject error = entry.toObject();
        // A negative skip is clamped to 0; kind, code and error are cut to one byte each.
        scriptedErrors_.push_back({static_cast<uint8_t>(error[QStringLiteral("kind")].toInt()),
                                   static_cast<uint8_t>(error[QStringLiteral("code")].toInt()),
                                   static_cast<uint8_t>(error[QStringLiteral("error")].toInt()),
                                   std::max(0, error[QStringLiteral("skip")].toInt())});
    }
    restartSilenceMs_ = controller.value(QStringLiteral("restartSilenceMs")).toInt(kDefaultRestartSilenceMs);
}

// Keys become ids through toInt, so non-numeric text becomes id 0; ids whose wire type is ptNone
// are skipped.
void TControllerModel::LoadParams(const QJsonObject& params) {
    for (auto it = params.begin(); it != params.end(); ++it) {
        const int id = it.key().toInt();
        const uint8_t type = ParamWireType(id);
        if (type == ptNone)
            continue;
        // The date-time parameter is not stored; it sets the clock offset, as the clock key does.
        if (id == piDateTime)
            clockOffsetMs_ = JsonTimeMs(it.value()) - NowOnLocalScaleMs();
        else
            params_[id] = JsonParamValue(type, it.value());
    }
}

void TControllerModel::LoadEvents(const QJsonObject& registers) {
    for (auto it = registers.begin(); it != registers.end(); ++it) {
        const int number = it.key().toInt();
        // Register numbers outside 0 to kRegistratorCount - 1 are skipped together with all their
        // events.
        if (number < 0 || number >= tc65::kRegistratorCount)
            continue;
        // Events are kept in scenario order, and ReadEvents returns them in that order after
        // filtering by time.
        for (const QJsonValue& entry : it.value().toArray()) {
            const QJsonObject event = entry.toObject();
            registers_[static_cast<size_t>(number)].push_back(
                {JsonTimeMs(event[QStringLiteral("time")]),
                 static_cast<uint32_t>(JsonInteger(event[QStringLiteral("code")])),
                 JsonInteger(event[QStringLiteral("arg")])});
        }
    }
}

void TControllerModel::LoadChannels(const QJsonArray& channels) {
    for (const QJsonValue& entry : channels) {
        const QJsonObject channel = entry.toObject();
        channels_.push_back({channel[QStringLiteral("name")].toString(),
                             static_cast<uint8_t>(channel[QStringLiteral("client")].toInt()),
                             channel[QStringLiteral("connected")].toBool(),
                             static_cast<uint32_t>(JsonInteger(channel[QStringLiteral("minAddress")])),
                             static_cast<uint32_t>(JsonInteger(channel[QStringLiteral("maxAddress")])),
                             JsonInteger(channel[QStringLiteral("incoming")]),
                             JsonInteger(channel[QStringLiteral("outgoing")])});
    }
}

void TControllerModel::LoadSchedule(const QJsonArray& days, const QJsonArray& corrections) {
    // Days as {"month", "day", "points": hex text of the point bytes}, read
    // as the day record they make on the wire: a day keeps every point given,
    // as the controller keeps what it was sent.
    for (const QJsonValue& entry : days) {
        const QJsonObject day = entry.toObject();
        const QByteArray points = QByteArray::fromHex(day[QStringLiteral("points")].toString().toLatin1());
        const int month = day[QStringLiteral("month")].toInt();
        const int dayOfMonth = day[QStringLiteral("day")].toInt();
        // Trailing bytes short of a whole point are dropped: points worth two and a half records
        // give count 2, and only the bytes of two points are copied.
        const size_t count = static_cast<size_t>(points.size()) / kPointSize;
        // Builds the month, day and count header in front of the points, so a scenario day is read
        // by the same ReadDay as a day written on the wire.
        std::vector<uint8_t> record{static_cast<uint8_t>(month), static_cast<uint8_t>(dayOfMonth),
                                    static_cast<uint8_t>(count)};
        record.insert(record.end(), points.begin(), points.begin() + static_cast<qsizetype>(count * kPointSize));
        size_t position = 0;
        // A later entry for the same month and day replaces the earlier one.
        days_.insert_or_assign(TAsunoDayList::SlotIndex(month, dayOfMonth), *ReadDay(record, position));
    }
    for (const QJsonValue& entry : corrections) {
        const QJsonObject c = entry.toObject();
        // Kept in scenario order; each field is cut to one byte, and the correction is signed.
        corrections_.push_back({static_cast<uint8_t>(c[QStringLiteral("month")].toInt()),
                                static_cast<uint8_t>(c[QStringLiteral("day")].toInt()),
                                static_cast<uint8_t>(c[QStringLiteral("hour")].toInt()),
                                static_cast<uint8_t>(c[QStringLiteral("minute")].toInt()),
                                static_cast<int8_t>(c[QStringLiteral("correction")].toInt())});
    }
}

// How many times a request of this kind and code was taken in silence; 0 if never.
int TControllerModel::SilentCount(uint8_t kind, uint8_t code) const {
    const auto found = silentCounts_.find({kind, code});
    return found == silentCounts_.end() ? 0 : found->second;
}

uint32_t TControllerModel::Password() const { return static_cast<uint32_t>(params_.at(piPassword).IntegerValue()); }

// Unknown ids return one shared default value instead of adding an entry to params_.
const TParamValue& TControllerModel::Param(int id) const {
    static const TParamValue kNone;
    const auto found = params_.find(id);
    return found == params_.end() ? kNone : found->second;
}

// The model's clock: local now plus the offset set from the scenario or from a date-time write.
int64_t TControllerModel::ClockMs() const { return NowOnLocalScaleMs() + clockOffsetMs_; }

// Scenario inputs with each contactor that is on ORed in at its own bit: inputs 0x10 with
// contactor 1 on gives 0x12.
uint32_t TControllerModel::InputWord() const {
    uint32_t word = inputs_;
    for (int i = 0; i < kContactorCount; ++i)
        if (contactors_[static_cast<size_t>(i)])
            word |= 1u << i;
    return word;
}

// Counts the request and returns an answer with no message, which the session logs as silent.
TSimAnswer TControllerModel::Silent(TRequestCode request) {
    ++silentCounts_[{request.Kind, request.Code}];
    return {};
}

// A reply repeats the request's kind and code, then the payload; its restart silence is 0.
TSimAnswer TControllerModel::Answer(const TRequest& request, const std::vector<uint8_t>& payload) const {
    std::vector<uint8_t> message{request.Kind, request.Code};
    message.insert(message.end(), payload.begin(), payload.end());
    return {std::move(message), 0};
}

// Errors are sent as kErrorAnswerKind, a zero code byte and the error number.
TSimAnswer TControllerModel::Error(uint8_t error) { return {std::vector<uint8_t>{kErrorAnswerKind, 0, error}, 0}; }

TSimAnswer TControllerModel::HandleRequest(const std::vector<uint8_t>& message) {
    // Fewer than two bytes cannot name a request, so nothing is answered and nothing is counted.
    if (message.size() < 2)
        return {};
    TRequest request{{message[0], message[1]}, TWireReader(message, 2)};
    // Every request's payload starts with a DWord password; whole is false when the payload ends
    // before it.
    const uint32_t password = request.Payload.ReadDWord();
    const bool whole = !request.Payload.Overrun();  // the password is there
    const bool authorised = whole && password == Password();
    // Silence is decided before the password check: a request with a wrong or missing password
    // still gets silence, and only its restart is skipped.
    if (!Answers(request)) {
        TSimAnswer answer = Silent(request);
        if (authorised && Restarts(request)) {
            ++restarts_;
            answer.restartSilenceMs = restartSilenceMs_;
        }
        return answer;
    }
    // A missing password counts as bad data, a wrong one as a wrong password.
    if (!whole)
        return Error(kErrorBadData);
    if (!authorised)
        return Error(kErrorWrongPassword);
    // Only the first scripted error matching this kind and code is used. While its skip is above
    // 0, the request runs normally and skip counts down; after that the error is returned once and
    // the entry is removed. With skip 2, the third matching request fails.
    const auto scripted = std::find_if(scriptedErrors_.begin(), scriptedErrors_.end(), [&](const TScriptedError& e) {
        return e.Kind == request.Kind && e.Code == request.Code;
    });
    if (scripted != scriptedErrors_.end()) {
        if (scripted->Skip > 0) {
            --scripted->Skip;
            return Dispatch(request);
        }
        const uint8_t error = scripted->Error;
        scriptedErrors_.erase(scripted);
        return Error(error);
    }
    return Dispatch(request);
}

TSimAnswer TControllerModel::Dispatch(TRequest& request) {
    // These three requests are matched before the kind switch, so they take precedence over the
    // handler for their kind.
    if (request == tc65::kReadParams)
        return ReadParams(request);
    if (request == tc65::kWriteParams)
        return WriteParams(request);
    if (request == tc65::kFileBlock)
        return FileBlock(request);
    switch (request.Kind) {
    case rkEvents: return ReadEvents(request);
    case rkCommand: return Command(request);
    case rkGpio: return Gpio(request);
    case rkChannels: return Channels(request);
    case rkSchedule: return Schedule(request);
    default: return Error(kErrorBadOperation);
    }
}

// Ids are read one byte at a time until the payload ends, and any unknown id fails the whole
// request. The date-time id answers with the running clock instead of a stored value.
TSimAnswer TControllerModel::ReadParams(TRequest& request) {
    TWireWriter values;
    while (request.Payload.Remaining() > 0) {
        const uint8_t id = request.Payload.ReadByte();
        if (ParamWireType(id) == ptNone)
            return Error(kErrorBadData);
        values.AddByte(id);
        if (id == piDateTime)
            values.AddInt64(ClockMs());
        else
            WriteParamValue(values, id, params_.at(id));
    }
    return Answer(request, values.Bytes());
}

TSimAnswer TControllerModel::WriteParams(TRequest& request) {
    // Nothing is taken unless the whole request reads well.
    std::vector<std::pair<uint8_t, TParamValue>> written;
    // Each id must be known and writable, and its value must read whole and, for date types, lie
    // on the calendar; the first failure returns an error.
    while (request.Payload.Remaining() > 0) {
        const uint8_t id = request.Payload.ReadByte();
        if (ParamWireType(id) == ptNone)
            return Error(kErrorBadData);
        if (!(ParamDesc(id).Flags & pfWritable))
            return Error(kErrorNotSupported);
        std::optional<TParamValue> value = ReadParamValue(request.Payload, id);
        if (!value || request.Payload.Overrun() || !OnTheCalendar(id, *value))
            return Error(kErrorBadData);
        written.emplace_back(id, std::move(*value));
    }
    for (auto& [id, value] : written) {
        // A date-time write moves the clock offset instead of storing a value, so later reads of
        // that id follow the new time.
        if (id == piDateTime)
            clockOffsetMs_ = DateTimeToJavaTime(value.RealValue()) - NowOnLocalScaleMs();
        else
            params_[id] = std::move(value);
    }
    return Answer(request);
}

TSimAnswer TControllerModel::ReadEvents(TRequest& request) {
    // Clearing empties every register and answers kDone.
    if (request == tc65::kClearRegistrators) {
        for (auto& events : registers_)
            events.clear();
        return Answer(request, {kDone});
    }
    // Other codes name the register to read; a code at or above kRegistratorCount is refused.
    if (request.Code >= tc65::kRegistratorCount)
        return Error(kErrorBadOperation);
    const int64_t start = request.Payload.ReadInt64();
    const int64_t end = request.Payload.ReadInt64();
    if (request.Payload.Overrun())
        return Error(kErrorBadData);
    TWireWriter records;
    // The time range includes both ends; each event in it adds its time, code and argument.
    for (const TSimEvent& event : registers_[request.Code]) {
        if (event.TimeMs < start || event.TimeMs > end)
            continue;
        records.AddInt64(event.TimeMs);
        records.AddDWord(event.Code);
        records.AddInt64(event.Arg);
    }
    return Answer(request, records.Bytes());
}

TSimAnswer TControllerModel::FileBlock(TRequest& request) {
    const QString name = request.Payload.ReadString();
    const uint32_t count = request.Payload.ReadDWord();
    const bool append = request.Payload.ReadBoolean();
    // The payload must be exactly name, count, append flag, then count bytes; a count that differs
    // from what remains, or an empty name, is bad data.
    if (request.Payload.Overrun() || name.isEmpty() || request.Payload.Remaining() != count)
        return Error(kErrorBadData);
    // A write that returns no size is reported as bad data; a returned size is only logged.
    const auto size = files_.Write(name, append, request.Payload.ReadBytes(count));
    if (!size)
        return Error(kErrorBadData);
    if (log_)
        log_->Write("file", {{"name", name}, {"append", append}, {"count", qint64(count)}, {"size", qint64(*size)}});
    return Answer(request);
}

TSimAnswer TControllerModel::Command(TRequest& request) {
    // Every command that reaches this point, except the AT command, is acknowledged with kDone.
    return request == tc65::kAtCommand ? AtCommand(request) : Answer(request, {kDone});
}

TSimAnswer TControllerModel::AtCommand(TRequest& request) {
    const QString command = request.Payload.ReadString();
    if (request.Payload.Overrun())
        return Error(kErrorBadData);
    // A scripted reply for the trimmed, upper-cased command wins. Otherwise text starting with AT
    // gets OK and any other text gets ERROR, both framed by CR LF.
    const auto reply = atReplies_.find(command.trimmed().toUpper());
    QString text;
    if (reply != atReplies_.end())
        text = reply->second;
    else
        text = command.trimmed().startsWith(QLatin1String("AT"), Qt::CaseInsensitive) ? QStringLiteral("\r\nOK\r\n")
                                                                                      : QStringLiteral("\r\nERROR\r\n");
    TWireWriter answer;
    answer.AddString(text);
    return Answer(request, answer.Bytes());
}

TSimAnswer TControllerModel::Gpio(TRequest& request) {
    TWireReader& payload = request.Payload;
    switch (request.Code) {
    // Reads report InputWord, so contactors that are switched on show up in the input bits.
    case tc65::kReadInputs.Code: {
        TWireWriter word;
        word.AddDWord(InputWord());
        return Answer(request, word.Bytes());
    }
    case tc65::kSetOutput.Code: {
        const uint32_t output = payload.ReadDWord();
        const uint8_t state = payload.ReadByte();
        // Output numbers at or above kOutputCount are refused; any state byte is stored as given.
        if (payload.Overrun() || output >= kOutputCount)
            return Error(kErrorBadData);
        outputs_[output] = state;
        return Answer(request);
    }
    case tc65::kPulseOutput.Code: {
        const uint32_t output = payload.ReadDWord();
        const int64_t duration = payload.ReadInt64();
        // Pulses need a positive duration and are only queued in pulses_; they leave outputs_
        // unchanged.
        if (payload.Overrun() || output >= kOutputCount || duration <= 0)
            return Error(kErrorBadData);
        pulses_.push_back({output, duration});
        return Answer(request);
    }
    case tc65::kContactorOn.Code:
    case tc65::kContactorOff.Code: {
        const uint8_t index = payload.ReadByte();
        if (payload.Overrun() || index >= kContactorCount)
            return Error(kErrorBadData);
        // On stores true and Off stores false, and InputWord reflects the change at the next read.
        contactors_[index] = request == tc65::kContactorOn;
        return Answer(request);
    }
    default: return Error(kErrorBadOperation);
    }
}

TSimAnswer TControllerModel::Channels(TRequest& request) {
    TWireWriter answer;
    // StateInfo returns the scenario text; the only other code this handler takes is
    // ChannelStates.
    if (request == tc65::kStateInfo) {
        answer.AddString(stateText_);
        return Answer(request, answer.Bytes());
    }
    if (request != tc65::kChannelStates)
        return Error(kErrorBadOperation);
    // One record per channel, in scenario order: name, client, connected, address range, then the
    // incoming and outgoing counters.
    for (const TSimChannel& channel : channels_) {
        answer.AddString(channel.Name);
        answer.AddByte(channel.Client);
        answer.AddBoolean(channel.Connected);
        answer.AddDWord(channel.MinAddress);
        answer.AddDWord(channel.MaxAddress);
        answer.AddInt64(channel.IncomingTraffic);
        answer.AddInt64(channel.OutgoingTraffic);
    }
    return Answer(request, answer.Bytes());
}

TSimAnswer TControllerModel::Schedule(TRequest& request) {
    TDinamicByteArray records;
    switch (request.Code) {
    case tc65::kReadSchedule.Code:
        // Every stored day goes out, in the iteration order of days_.
        for (const auto& [slot, day] : days_)
            AppendDay(records, day);
        return Answer(request, records);
    case tc65::kWriteDays.Code: return WriteDays(request);
    case tc65::kReadCorrections.Code:
        for (const TCorrectionTime& correction : corrections_)
            AppendCorrection(records, correction);
        return Answer(request, records);
    case tc65::kWriteCorrections.Code: return WriteCorrections(request);
    default: return Error(kErrorBadOperation);
    }
}

TSimAnswer TControllerModel::WriteDays(TRequest& request) {
    // The rest of the payload must form one day list.
    const std::vector<uint8_t> bytes = request.Payload.ReadBytes(request.Payload.Remaining());
    size_t position = 0;
    const TAsunoDayList days = ReadDayList(bytes, position);
    // Nothing is taken unless every record is whole and has its slot.
    if (bytes.empty() || position != bytes.size() || !std::all_of(days.begin(), days.end(), HasSlot))
        return Error(kErrorBadData);
    for (const TAsunoDay& day : days)
        days_.insert_or_assign(TAsunoDayList::SlotIndex(day.Month, day.Day), day);
    return Answer(request);
}

TSimAnswer TControllerModel::WriteCorrections(TRequest& request) {
    const std::vector<uint8_t> bytes = request.Payload.ReadBytes(request.Payload.Remaining());
    // The byte count must be a whole number of correction records, at most MaxCorrections of them;
    // an empty payload passes and clears the list.
    if (bytes.size() % kCorrectionSize != 0 || bytes.size() / kCorrectionSize > TAsunoCorrectionList::MaxCorrections)
        return Error(kErrorBadData);
    size_t position = 0;
    const TAsunoCorrectionList corrections = ReadCorrectionList(bytes, position);
    // A write replaces the whole correction list, whereas written days merge into days_ slot by
    // slot.
    corrections_.assign(corrections.begin(), corrections.end());
    return Answer(request);
}
