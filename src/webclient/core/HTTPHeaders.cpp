/*
 * Keeps headers as a vector of name and value pairs in arrival order, duplicates included. Add and
 * Parse append, Combine appends another list, and Data writes the pairs back out in the same order
 * through Http::cleanHeaderValue. Get, Contains and Remove scan from the front and act on the
 * first name that EqualsIgnoringCase matches, so with duplicates only the earliest is read or
 * removed.
 */
#include "webclient/core/HTTPHeaders.h"

#include "platform/Http.h"
#include "webclient/core/HTTPModule.h"

void HTTPHeaders::Add(QByteArrayView name, QByteArrayView value)
{
    m_headers.emplace_back(name.trimmed().toByteArray(), value.trimmed().toByteArray());
}

QByteArray HTTPHeaders::Data() const
{
    QByteArray text;
    for (const auto& [name, value] : m_headers)
        text += Http::cleanHeaderValue(name) + ": " + Http::cleanHeaderValue(value) + "\r\n";
    return text;
}

void HTTPHeaders::Clear() { m_headers.clear(); }

QByteArray HTTPHeaders::Get(QByteArrayView name) const
{
    for (const auto& [field, value] : m_headers) {
        if (HTTPModule::EqualsIgnoringCase(field, name))
            return value;
    }
    return {};
}

bool HTTPHeaders::Contains(QByteArrayView name) const
{
    for (const auto& header : m_headers) {
        if (HTTPModule::EqualsIgnoringCase(header.first, name))
            return true;
    }
    return false;
}

void HTTPHeaders::Parse(QByteArrayView text, QByteArrayView separator)
{
    qsizetype start = 0;
    while (true) {
        // With an empty separator the whole text is one line; otherwise end is -1 only for the
        // last line, which runs to the end of the text.
        qsizetype end = separator.isEmpty() ? -1 : text.indexOf(separator, start);
        const QByteArrayView line = text.sliced(start, (end < 0 ? text.size() : end) - start);
        // A folded line is joined to the previous value with a single blank; one that comes before
        // any header has nothing to join and is dropped.
        if (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t')) {
            if (!m_headers.empty()) {
                QByteArray& value = m_headers.back().second;
                value += ' ';
                value += line.trimmed();
            }
        } else {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                m_headers.emplace_back(line.toByteArray(), QByteArray());
            else
                m_headers.emplace_back(line.first(colon).toByteArray(), line.sliced(colon + 1).trimmed().toByteArray());
        }
        if (end < 0)
            break;
        // Steps over the whole separator, so with "\r\n" the next line starts two bytes after the
        // line's end.
        start = end + separator.size();
    }
}

void HTTPHeaders::Remove(QByteArrayView name)
{
    for (auto it = m_headers.begin(); it != m_headers.end(); ++it) {
        if (HTTPModule::EqualsIgnoringCase(it->first, name)) {
            // Returning right after erase keeps the loop from advancing an invalidated iterator,
            // and it removes only one match.
            m_headers.erase(it);
            return;
        }
    }
}

void HTTPHeaders::Combine(const HTTPHeaders& other)
{
    const auto copy = other.m_headers; // the other list may be this one
    // Inserting straight from the same vector could reallocate it while its own iterators are
    // still being read.
    m_headers.insert(m_headers.end(), copy.begin(), copy.end());
}
