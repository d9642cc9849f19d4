#pragma once
#include <QString>

namespace tovra::files {

// Counts how many bytes a text takes in Big5, for checking a value against a field's size on
// every assignment: ASCII costs no conversion, and the converter is opened once per counter.
class Big5Counter {
public:
    Big5Counter();
    ~Big5Counter();
    Big5Counter(const Big5Counter&) = delete;
    Big5Counter& operator=(const Big5Counter&) = delete;

    // The Big5 byte count of text, or -1 when a character has no Big5 form; then
    // *badChar (when given) receives that character.
    int count(const QString& text, QString* badChar = nullptr);

private:
    void* m_cd;  // iconv_t, opened on first non-ASCII text
};

}  // namespace tovra::files
