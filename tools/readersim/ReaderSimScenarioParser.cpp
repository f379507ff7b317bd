/*
 * Turns a JSON scenario into a CReaderSimScenario. The public Parse decodes the text, starts from
 * CReaderSimScenario::Default and lets the file-local Parse overwrite only the keys that are
 * present. Maintenance replies come from two member-pointer tables, and transaction lists come
 * through Card, Entry and inline loops, with each card starting from the CardPreset of its kind.
 * Helpers throw CParseError on bad input; the public Parse turns that into the error text, so a
 * failed parse leaves the caller's scenario as it was.
 */
#include "tools/readersim/ReaderSimScenarioParser.h"

#include "engine/reader/ReaderFrame.h"
#include "platform/Cp949.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <stdexcept>

namespace {

using Bytes = CReaderSimScenario::Bytes;

struct CParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Bytes FromHex(const QString& text, const QString& key)
{
    // Spaces are dropped before digits are paired, so "1F 2a" and "1f2A" give the same two bytes,
    // and an empty string gives no bytes.
    const QByteArray digits = text.toLatin1().replace(' ', "");
    if (digits.size() % 2 != 0)
        throw CParseError("\"" + key.toStdString() + "\": odd number of hexadecimal digits");
    Bytes out;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        bool ok = false;
        // Each pair is read on its own, so a pair such as "1G" fails and aborts the whole value.
        const int value = digits.mid(i, 2).toInt(&ok, 16);
        if (!ok)
            throw CParseError("\"" + key.toStdString() + "\": not hexadecimal");
        out.push_back(static_cast<std::uint8_t>(value));
    }
    return out;
}

Bytes FromText(const QString& text)
{
    // The string is converted from UTF-8 to CP949 and its bytes kept as they are, with no padding
    // to any field width.
    const std::string cp949 = CCp949::FromUtf8(text.toStdString());
    return Bytes(cp949.begin(), cp949.end());
}

// "name" as text or "nameHex" as hexadecimal; untouched when neither is present.
bool GetBytes(const QJsonObject& o, const char* name, Bytes& out)
{
    const QString key = QString::fromLatin1(name);
    // "nameHex" wins when both keys are present. The return value tells whether out was replaced,
    // which lets a signature tell given-but-empty data from absent data.
    if (o.contains(key + "Hex")) {
        out = FromHex(o.value(key + "Hex").toString(), key + "Hex");
        return true;
    }
    if (o.contains(key)) {
        out = FromText(o.value(key).toString());
        return true;
    }
    return false;
}

void GetString(const QJsonObject& o, const char* name, std::string& out)
{
    if (o.contains(QLatin1String(name)))
        out = o.value(QLatin1String(name)).toString().toStdString();
}

void GetInt(const QJsonObject& o, const char* name, int& out)
{
    // toInt(out) falls back to the current value, so a key holding a string or other non-integer
    // keeps the default instead of turning it into 0.
    if (o.contains(QLatin1String(name)))
        out = o.value(QLatin1String(name)).toInt(out);
}

int Code(const QJsonValue& value, const char* what)
{
    // A JSON number is taken as it is, while a string is read as hexadecimal with or without 0x.
    // So "0x33", "33" and the number 51 all give 0x33.
    if (value.isDouble())
        return value.toInt();
    QString text = value.toString();
    if (text.startsWith("0x", Qt::CaseInsensitive))
        text = text.mid(2);
    bool ok = false;
    const int code = text.toInt(&ok, 16);
    // Strings that are not hexadecimal or fall outside 0..255 are rejected.
    if (!ok || code < 0 || code > 255)
        throw CParseError(std::string("\"") + what + "\": not a code byte");
    return code;
}

