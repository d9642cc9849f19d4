#pragma once
#include <QString>
#include <exception>
#include <stdexcept>

namespace tovra {

// The silent refusal. A rule or an event handler that has already told the clerk why (or
// that needs no words) throws Abort; the operation or assignment in progress does not happen
// and the command dispatcher at the event-loop boundary swallows it without a message.
// Catch Abort before std::exception wherever both are handled.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// A refused record-set operation. message() is the text shown to the clerk as it is.
class RecordSetError : public std::runtime_error {
public:
    explicit RecordSetError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A field name that the record set does not have.
class FieldNotFound : public RecordSetError {
public:
    explicit FieldNotFound(const QString& fieldName)
        : RecordSetError(QStringLiteral("Field '%1' not found").arg(fieldName))
        , m_fieldName(fieldName)
    {
    }
    QString fieldName() const { return m_fieldName; }

private:
    QString m_fieldName;
};

// A value that does not read as the type asked for ("'abc' is not a valid floating point
// value for field 'QTY'"), or does not fit the field it is assigned to.
class ConversionError : public RecordSetError {
public:
    using RecordSetError::RecordSetError;
};

// A text a field cannot take as it was typed: a character Big5 has no form for, or more Big5
// bytes than the field holds. It says which part of the text is at fault (from, length in
// QChars), so that a control can keep the text and point the clerk there.
class TextRefused : public ConversionError {
public:
    TextRefused(const QString& message, int from, int length) : ConversionError(message), m_from(from), m_length(length)
    {
    }
    int from() const { return m_from; }
    int length() const { return m_length; }

private:
    int m_from;
    int m_length;
};

}  // namespace tovra
