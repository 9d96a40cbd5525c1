#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <utility>
#include <vector>

// An ordered list of header names and values, kept as bytes so a reply's Latin-1 and a request's UTF-8
// both survive. Several headers may share a name; lookups ignore letter case and compare whole names.
// It is the plain-HTTP client's own list, with the operations its framing and reading are written in; every
// other header list of the program is an HttpHeaderList (platform/Http.h).
class HTTPHeaders {
public:
    // Appends one header, name and value trimmed.
    void Add(QByteArrayView name, QByteArrayView value);
    // "name: value" CR LF per header; "" for an empty list. Control characters (TAB aside) are left out of
    // names and values, so no header can end its line early or start another.
    QByteArray Data() const;
    void Clear();
    // The value of the first header with that name, "" when none has it.
    QByteArray Get(QByteArrayView name) const;
    bool Contains(QByteArrayView name) const;
    // Appends the headers of a header block whose lines end in `separator`. A line starting with a blank or
    // a TAB continues the header before it; a line without a colon is a name with an empty value.
    void Parse(QByteArrayView text, QByteArrayView separator);
    // Removes the first header with that name.
    void Remove(QByteArrayView name);
    // Appends the other list's headers exactly as stored there.
    void Combine(const HTTPHeaders& other);

    qsizetype Count() const { return static_cast<qsizetype>(m_headers.size()); }
    const QByteArray& Field(qsizetype i) const { return m_headers[static_cast<size_t>(i)].first; }
    const QByteArray& Value(qsizetype i) const { return m_headers[static_cast<size_t>(i)].second; }
    // Data() as text (header bytes read as Latin-1).
    QString Text() const { return QString::fromLatin1(Data()); }

private:
    std::vector<std::pair<QByteArray, QByteArray>> m_headers;
};
