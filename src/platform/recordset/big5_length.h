#pragma once
#include <QString>

// Private to the record set: counts how many bytes a text takes in Big5, to check it against
// a text field's size. Kept apart so it can give way to the general Big5 converter.
namespace tovra::recordset_detail {

class Big5Length {
public:
    Big5Length();
    ~Big5Length();
    Big5Length(const Big5Length&) = delete;
    Big5Length& operator=(const Big5Length&) = delete;

    // The Big5 byte count of text, or -1 when a character has no Big5 form; then
    // *badChar (when given) receives that character.
    int count(const QString& text, QString* badChar = nullptr);

private:
    void* m_cd;  // iconv_t, opened on first non-ASCII text
};

}  // namespace tovra::recordset_detail