// One run of extra bytes: "garbage", "status", "status:B7:xx:yy", "hex:..." or {"hex": ...}.
Bytes Extra(const QJsonValue& value)
{
    if (value.isObject())
        return FromHex(value.toObject().value("hex").toString(), "hex");
    const QString text = value.toString();
    if (text == "garbage")
        return {0x55, 0xAA, 0x13, 0x37, 0xFF, 0x00};
    if (text == "status")
        return CReaderFrame::BuildStatus(CReaderFrame::StatusMarkB1, 0x10, 0x20);
    if (text.startsWith("status:")) {
        const QStringList parts = text.split(':');
        // "status:B7:01:02" splits into four parts, and each of the last three is read as
        // hexadecimal and narrowed to one byte.
        if (parts.size() != 4)
            throw CParseError("\"before\": write status:B1:xx:yy");
        return CReaderFrame::BuildStatus(static_cast<std::uint8_t>(parts[1].toInt(nullptr, 16)),
                                         static_cast<std::uint8_t>(parts[2].toInt(nullptr, 16)),
                                         static_cast<std::uint8_t>(parts[3].toInt(nullptr, 16)));
    }
    if (text.startsWith("hex:"))
        return FromHex(text.mid(4), "before");
    throw CParseError("\"before\": unknown item \"" + text.toStdString() + "\"");
}

std::vector<Bytes> ExtraList(const QJsonObject& o)
{
    std::vector<Bytes> out;
    const QJsonValue value = o.value("before");
    // "before" may be a single item or an array; when absent, the result is an empty list.
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray())
            out.push_back(Extra(item));
    } else if (!value.isUndefined()) {
        out.push_back(Extra(value));
    }
    return out;
}

void GetDeferred(const QJsonObject& o, CReaderSimScenario::SDeferred& d)
{
    GetInt(o, "delayMs", d.delayMs);
    GetInt(o, "progress", d.progress);
    GetInt(o, "statusFloodMs", d.statusFloodMs);
    GetInt(o, "badFrames", d.badFrames);
    if (o.contains("prompt"))
        d.prompt = o.value("prompt").toBool();
    GetString(o, "replace", d.replace);
    // An empty replace means the normal answer is sent; any other value must be one of the four
    // listed.
    if (!d.replace.empty() && d.replace != "nak" && d.replace != "esc" && d.replace != "eot" && d.replace != "silence")
        throw CParseError("\"replace\": use nak, esc, eot or silence");
    // Guarded by contains, so an object without "before" keeps whatever list d already holds.
    if (o.contains("before"))
        d.before = ExtraList(o);
}

std::vector<CReaderSimScenario::SStroke> Strokes(const QJsonValue& value)
{
    std::vector<CReaderSimScenario::SStroke> strokes;
    for (const QJsonValue& stroke : value.toArray()) {
        // A stroke is its list of points, or {"points": [...], "lift": false, "pauseMs": N}.
        CReaderSimScenario::SStroke s;
        // A stroke given as an array is its own points. An object converts to an empty array here,
        // so the object branch supplies the points instead.
        QJsonArray points = stroke.toArray();
        if (stroke.isObject()) {
            const QJsonObject o = stroke.toObject();
            points = o.value("points").toArray();
            if (o.contains("lift"))
                s.lift = o.value("lift").toBool();
            GetInt(o, "pauseMs", s.pauseMs);
        }
        for (const QJsonValue& point : points) {
            const QJsonArray xy = point.toArray();
            // Only the [x, y] shape is checked here; coordinates outside the pad are not rejected.
            if (xy.size() != 2)
                throw CParseError("\"strokes\": each point is [x, y]");
            s.points.emplace_back(xy[0].toInt(), xy[1].toInt());
        }
        strokes.push_back(std::move(s));
    }
    return strokes;
}

// A list key may also hold a single item.
QJsonArray List(const QJsonObject& o, const char* name)
{
    const QJsonValue value = o.value(QLatin1String(name));
    if (value.isArray())
        return value.toArray();
    // An absent or null key gives an empty list, so nothing is added to the scenario.
    if (value.isUndefined() || value.isNull())
        return {};
    // Any other single value becomes a one-item list, so "cardState": "02" acts like ["02"].
    return QJsonArray{value};
}

