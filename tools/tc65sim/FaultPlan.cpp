/*
 * Reads a scenario's fault list from JSON and hands faults out as requests arrive. FromJson passes
 * each entry through FaultFromJson and stops at the first bad one with its error text; fields an
 * entry leaves out keep their TFault defaults. Take serves both the receipt and the answer stage:
 * a fault is returned when its kind belongs to the stage asked about, hits remain, and its ordinal
 * and leading bytes fit. The name table maps kinds to their JSON names in both directions.
 */
#include "FaultPlan.h"

#include <QJsonObject>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The size 17 must equal the number of entries; both lookups scan it in order, and a kind not
// listed gets an empty name.
constexpr std::array<std::pair<TFaultKind, const char*>, 17> kNames{{
    {TFaultKind::NoReceipt, "noReceipt"},
    {TFaultKind::LateReceipt, "lateReceipt"},
    {TFaultKind::BadCrc, "badCrc"},
    {TFaultKind::WrongRoute, "wrongRoute"},
    {TFaultKind::WrongRequestNo, "wrongRequestNo"},
    {TFaultKind::OutOfOrder, "outOfOrder"},
    {TFaultKind::Duplicate, "duplicate"},
    {TFaultKind::OversizeFrame, "oversizeFrame"},
    {TFaultKind::ShortFrame, "shortFrame"},
    {TFaultKind::Junk, "junk"},
    {TFaultKind::Dribble, "dribble"},
    {TFaultKind::DelayAnswer, "delayAnswer"},
    {TFaultKind::LinkError, "linkError"},
    {TFaultKind::CloseMidAnswer, "closeMidAnswer"},
    {TFaultKind::LongAnswer, "longAnswer"},
    {TFaultKind::Silence, "silence"},
    {TFaultKind::Garbage, "garbage"},
}};

std::optional<TFaultKind> KindByName(const QString& name) {
    for (const auto& [kind, text] : kNames)
        if (name == QLatin1String(text))
            return kind;
    return std::nullopt;
}

bool IsLinkErrorCode(uint8_t code) {
    return std::ranges::find(framing::kLinkErrors, code) != framing::kLinkErrors.end();
}

std::optional<TFault> FaultFromJson(const QJsonObject& entry, QString& error) {
    TFault fault;
    const QString name = entry.value("fault").toString();
    const auto kind = KindByName(name);
    if (!kind) {
        error = QStringLiteral("unknown fault \"%1\"").arg(name);
        return std::nullopt;
    }
    fault.kind = *kind;
    // The ordinal is set only when the key is present, so an entry without "request" hits any
    // ordinal.
    if (entry.contains("request"))
        fault.request = entry.value("request").toInt();
    // If "match" is not hex, "bytes" is not read at all; one error text covers both.
    if (!ReadHexField(entry, "match", fault.match) || !ReadHexField(entry, "bytes", fault.bytes)) {
        error = QStringLiteral("fault %1: \"match\" and \"bytes\" must be hex").arg(name);
        return std::nullopt;
    }
    fault.times = entry.value("times").toInt(fault.times);
    fault.delayMs = entry.value("delayMs").toInt(fault.delayMs);
    fault.gapMs = entry.value("gapMs").toInt(fault.gapMs);
    fault.packet = entry.value("packet").toInt(fault.packet);
    fault.packets = entry.value("packets").toInt(fault.packets);
    fault.replace = entry.value("replace").toBool(fault.replace);
    // Read as a 64-bit integer, so sizes beyond int fit; negatives are refused just below.
    fault.size = entry.value("size").toInteger(fault.size);
    fault.close = entry.value("close").toBool(fault.close);
    fault.refuse = entry.value("refuse").toBool(fault.refuse);
    if (fault.size < 0) {
        error = QStringLiteral("fault %1: \"size\" must not be negative").arg(name);
        return std::nullopt;
    }
    if (entry.contains("code")) {
        const auto code = ParseHex(entry.value("code").toString());
        // The code must be exactly one hex byte and one of framing::kLinkErrors.
        if (!code || code->size() != 1 || !IsLinkErrorCode(code->front())) {
            error = QStringLiteral("fault %1: \"code\" must be E1, E2, E5 or E8").arg(name);
            return std::nullopt;
        }
        fault.code = code->front();
    }
    return fault;
}

bool Matches(const TFault& fault, int ordinal, const TBytes& request) {
    // Zero means used up; a negative count is never decremented, so it stays below zero and hits
    // every time.
    if (fault.times == 0)
        return false;
    if (fault.request && *fault.request != ordinal)
        return false;
    return StartsWith(request, fault.match);
}

}  // namespace

bool ReadHexField(const QJsonObject& entry, const QString& key, TBytes& bytes) {
    // An absent key leaves the default in place, such as Junk's 55 7E 11.
    if (!entry.contains(key))
        return true;
    const auto parsed = ParseHex(entry.value(key).toString());
    if (parsed)
        bytes = *parsed;
    return parsed.has_value();
}

std::optional<TFaultPlan> TFaultPlan::FromJson(const QJsonArray& entries, QString& error) {
    TFaultPlan plan;
    for (const QJsonValue& entry : entries) {
        auto fault = FaultFromJson(entry.toObject(), error);
        if (!fault)
            return std::nullopt;
        plan.faults_.push_back(*fault);
    }
    return plan;
}

std::vector<TFault> TFaultPlan::TakeReceiptFaults(int ordinal, const TBytes& request) {
    return Take(ordinal, request, true);
}

std::vector<TFault> TFaultPlan::TakeAnswerFaults(int ordinal, const TBytes& request) {
    return Take(ordinal, request, false);
}

std::vector<TFault> TFaultPlan::Take(int ordinal, const TBytes& request, bool onReceipt) {
    std::vector<TFault> due;
    for (TFault& fault : faults_) {
        // Several faults may hit one request; all are returned in plan order, each as a copy taken
        // after its count was lowered.
        if (fault.OnReceipt() != onReceipt || !Matches(fault, ordinal, request))
            continue;
        if (fault.times > 0)
            --fault.times;
        due.push_back(fault);
    }
    return due;
}

QString TFaultPlan::KindName(TFaultKind kind) {
    for (const auto& [k, text] : kNames)
        if (k == kind)
            return QLatin1String(text);
    return {};
}
