/*
 * Reads a JSON scenario into a CHostSimScenario. The root object may hold "default", "types",
 * "connections", "fileServer" and "comment". Layers keep every value as text, so a setting's
 * meaning is checked only later by CHostSimScenario::Validate. The file server's settings, by
 * contrast, are typed here by name. Parse fills the scenario as it goes and runs Validate last, so
 * a refused file can leave the scenario partly filled.
 */
#include "tools/hostsim/HostSimScenarioFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace {

bool ToText(const QJsonValue& value, std::string* out)
{
    // Numbers become decimal text with the fraction cut toward zero: 2.9 becomes "2" and 250
    // becomes "250". Booleans, arrays, objects and null are refused.
    if (value.isString()) {
        *out = value.toString().toStdString();
        return true;
    }
    if (value.isDouble()) {
        *out = std::to_string(static_cast<long long>(value.toDouble()));
        return true;
    }
    return false;
}

bool ToLayer(const QJsonValue& value, const std::string& where, SHostSimLayer* layer, std::string* error)
{
    if (!value.isObject()) {
        *error = where + ": not an object";
        return false;
    }
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string key = it.key().toStdString();
        // "fields" is the only nested key. Its entries go to the response fields; every other key
        // goes to settings.
        if (key == "fields") {
            if (!it.value().isObject()) {
                *error = where + ".fields: not an object";
                return false;
            }
            const QJsonObject fields = it.value().toObject();
            for (auto f = fields.begin(); f != fields.end(); ++f) {
                std::string text;
                if (!ToText(f.value(), &text)) {
                    *error = where + ".fields." + f.key().toStdString() + ": not a text";
                    return false;
                }
                layer->fields[f.key().toStdString()] = text;
            }
            continue;
        }
        std::string text;
        if (!ToText(it.value(), &text)) {
            *error = where + "." + key + ": not a text or number";
            return false;
        }
        // Setting names are not checked here; Apply refuses an unknown one later, during Validate.
        layer->settings[key] = text;
    }
    return true;
}

// The file server's settings: texts and numbers by name.
bool ToFileSettings(const QJsonValue& value, SHostSimFileSettings* settings, std::string* error)
{
    using S = SHostSimFileSettings;
    // Member pointers let one loop fill any field. A key counts only when its JSON type matches,
    // so "size": "1000" is refused as a wrong type.
    static constexpr std::pair<const char*, std::string S::*> kTexts[] = {
        {"key", &S::key}, {"user", &S::user}, {"password", &S::password}, {"file", &S::file}, {"fault", &S::fault}};
    static constexpr std::pair<const char*, long S::*> kNumbers[] = {
        {"size", &S::size}, {"length", &S::length}, {"faultSession", &S::faultSession}, {"holdMs", &S::holdMs}};
    if (!value.isObject()) {
        *error = "fileServer: not an object";
        return false;
    }
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string key = it.key().toStdString();
        bool known = false;
        for (const auto& [name, member] : kTexts)
            if (key == name && it.value().isString()) {
                settings->*member = it.value().toString().toStdString();
                known = true;
            }
        for (const auto& [name, member] : kNumbers)
            if (key == name && it.value().isDouble()) {
                // Numbers are cut toward zero into a long. Ranges are checked later by
                // SHostSimFileSettings::Validate.
                settings->*member = static_cast<long>(it.value().toDouble());
                known = true;
            }
        if (!known) {
            *error = "fileServer: unknown setting or wrong type \"" + key + "\"";
            return false;
        }
    }
    return true;
}

} // namespace

bool CHostSimScenarioFile::Parse(const std::string& json, CHostSimScenario* scenario, std::string* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError);
    // fromJson returns a null document on a parse error and puts the reason in parseError.
    if (document.isNull()) {
        *error = "not JSON: " + parseError.errorString().toStdString();
        return false;
    }
    if (!document.isObject()) {
        *error = "the scenario is not a JSON object";
        return false;
    }
    const QJsonObject root = document.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string key = it.key().toStdString();
        if (key == "default") {
            if (!ToLayer(it.value(), "default", &scenario->Default(), error))
                return false;
        } else if (key == "types") {
            if (!it.value().isObject()) {
                *error = "types: not an object";
                return false;
            }
            const QJsonObject types = it.value().toObject();
            for (auto t = types.begin(); t != types.end(); ++t)
                if (!ToLayer(t.value(), "types." + t.key().toStdString(), &scenario->Types()[t.key().toStdString()],
                             error))
                    return false;
        } else if (key == "connections") {
            if (!it.value().isArray()) {
                *error = "connections: not an array";
                return false;
            }
            const QJsonArray connections = it.value().toArray();
            for (qsizetype i = 0; i < connections.size(); ++i) {
                SHostSimLayer layer;
                if (!ToLayer(connections[i], "connections[" + std::to_string(i) + "]", &layer, error))
                    return false;
                // Connections keep array order, so element i becomes connection index i.
                scenario->Connections().push_back(layer);
            }
        } else if (key == "fileServer") {
            if (!ToFileSettings(it.value(), &scenario->FileServer(), error))
                return false;
        } else if (key != "comment") {
            *error = "unknown key \"" + key + "\"";
            return false;
        }
    }
    // The loop above checks only structure and types; the values are checked here, once the whole
    // file has been read.
    return scenario->Validate(error);
}

bool CHostSimScenarioFile::Load(const std::string& path, CHostSimScenario* scenario, std::string* error)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot open " + path;
        return false;
    }
    // Reads the whole file in one go and parses it as text.
    return Parse(file.readAll().toStdString(), scenario, error);
}