CReaderSimScenario::SCardRead Card(const QJsonObject& o)
{
    // A missing kind means "credit". The kind must be one of the seven known names before
    // CardPreset is asked for it.
    const std::string kind = o.value("kind").toString("credit").toStdString();
    static const char* kinds[] = {"credit", "fallback", "swipe", "msr", "refused", "cashic", "raw"};
    if (std::find(std::begin(kinds), std::end(kinds), kind) == std::end(kinds))
        throw CParseError("card \"kind\": unknown kind \"" + kind + "\"");
    CReaderSimScenario::SCardRead card = CReaderSimScenario::CardPreset(kind);
    // Keys are applied over the preset, so a card only needs to name what differs from its kind.
    if (o.contains("code"))
        card.code = static_cast<std::uint8_t>(Code(o.value("code"), "code"));
    GetString(o, "result", card.result);
    GetBytes(o, "identification", card.identification);
    GetBytes(o, "cardNumber", card.cardNumber);
    GetBytes(o, "keySerial", card.keySerial);
    GetBytes(o, "encData", card.encData);
    GetBytes(o, "chipData", card.chipData);
    GetBytes(o, "block6", card.block6);
    GetBytes(o, "block7", card.block7);
    GetBytes(o, "block8", card.block8);
    GetBytes(o, "block9", card.block9);
    GetBytes(o, "icData", card.icData);
    GetString(o, "pinCount", card.pinCount);
    GetBytes(o, "block10", card.block10);
    GetBytes(o, "cashBlock1", card.cashBlock1);
    GetBytes(o, "cashBlock2", card.cashBlock2);
    GetBytes(o, "data", card.rawData);
    // "fields" and "accounts" fill the same list, and each key present clears it first, so
    // "accounts" wins when both appear.
    for (const char* key : {"fields", "accounts"}) {
        if (o.contains(QLatin1String(key))) {
            card.fields.clear();
            for (const QJsonValue& f : o.value(QLatin1String(key)).toArray())
                card.fields.push_back(FromText(f.toString()));
        }
    }
    // Giving accounts switches the card to code 0x33 unless a code is stated explicitly.
    if (o.contains("accounts") && !o.contains("code"))
        card.code = 0x33;
    if (o.contains("statuses")) {
        card.statuses.clear();
        for (const QJsonValue& st : o.value("statuses").toArray())
            card.statuses.push_back(st.toString().toStdString());
        // For a cashic card, statuses without accounts or an explicit code select 0x31. A cashic
        // card with none of these keys keeps the preset's 0x33.
        if (!o.contains("accounts") && !o.contains("code") && kind == "cashic")
            card.code = 0x31;
    }
    if (o.contains("strokes"))
        card.strokes = Strokes(o.value("strokes"));
    GetInt(o, "pointDelayMs", card.pointDelayMs);
    GetDeferred(o, card.deferred);
    return card;
}

CReaderSimScenario::SEntry Entry(const QJsonValue& value)
{
    CReaderSimScenario::SEntry entry;
    if (value.isString()) {
        entry.bytes = FromText(value.toString());
        return entry;
    }
    const QJsonObject o = value.toObject();
    // "text" or "textHex" takes precedence, and "bytes" or "bytesHex" is read only when neither is
    // present.
    if (!GetBytes(o, "text", entry.bytes))
        GetBytes(o, "bytes", entry.bytes);
    GetDeferred(o, entry.deferred);
    return entry;
}

