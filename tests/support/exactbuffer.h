#pragma once

#include <QByteArray>

#include <cstdlib>
#include <cstring>

// Received bytes in a heap block of exactly their size, so that a read past the end is
// caught by the address sanitizer (a QByteArray of its own keeps a terminating zero and
// spare room behind its data).
class ExactBuffer
{
public:
    explicit ExactBuffer(const QByteArray &bytes)
        : m_size(bytes.size())
        , m_data(static_cast<char *>(std::malloc(size_t(m_size > 0 ? m_size : 1))))
    {
        if (m_size > 0)
            std::memcpy(m_data, bytes.constData(), size_t(m_size));
    }
    ~ExactBuffer() { std::free(m_data); }
    ExactBuffer(const ExactBuffer &) = delete;
    ExactBuffer &operator=(const ExactBuffer &) = delete;

    QByteArray bytes() const { return QByteArray::fromRawData(m_data, m_size); }

private:
    int m_size;
    char *m_data;
};
