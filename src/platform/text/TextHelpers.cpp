#include "platform/text/TextHelpers.h"

#include <cmath>

#include "platform/text/Ansi.h"
#include "platform/text/Val.h"

namespace text {
namespace {

// Upper case within the code page: a character whose capital the code page lacks
// (µ, ß) stays as it is, as on the workstation.
int upperCode(int code)
{
    if (code < 0 || code > 0xFFFF)
        return code;
    if (code > 0xFF)
        return QChar(char16_t(code)).toUpper().unicode();
    const QChar upper = ansiChar(code).toUpper();
    const int upperCode = ansiCode(upper);
    return upperCode == '?' && upper != u'?' ? code : upperCode;
}

// A list or box value as a whole number: Val, rounded the way an integer
// conversion rounds (halves to even).
int wholeNumber(const QString& text)
{
    const double n = std::nearbyint(Val(text));
    return std::abs(n) <= 32767 ? int(n) : 0;     // beyond a 16-bit integer: no month or day
}

// A name holds letters of every alphabet, marked ones too (Á, Ü, Ñ), and the
// comma, hyphen and blank that join its parts.
bool isNameCharacter(int code)
{
    return code == ',' || code == '-' || code == ' ' || keyChar(code).isLetter();
}

} // namespace

QChar keyChar(int keyCode)
{
    if (keyCode < 0 || keyCode > 0xFFFF)
        return {};
    return keyCode <= 0xFF ? ansiChar(keyCode) : QChar(char16_t(keyCode));
}

QString ProperCase(const QString& text)
{
    QString out = text;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar before = text[i - 1];
        const bool capital = before == u',' || before == u'-' || before == u' ';
        out[i] = capital ? text[i].toUpper() : text[i].toLower();
    }
    return out;
}

void FilterNameKey(int& keyCode)
{
    keyCode = upperCode(keyCode);
    if (keyCode >= 32 && !isNameCharacter(keyCode))
        keyCode = 0;
}

QString nameKeysTaken() { return QStringLiteral("letters, commas, hyphens and blanks"); }

int UpperCaseKey(int keyCode)
{
    return keyCode == 0 ? 0 : upperCode(keyCode);
}

QString JoinDateParts(const QString& year, const QString& month, const QString& day)
{
    QString out = year.trimmed();
    const int m = wholeNumber(month);
    if (m < 1 || m > 12)
        return out;
    out += u'.' + QString(m < 10 ? "0" : "") + month.trimmed();
    const int d = wholeNumber(day);
    if (d >= 1 && d <= 31)
        out += u'.' + QString(d < 10 ? "0" : "") + day.trimmed();
    return out;
}

} // namespace text