// The maintenance replies: where each value stands in the scenario and where it goes.
using S = CReaderSimScenario;
struct SReplyBytes {
    const char* object;
    const char* key;
    Bytes S::*member;
};
// Each row names the JSON object, the key inside it and the member it fills. For example,
// {"reader": {"version": "..."}} sets readerVersion.
constexpr SReplyBytes kReplyBytes[] = {
    {"reader", "identification", &S::readerIdentification},
    {"reader", "version", &S::readerVersion},
    {"reader", "info2", &S::readerInfo2},
    {"reader", "info3", &S::readerInfo3},
    {"keyRenewal", "identifier", &S::keyIdentifier},
    {"keyRenewal", "data", &S::keyData},
    {"updateData", "identification", &S::updateIdentification},
    {"updateData", "version", &S::updateVersion},
    {"updateData", "value", &S::updateValue},
    {"updateData", "data", &S::updateData},
    {"updateData", "tail", &S::updateTail},
    {"updateAnswer", "message", &S::updateMessage},
    {"updateAnswer", "block", &S::updateBlock},
    {"updateAnswer", "version", &S::updateAnswerVersion},
    {"updateAnswer", "data", &S::updateAnswerData},
    {"approval", "data", &S::approvalData},
};
struct SReplyText {
    const char* object;
    const char* key;
    std::string S::*member;
};
constexpr SReplyText kReplyTexts[] = {
    {"keyRenewal", "code", &S::keyCode},
    {"updateAnswer", "result", &S::updateResult},
    {"approval", "decision", &S::approvalDecision},
};

