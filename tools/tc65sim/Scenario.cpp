/*
 * Turns a scenario document into a TScenario one section at a time, and each parser stops at the
 * first bad field with its text in error. Fields that are absent keep the values already in the
 * structs. TScriptedController answers a request from the first scripted entry that takes it, and
 * each entry keeps its own count of the requests it matched. Requests that no entry takes go to
 * the model behind it or to the fallback. MakeSimController decides whether a model sits behind
 * the scripts.
 */
#include "Scenario.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

bool ParseStation(const QJsonObject& json, TSimStation& station, QString& error) {
    if (json.contains("address")) {
        const auto address = ParseHex(json.value("address").toString());
        if (!address || address->size() != 2) {
            error = QStringLiteral("station: \"address\" must be four hex digits");
            return false;
        }
        // The two bytes form the word high byte first, so "1A AA" gives 0x1AAA.
        station.address = static_cast<uint16_t>((*address)[0] << 8 | (*address)[1]);
    }
    // toInt returns the current value when the key is absent or not a number, so missing fields
    // keep the TSimStation defaults.
    station.netId = static_cast<uint8_t>(json.value("netId").toInt(station.netId));
    station.type = static_cast<uint8_t>(json.value("type").toInt(station.type));
    return true;
}

bool ParseLink(const QJsonObject& json, TSimLinkSettings& link, QString& error) {
    link.packetData = json.value("packetData").toInt(link.packetData);
    link.receipts = json.value("receipts").toBool(link.receipts);
    link.onlineMarkerOnConnect = json.value("onlineMarkerOnConnect").toBool(link.onlineMarkerOnConnect);
    // The range is checked after reading, so it holds for the default too, and 0 or 217 fails.
    if (link.packetData < 1 || link.packetData > 216) {
        error = QStringLiteral("link: \"packetData\" must lie in 1..216");
        return false;
    }
    return true;
}

bool ParseAnswers(const QJsonArray& json, std::vector<TScriptedAnswer>& answers, QString& error) {
    for (const QJsonValue& value : json) {
        const QJsonObject entry = value.toObject();
        TScriptedAnswer answer;
        TBytes bytes;
        if (!ReadHexField(entry, "match", answer.match) || !ReadHexField(entry, "answer", bytes)) {
            error = QStringLiteral("answers: \"match\" and \"answer\" must be hex");
            return false;
        }
        // answer stays empty when the entry has no "answer" key, and such an entry answers with
        // silence.
        if (entry.contains("answer"))
            answer.answer = bytes;
        answer.restartMs = entry.value("restartMs").toInt(0);
        answer.skip = entry.value("skip").toInt(0);
        answer.times = entry.value("times").toInt(-1);
        // times of -1 means no limit, so with skip 0 the entry answers every request it matches.
        if (answer.skip < 0 || answer.times < -1) {
            error = QStringLiteral("answers: \"skip\" must be 0 or more, \"times\" -1 or more");
            return false;
        }
        answers.push_back(std::move(answer));
    }
    return true;
}

bool ParseFallback(const QJsonValue& json, TScenario& scenario, QString& error) {
    // A missing or non-string value reads as echo, and text that is neither word is tried as hex,
    // so "01 02" makes a Fixed answer of those two bytes.
    const QString text = json.toString(QStringLiteral("echo"));
    if (text == QLatin1String("echo")) {
        scenario.fallback = TScenario::Fallback::Echo;
    } else if (text == QLatin1String("silent")) {
        scenario.fallback = TScenario::Fallback::Silent;
    } else if (const auto fixed = ParseHex(text)) {
        scenario.fallback = TScenario::Fallback::Fixed;
        scenario.fixedAnswer = *fixed;
    } else {
        error = QStringLiteral("\"defaultAnswer\" must be echo, silent or hex");
        return false;
    }
    return true;
}

}  // namespace

std::optional<TScenario> TScenario::FromJson(const QByteArray& json, QString& error) {
    TScenario scenario;
    QJsonObject root;
    // A blank document leaves root empty, so every parser below sees empty sections and keeps the
    // defaults.
    if (!json.trimmed().isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
        // Valid JSON whose top level is not an object also fails here.
        if (!document.isObject()) {
            error = QStringLiteral("not a JSON object: %1").arg(parseError.errorString());
            return std::nullopt;
        }
        root = document.object();
    }
    // The chain stops at the first section that fails, so error holds only that section's text.
    if (!ParseStation(root.value("station").toObject(), scenario.station, error) ||
        !ParseLink(root.value("link").toObject(), scenario.link, error) ||
        !ParseAnswers(root.value("answers").toArray(), scenario.answers, error) ||
        !ParseFallback(root.value("defaultAnswer"), scenario, error))
        return std::nullopt;
    auto faults = TFaultPlan::FromJson(root.value("faults").toArray(), error);
    if (!faults)
        return std::nullopt;
    scenario.faults = std::move(*faults);
    scenario.modem = root.value("modem").toObject();
    scenario.dialout = root.value("dialout").toObject();
    // controller is set only when the key is present, because MakeSimController uses its presence
    // to try the model.
    if (root.contains("controller"))
        scenario.controller = root.value("controller").toObject();
    return scenario;
}

TScriptedController::TScriptedController(const TScenario& scenario, std::unique_ptr<ISimController> behind)
    : behind_(std::move(behind)), fallback_(scenario.fallback), fixedAnswer_(scenario.fixedAnswer) {
    for (const TScriptedAnswer& answer : scenario.answers)
        entries_.push_back({answer});
}

const TScriptedAnswer* TScriptedController::Take(const std::vector<uint8_t>& request) {
    for (TEntry& entry : entries_) {
        if (!StartsWith(request, entry.script.match))
            continue;
        // matched grows even when the entry then passes the request by. For example, with skip 2
        // and times 1, ordinals 1 and 2 give answered -2 and -1, ordinal 3 gives 0 and is
        // answered, and ordinal 4 gives 1 and falls through. An entry that answers ends the loop,
        // so the entries after it do not count that request.
        const int ordinal = ++entry.matched;  // of the requests this entry matched
        const int answered = ordinal - 1 - entry.script.skip;
        if (answered >= 0 && (entry.script.times < 0 || answered < entry.script.times))
            return &entry.script;
    }
    return nullptr;
}

TSimAnswer TScriptedController::HandleRequest(const std::vector<uint8_t>& request) {
    // A scripted silence (no answer) is returned as it is and does not fall through to the model
    // or the fallback.
    if (const TScriptedAnswer* entry = Take(request))
        return {entry->answer, entry->restartMs};
    // With a model behind, the fallback setting is never reached.
    if (behind_)
        return behind_->HandleRequest(request);
    switch (fallback_) {
    case TScenario::Fallback::Echo: return {request, 0};
    case TScenario::Fallback::Fixed: return {fixedAnswer_, 0};
    case TScenario::Fallback::Silent: break;
    }
    // Silent yields no message and no restart.
    return {};
}

std::unique_ptr<ISimController> MakeSimController(const TScenario& scenario, QString& note, TSimLog* log) {
    if (scenario.controller) {
        // The scripted answers stay in front of the model. When the model returns nothing, note
        // says why and only the scripts remain.
        if (auto model = MakeControllerModel(*scenario.controller, {scenario.fileStore, log}))
            return std::make_unique<TScriptedController>(scenario, std::move(model));
        note = QStringLiteral("the controller model refused the scenario's \"controller\"; scripted answers used");
    }
    return std::make_unique<TScriptedController>(scenario);
}
