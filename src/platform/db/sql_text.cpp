/*
 * Scans SQL text character by character, without parsing its grammar, for two jobs:
 * parseNamedParams turns :name markers into ? and lists their names, and splitScript cuts a script
 * into statements with their starting lines. Both step over literals, quoted identifiers and
 * comments through skippable, so a colon, question mark or terminator inside one has no effect.
 * Both recognise a statement by the opening words that leadingWords gives them.
 */
#include "platform/db/sql_text.h"

#include <QRegularExpression>

namespace tovra::db {

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Length of the literal, quoted identifier or comment starting at i, or 0 if none starts there.
qsizetype skippable(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        qsizetype j = i + 1;
        while (j < n) {
            if (s[j] == c) {
                if (j + 1 < n && s[j + 1] == c) {  // doubled quote inside
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        // An unclosed quote takes the rest of the text, so the callers' loops still end.
        return n - i;
    }
    if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
        const qsizetype e = s.indexOf(QLatin1Char('\n'), i);
        // The newline itself is left out, so splitScript meets it next and counts the line.
        return (e < 0 ? n : e) - i;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
        const qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
        return (e < 0 ? n : e + 2) - i;
    }
    return 0;
}

// The first words of the statement, upper case, comments skipped.
QStringList leadingWords(const QString& s, int count)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && words.size() < count) {
        if (s[i].isSpace()) {
            ++i;
            continue;
        }
        if (qsizetype k = skippable(s, i); k > 0 && s[i] != QLatin1Char('\'') && s[i] != QLatin1Char('"')) {
            i += k;
            continue;
        }
        qsizetype j = i;
        while (j < n && isIdentChar(s[j]))
            ++j;
        // A quote or a symbol ends the list, so fewer than `count` words may come back, even none;
        // callers check the size before they index.
        if (j == i)
            break;
        words << s.mid(i, j - i).toUpper();
        i = j;
    }
    return words;
}

}  // namespace

ParsedSql parseNamedParams(const QString& sql)
{
    ParsedSql out;
    const QStringList words = leadingWords(sql, 2);
    static const QStringList ddl = {"CREATE", "ALTER", "RECREATE", "DROP", "DECLARE", "COMMENT", "GRANT", "REVOKE"};
    // DDL goes out unchanged and with no names: in the body of a procedure or trigger, :X refers
    // to a variable of that body, not to a parameter.
    if (!words.isEmpty() && ddl.contains(words[0])) {
        out.sql = sql;
        return out;
    }
    // In an EXECUTE BLOCK only the input list, the first parenthesis, holds parameters.
    const bool block = words.size() == 2 && words[0] == "EXECUTE" && words[1] == "BLOCK";
    int depth = 0;
    bool inputsDone = false;

    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (qsizetype k = skippable(sql, i); k > 0) {
            out.sql += QStringView(sql).mid(i, k);
            i += k;
            continue;
        }
        if (block) {
            // Depth tells the list's own closing parenthesis from inner ones: in (A VARCHAR(20) =
            // :A) it runs 1, 2, 1, 0, and only the last step ends the inputs.
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')') && depth > 0 && --depth == 0)
                inputsDone = true;
            else if (depth == 0 && isIdentStart(c))
                inputsDone = inputsDone || sql.mid(i, 2).compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0;
        }
        const bool paramsHere = !block || (depth > 0 && !inputsDone);
        if (c == QLatin1Char('?') && paramsHere) {
            // A plain ? gets an empty name, which keeps the index in `names` equal to the
            // parameter's position.
            out.names << QString();
            out.sql += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char(':') && paramsHere && i + 1 < n && isIdentStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            // One entry per marker, repeats included: A = :id OR B = :id becomes A = ? OR B = ?
            // with the names ID, ID, so the two positions each need a value.
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += QLatin1Char('?');
            i = j;
            continue;
        }
        if (isIdentStart(c)) {  // copy whole words so "A:B" inside names is not split oddly
            qsizetype j = i;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            out.sql += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        out.sql += c;
        ++i;
    }
    return out;
}

