#pragma once

#include "platform/TextEncoding.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The local service's own small JSON reader and writer.
namespace localservice::json {

struct Value {
    enum class Type { Null, Bool, Number, String, Array, Object };

    Type type{Type::Null};
    bool boolean{false};
    QByteArray number; // as written
    QString string;
    QList<Value> array;
    QList<std::pair<QString, Value>> object;

    bool isString() const { return type == Type::String; }
    // The first member of that name, or null.
    const Value* member(QStringView name) const;
    // The number as an integer (its fraction dropped), or `fallback` when it is none or lies beyond the
    // range of a 64-bit integer.
    qint64 toInteger(qint64 fallback = 0) const;
};

// Reads one JSON document. Strings are UTF-8, except the text of a chat message that is not the system
// prompt: the "content" of an object whose "role", written before it, is another role. That text is in
// `messageEncoding`, because the program sends it in the user's Mac script encoding; a Shift JIS character
// may hold the byte of a backslash, so the encoding is needed to find the string's end. Raw control
// characters inside strings are accepted. Objects of more than 10,000 members and documents nested deeper
// than 64 levels are refused.
std::optional<Value> parse(const QByteArray& text, QString* error,
                           TextEncoding::Encoding messageEncoding = TextEncoding::Encoding::Utf8);

// A JSON string literal of the text, in UTF-8, with quotes, backslashes and control characters escaped.
QByteArray quote(const QString& text);

// Whether the text is a JSON number.
bool isNumber(QByteArrayView text);

} // namespace localservice::json
