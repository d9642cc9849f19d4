#pragma once
#include <QString>
#include <stdexcept>

namespace tovra::files {

// Errors of this layer carry a text fit to be shown to the clerk as it is.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Text that is not valid in the encoding it is read or written in.
class EncodingError : public Error {
public:
    using Error::Error;
};

// A file that is missing, unreadable, malformed, or lacks a column asked for.
class FileError : public Error {
public:
    using Error::Error;
};

// A text that does not read as the number or date it should hold.
class ConvertError : public Error {
public:
    using Error::Error;
};

}  // namespace tovra::files