void Parse(const QJsonObject& root, CReaderSimScenario& s)
{
    for (const SReplyBytes& reply : kReplyBytes)
        GetBytes(root.value(QLatin1String(reply.object)).toObject(), reply.key, s.*reply.member);
    for (const SReplyText& reply : kReplyTexts)
        GetString(root.value(QLatin1String(reply.object)).toObject(), reply.key, s.*reply.member);

    if (root.contains("cardState")) {
        // cardState replaces the default list entirely, even when it holds an empty array.
        s.cardStates.clear();
        for (const QJsonValue& v : List(root, "cardState"))
            s.cardStates.push_back(v.toString().toStdString());
    }
    if (root.contains("selfCheck")) {
        s.selfChecks.clear();
        for (const QJsonValue& v : List(root, "selfCheck")) {
            CReaderSimScenario::SSelfCheck check;
            GetString(v.toObject(), "result", check.result);
            // The default detail is chosen from the result before "detail" is looked at: "00"
            // gives "SELF CHECK OK" and any other result, such as "03", gives "SELF CHECK FAILED".
            // An explicit detail overrides both.
            check.detail = FromText(check.result == "00" ? "SELF CHECK OK" : "SELF CHECK FAILED");
            GetBytes(v.toObject(), "detail", check.detail);
            s.selfChecks.push_back(check);
        }
    }

    const QJsonObject fw = root.value("firmware").toObject();
    GetString(fw, "reply", s.firmware.reply);
    GetInt(fw, "nakAtBlock", s.firmware.nakAtBlock);
    GetString(fw, "result", s.firmware.result);
    GetBytes(fw, "message", s.firmware.message);
    // The check runs after the keys are applied, so the default "ack" passes when there is no
    // firmware object.
    if (s.firmware.reply != "ack" && s.firmware.reply != "57")
        throw CParseError("firmware \"reply\": use ack or 57");

    // Transaction lists are appended in file order to the empty lists of Default, and that order
    // is the order in which they are used.
    for (const QJsonValue& v : List(root, "cards"))
        s.cards.push_back(Card(v.toObject()));
    for (const QJsonValue& v : List(root, "pinEntries"))
        s.pinEntries.push_back(Entry(v));
    for (const QJsonValue& v : List(root, "customerNumbers"))
        s.customerNumbers.push_back(Entry(v));
    for (const QJsonValue& v : List(root, "cardPins")) {
        const QJsonObject o = v.toObject();
        CReaderSimScenario::SCardPin pin;
        // A card PIN gets a 16-byte block of 0x11 unless pinBlock is given.
        pin.pinBlock = Bytes(16, 0x11);
        GetString(o, "count", pin.count);
        GetBytes(o, "extra", pin.extra);
        GetBytes(o, "pinBlock", pin.pinBlock);
        GetDeferred(o, pin.deferred);
        s.cardPins.push_back(pin);
    }
    for (const QJsonValue& v : List(root, "accountChoices")) {
        CReaderSimScenario::SAccountChoice choice;
        // A bare number is only the index; an object may also give an explicit account and its
        // delays.
        if (v.isDouble()) {
            choice.index = v.toInt();
        } else {
            const QJsonObject o = v.toObject();
            GetInt(o, "index", choice.index);
            GetBytes(o, "account", choice.account);
            GetDeferred(o, choice.deferred);
        }
        s.accountChoices.push_back(choice);
    }
    for (const QJsonValue& v : List(root, "signatures")) {
        const QJsonObject o = v.toObject();
        // Each signature starts from DefaultSignature, so an entry without strokes still draws the
        // two default strokes.
        CReaderSimScenario::SSignature sign = CReaderSimScenario::DefaultSignature();
        if (o.contains("strokes"))
            sign.strokes = Strokes(o.value("strokes"));
        GetInt(o, "pointDelayMs", sign.pointDelayMs);
        GetBytes(o, "header", sign.header);
        // hasData records that the key was present at all, so "data": "" yields an explicitly
        // empty record instead of the one drawn from the strokes.
        sign.hasData = GetBytes(o, "data", sign.data);
        GetBytes(o, "trailer", sign.trailer);
        GetDeferred(o, sign.deferred);
        s.signatures.push_back(sign);
    }
    // The empty reply is accepted because it is the default of SFault.
    static const char* replies[] = {"", "ack", "nak", "esc", "eot", "silence", "badLrc", "badLength", "truncated", "frame"};
    for (const QJsonValue& v : List(root, "faults")) {
        const QJsonObject o = v.toObject();
        CReaderSimScenario::SFault fault;
        if (o.contains("command"))
            fault.command = Code(o.value("command"), "command");
        GetInt(o, "from", fault.from);
        GetInt(o, "times", fault.times);
        GetString(o, "reply", fault.reply);
        if (std::find(std::begin(replies), std::end(replies), fault.reply) == std::end(replies))
            throw CParseError("fault \"reply\": unknown reply \"" + fault.reply + "\"");
        if (o.contains("code"))
            fault.code = static_cast<std::uint8_t>(Code(o.value("code"), "code"));
        GetBytes(o, "data", fault.data);
        // Unlike GetDeferred, this always assigns, and an absent "before" gives an empty list.
        fault.before = ExtraList(o);
        GetInt(o, "delayMs", fault.delayMs);
        s.faults.push_back(fault);
    }
}

}  // namespace

bool CReaderSimScenarioParser::Parse(const std::string& json, CReaderSimScenario& scenario, std::string& error)
{
    QJsonParseError parseError;
    // A null document means invalid JSON and carries parseError's text. Valid JSON that is an
    // array or a scalar is rejected separately.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError);
    if (doc.isNull() || !doc.isObject()) {
        error = doc.isNull() ? parseError.errorString().toStdString() : "the scenario is not a JSON object";
        return false;
    }
    // Parsing goes into a local copy, and the caller's scenario is assigned only after every key
    // has been accepted.
    CReaderSimScenario parsed = CReaderSimScenario::Default();
    try {
        ::Parse(doc.object(), parsed);
    } catch (const CParseError& e) {
        error = e.what();
        return false;
    }
    scenario = std::move(parsed);
    return true;
}

bool CReaderSimScenarioParser::ParseFile(const std::string& path, CReaderSimScenario& scenario, std::string& error)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = "cannot read " + path;
        return false;
    }
    // The whole file is handed to Parse, so file and string input report scenario errors the same
    // way.
    return Parse(file.readAll().toStdString(), scenario, error);
}