QList<ScriptStatement> splitScript(const QString& script)
{
    QList<ScriptStatement> out;
    QString term = QStringLiteral(";");
    const qsizetype n = script.size();
    qsizetype i = 0;
    int line = 1;
    qsizetype start = 0;
    int startLine = 1;
    bool started = false;  // a non-blank, non-comment character since the last terminator

    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Compared with the whole second word: SET STATS is dropped as a client setting, while SET
    // STATISTICS, which the server runs, is kept.
    static const QStringList isqlSet = {"SQL",
                                        "NAMES",
                                        "AUTODDL",
                                        "ECHO",
                                        "LIST",
                                        "BAIL",
                                        "HEADING",
                                        "STATS",
                                        "PLAN",
                                        "PLANONLY",
                                        "COUNT",
                                        "WARNINGS",
                                        "TIME",
                                        "BLOBDISPLAY",
                                        "WIDTH",
                                        "ROWCOUNT",
                                        "EXEC_PATH_DISPLAY",
                                        "KEEP_TRAN_PARAMS",
                                        "MAXROWS"};

    // Ends the statement that runs from `start` to `end`: it is appended, taken as a change of
    // terminator, or dropped. The text keeps the comments in front of it, though startLine is the
    // line of its first code.
    auto finish = [&](qsizetype end) {
        QString text = script.mid(start, end - start).trimmed();
        if (!started || text.isEmpty())
            return;
        // isql's own commands are recognised after any comments that precede them.
        qsizetype body = 0;
        while (body < text.size()) {
            if (text[body].isSpace()) {
                ++body;
                continue;
            }
            const qsizetype k = skippable(text, body);
            if (k == 0 || text[body] == QLatin1Char('\'') || text[body] == QLatin1Char('"'))
                break;
            body += k;
        }
        const auto m = setTerm.match(text.mid(body));
        if (m.hasMatch()) {
            // For "SET TERM ^ ;" the text here is "SET TERM ^", so ^ becomes the terminator that
            // the main loop looks for from then on.
            term = m.captured(1);
            return;
        }
        const QStringList w = leadingWords(text, 2);
        if (w.isEmpty())
            return;  // only comments
        if (w[0] == "SET" && w.size() > 1 && isqlSet.contains(w[1]))
            return;
        // These choose or create the database a session works in, rather than run inside one, so
        // they are left out of the result.
        if ((w[0] == "CREATE" && w.size() > 1 && (w[1] == "DATABASE" || w[1] == "SCHEMA")) || w[0] == "CONNECT")
            return;
        out.append({text, startLine});
    };

    while (i < n) {
        const QChar c = script[i];
        // Tested only at positions the loop stops at; a literal or comment is jumped in one step
        // below, so the semicolon in 'a;b' splits nothing.
        if (script.mid(i, term.size()) == term) {
            finish(i);
            i += term.size();
            start = i;
            started = false;
            continue;
        }
        if (c == QLatin1Char('\n'))
            ++line;
        if (qsizetype k = skippable(script, i); k > 0) {
            const bool isComment = c != QLatin1Char('\'') && c != QLatin1Char('"');
            if (!isComment && !started) {
                started = true;
                startLine = line;
            }
            // Newlines inside the jumped stretch never reach the count above, so they are added
            // here; otherwise later statements would report too low a line.
            line += int(QStringView(script).mid(i, k).count(QLatin1Char('\n')));
            i += k;
            continue;
        }
        if (!c.isSpace() && !started) {
            started = true;
            startLine = line;
        }
        ++i;
    }
    // The last statement may lack a terminator; blank space or comments left at the end add
    // nothing, as `started` is still false.
    finish(n);
    return out;
}

}  // namespace tovra::db
