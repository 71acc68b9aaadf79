/*
 * Turns the text of a layout expression into a tree of nodes and works out the tree's value from
 * the values a caller's lookup gives for its names. compile() runs a recursive-descent parser that
 * reads one token ahead and throws ReportError for bad syntax, an unknown function or a wrong
 * number of values. evaluate() then walks the finished tree without changing it, so one tree can
 * serve many rows. It relies on the parser for the shape of the nodes: it reads their arguments by
 * position without checking that they are there. Values that don't fit an operation mostly become
 * 0 or Null instead of an error.
 */
#include "Expression.h"

#include "ReportError.h"
#include "Template.h"
#include "platform/text/Dates.h"
#include "platform/text/Format.h"
#include "platform/text/Val.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <cmath>
#include <optional>

namespace reporting {

// Nothing comes back for Null, for dates and for types not listed, so callers can tell "no number"
// from 0; arithmetic turns it into 0 with value_or(), while isTruthy() and compareValues() go on
// to other rules.
std::optional<double> numberOf(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
        return v.toDouble();
    case QMetaType::Bool:
        return v.toBool() ? 1.0 : 0.0;
    case QMetaType::QString:
        return text::toNumber(v.toString());
    default:
        return std::nullopt;
    }
}

bool isTruthy(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().isValid();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().isValid();
    // A text that reads as a number is judged by that number, so a text holding zero is false like
    // the number 0. Other text is true unless it is blank.
    if (const auto x = numberOf(v))
        return *x != 0;
    return !v.toString().trimmed().isEmpty();
}

namespace {

[[noreturn]] void fail(const QString& source, int line, const QString& message)
{
    throw ReportError(QStringLiteral("%1:%2: %3").arg(source).arg(line).arg(message));
}

// A default Token has the kind End, which is how next() reports the end of the text.
struct Token {
    enum Kind { End, Number, Text, Name, Symbol } kind = End;
    QString text;
    double number = 0;
};

bool isDateLike(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// The time of a date-time is dropped here, so day counts built on this go by calendar days and not
// by 24-hour spans.
QDate dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return text::parseDate(v.toString());
}

// Indexed by the number itself, 0 to 19; the words from ten to nineteen are irregular, which is
// why below1000() splits off tens only from 20 up.
const char* const kOnes[] = {"", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE", "TEN",
                             "ELEVEN", "TWELVE", "THIRTEEN", "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN",
                             "EIGHTEEN", "NINETEEN"};
// Indexed by the tens digit; the first two entries are blank because below1000() looks up nothing
// here below 20.
const char* const kTens[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

// Needs n from 0 to 999, or the tables are read out of range. 342 gives THREE HUNDRED, then FORTY,
// then TWO; 115 leaves 15 after the hundreds, which is one word, FIFTEEN. 0 gives an empty text,
// so the caller skips empty groups.
QString below1000(int n)
{
    QStringList w;
    if (n >= 100) {
        w << QString::fromLatin1(kOnes[n / 100]) << QStringLiteral("HUNDRED");
        n %= 100;
    }
    if (n >= 20) {
        w << QString::fromLatin1(kTens[n / 10]);
        n %= 10;
    }
    if (n > 0)
        w << QString::fromLatin1(kOnes[n]);
    return w.join(QLatin1Char(' '));
}

} // namespace

QString amountInWords(double amount)
{
    // Beyond what a slip can hold (or not a number): the figure itself.
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e15)
        return QString::number(amount, 'f', 2);
    const bool negative = amount < 0;
    // Rounding to whole cents comes before the split, so a fraction that rounds up carries into
    // the whole: 1.999 becomes 200 cents, TWO AND 00/100, and never 100/100. Below the limit of
    // 1e15 the cents stay under about 1e17, which fits a qint64.
    const qint64 cents = qint64(std::llround(std::fabs(amount) * 100));
    qint64 whole = cents / 100;
    const int fraction = int(cents % 100);
    static const char* const kScales[] = {"", "THOUSAND", "MILLION", "BILLION", "TRILLION"};
    QStringList parts;
    // Takes three digits at a time from the right and puts each group in front of the ones before
    // it. 1250.5 has the whole 1250: first 250 gives TWO HUNDRED FIFTY, then 1 gives ONE THOUSAND.
    // Five scales cover the 15 digits the limit above lets through.
    for (int scale = 0; whole > 0 && scale < 5; ++scale, whole /= 1000) {
        const int chunk = int(whole % 1000);
        // An empty group gets no scale word: 1000050 reads ONE MILLION FIFTY, without a THOUSAND.
        // The loop's own step still divides whole and moves the scale on.
        if (chunk == 0)
            continue;
        QString p = below1000(chunk);
        if (scale > 0)
            p += QLatin1Char(' ') + QString::fromLatin1(kScales[scale]);
        parts.prepend(p);
    }
    QString words = parts.isEmpty() ? QStringLiteral("ZERO") : parts.join(QLatin1Char(' '));
    if (negative)
        words.prepend(QStringLiteral("MINUS "));
    // The cents are padded to two digits, so 5 cents print as 05/100.
    return words + QStringLiteral(" AND %1/100").arg(fraction, 2, 10, QLatin1Char('0'));
}

// One method for each level of precedence, each calling the next tighter one: or, and, not,
// comparison, + - &, * /, unary minus, then single values and brackets. On entry m_tok is the
// first token a method has not used yet, and on return it is the first one after its part; a
// method that takes a token must call next().
class ExpressionParser {
public:
    ExpressionParser(const QString& text, const QString& source, int line)
        : m_text(text), m_source(source), m_line(line)
    {
        // The parse methods expect a token to be waiting, so the first is read here; a bad first
        // token therefore throws from the constructor.
        next();
    }

    std::shared_ptr<Expression> run()
    {
        auto e = parseOr();
        // The grammar stops at the first token it can't use. Without this check "1 2" would
        // compile as 1 and the rest would be dropped silently.
        if (m_tok.kind != Token::End)
            error(QStringLiteral("\"%1\" was not expected").arg(m_tok.text));
        return e;
    }

private:
    [[noreturn]] void error(const QString& what) const
    {
        // Both values go into one arg() call, so a percent sign and digit inside the expression's
        // text is not taken for a place to fill.
        fail(m_source, m_line, QStringLiteral("bad expression \"%1\": %2").arg(m_text.trimmed(), what));
    }

    // Replaces m_tok with the token at m_pos and moves m_pos past it. At the end of the text it
    // leaves an End token, however often it is called.
    void next()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
        m_tok = Token{};
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text.at(m_pos);
        if (c.isDigit() || (c == QLatin1Char('.') && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1).isDigit())) {
            qsizetype j = m_pos;
            // Takes the whole run of digits and points before converting it, so "1.2.3" is refused
            // as one bad number instead of being split. A minus sign is never part of a number;
            // parseUnary() and parseAdd() deal with it.
            while (j < m_text.size() && (m_text.at(j).isDigit() || m_text.at(j) == QLatin1Char('.')))
                ++j;
            bool ok = false;
            m_tok.kind = Token::Number;
            m_tok.text = m_text.mid(m_pos, j - m_pos);
            m_tok.number = m_tok.text.toDouble(&ok);
            if (!ok)
                error(QStringLiteral("\"%1\" is not a number").arg(m_tok.text));
            m_pos = j;
            return;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString s;
            qsizetype j = m_pos + 1;
            for (;; ++j) {
                if (j >= m_text.size())
                    error(QStringLiteral("a text without its closing quote"));
                if (m_text.at(j) == c) {
                    // A doubled quote stands for one quote in the text: 'it''s' holds it's. The
                    // second quote is skipped by the ++j here and the loop's own step then moves
                    // on. The other kind of quote needs no doubling.
                    if (j + 1 < m_text.size() && m_text.at(j + 1) == c) {
                        s += c;
                        ++j;
                        continue;
                    }
                    break;
                }
                s += m_text.at(j);
            }
            m_tok.kind = Token::Text;
            m_tok.text = s;
            m_pos = j + 1;
            return;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = m_pos;
            // Points belong to a name, so a name such as "a.b" reaches the lookup as one piece.
            while (j < m_text.size() && (m_text.at(j).isLetterOrNumber() || m_text.at(j) == QLatin1Char('_')
                                         || m_text.at(j) == QLatin1Char('.')))
                ++j;
            m_tok.kind = Token::Name;
            m_tok.text = m_text.mid(m_pos, j - m_pos);
            m_pos = j;
            return;
        }
        static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                            QStringLiteral("!=")};
        const QString two = m_text.mid(m_pos, 2);
        m_tok.kind = Token::Symbol;
        // Pairs are tried before single characters, or "<=" would be read as "<" followed by "=".
        // A lone "!" is in neither set and is an error.
        if (twoChar.contains(two)) {
            m_tok.text = two;
            m_pos += 2;
        } else if (QStringLiteral("+-*/&=<>(),").contains(c)) {
            m_tok.text = c;
            ++m_pos;
        } else {
            error(QStringLiteral("\"%1\" was not expected").arg(c));
        }
    }

    // Keywords are matched without regard to case, and only as Name tokens, so the quoted text
    // 'and' stays a text. A column named like one of the operators can't be read by that name
    // where the operator is expected.
    bool isWord(const char* w) const
    {
        return m_tok.kind == Token::Name && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char* s) const { return m_tok.kind == Token::Symbol && m_tok.text == QLatin1String(s); }

    // Empty arguments are left out, so a node holds exactly the operands it was given. A Constant
    // made without setting m_value holds a Null, which is what parsePrimary() uses for the word
    // null.
    std::shared_ptr<Expression> make(Expression::Op op, std::shared_ptr<Expression> a = {},
                                     std::shared_ptr<Expression> b = {})
    {
        auto e = std::make_shared<Expression>();
        e->m_op = op;
        e->m_source = m_source;
        e->m_line = m_line;
        if (a)
            e->m_args.push_back(std::move(a));
        if (b)
            e->m_args.push_back(std::move(b));
        return e;
    }

    std::shared_ptr<Expression> parseOr()
    {
        auto left = parseAnd();
        while (isWord("or")) {
            next();
            // The tree built so far becomes the left operand of the next node, so operators of one
            // level group from the left. The same pattern in parseAdd() makes 10 - 4 - 3 come out
            // as (10 - 4) - 3 = 3.
            left = make(Expression::Op::Or, left, parseAnd());
        }
        return left;
    }
    std::shared_ptr<Expression> parseAnd()
    {
        auto left = parseNot();
        while (isWord("and")) {
            next();
            left = make(Expression::Op::And, left, parseNot());
        }
        return left;
    }
    // Stands above the comparisons, so "not a = b" means not (a = b). Calling itself lets "not not
    // a" through.
    std::shared_ptr<Expression> parseNot()
    {
        if (isWord("not")) {
            next();
            return make(Expression::Op::Not, parseNot());
        }
        return parseCompare();
    }
    std::shared_ptr<Expression> parseCompare()
    {
        auto left = parseAdd();
        using O = Expression::Op;
        const struct { const char* s; O op; } ops[] = {{"=", O::Eq}, {"<>", O::Ne}, {"!=", O::Ne}, {"<", O::Lt},
                                                       {"<=", O::Le}, {">", O::Gt}, {">=", O::Ge}};
        for (const auto& o : ops)
            if (isSymbol(o.s)) {
                next();
                // Returns after one comparison, so they don't chain: in "a = b = c" the second "="
                // is left over and run() reports it.
                return make(o.op, left, parseAdd());
            }
        return left;
    }
    std::shared_ptr<Expression> parseAdd()
    {
        auto left = parseMul();
        for (;;) {
            using O = Expression::Op;
            // Constant serves as the mark for "no operator of this level". & has the same rank as
            // + and -, so 'n' & 1 + 2 groups as ('n' & 1) + 2; brackets are needed to add first.
            const O op = isSymbol("+") ? O::Add : isSymbol("-") ? O::Sub : isSymbol("&") ? O::Concat : O::Constant;
            if (op == O::Constant)
                return left;
            next();
            left = make(op, left, parseMul());
        }
    }
    std::shared_ptr<Expression> parseMul()
    {
        auto left = parseUnary();
        for (;;) {
            using O = Expression::Op;
            const O op = isSymbol("*") ? O::Mul : isSymbol("/") ? O::Div : O::Constant;
            if (op == O::Constant)
                return left;
            next();
            left = make(op, left, parseUnary());
        }
    }
    std::shared_ptr<Expression> parseUnary()
    {
        if (isSymbol("-")) {
            next();
            // Binds tighter than * and /, so -2 * 3 is (-2) * 3.
            return make(Expression::Op::Neg, parseUnary());
        }
        return parsePrimary();
    }
    std::shared_ptr<Expression> parsePrimary()
    {
        if (m_tok.kind == Token::Number) {
            auto e = make(Expression::Op::Constant);
            e->m_value = m_tok.number;
            next();
            return e;
        }
        if (m_tok.kind == Token::Text) {
            auto e = make(Expression::Op::Constant);
            e->m_value = m_tok.text;
            next();
            return e;
        }
        if (isSymbol("(")) {
            next();
            auto e = parseOr();
            if (!isSymbol(")"))
                error(QStringLiteral("\")\" is missing"));
            next();
            return e;
        }
        if (m_tok.kind == Token::Name) {
            const QString name = m_tok.text;
            next();
            if (name.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
                return make(Expression::Op::Constant);
            if (name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                || name.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                auto e = make(Expression::Op::Constant);
                e->m_value = name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                return e;
            }
            if (isSymbol("(")) {
                auto e = make(Expression::Op::Call);
                e->m_text = name.toLower();
                // The name is checked before the values are parsed, so an unknown function is
                // reported as such and not through an error among its values. It is stored in
                // lower case because this check and evaluate() compare it exactly; plain names
                // keep their case for the lookup.
                checkFunction(e->m_text);
                next();
                if (!isSymbol(")")) {
                    for (;;) {
                        e->m_args.push_back(parseOr());
                        if (isSymbol(","))
                            next();
                        else
                            break;
                    }
                }
                if (!isSymbol(")"))
                    error(QStringLiteral("\")\" is missing after the values of %1()").arg(name));
                next();
                checkArity(*e);
                return e;
            }
            auto e = make(Expression::Op::Name);
            e->m_text = name;
            return e;
        }
        // error() doesn't return, so no value is needed after it.
        error(m_tok.kind == Token::End ? QStringLiteral("it ends too soon")
                                       : QStringLiteral("\"%1\" was not expected").arg(m_tok.text));
    }

    // The fewest and the most values a function takes, both included. evaluate() depends on these
    // limits: iif reads values 0 to 2 without looking at the count, and a lower min here would let
    // it read past the end.
    struct Function { const char* name; int min; int max; };
    // A new function needs an entry here and a branch in evaluate(). With the entry alone it would
    // compile and then fall through to the date functions at the end, returning a day of the
    // month.
    static constexpr Function kFunctions[] = {
        {"iif", 3, 3}, {"isnull", 1, 1}, {"coalesce", 1, 99}, {"join", 1, 99}, {"words", 1, 1},
        {"age", 1, 2}, {"days", 2, 2}, {"upper", 1, 1}, {"lower", 1, 1}, {"trim", 1, 1},
        {"round", 1, 2}, {"abs", 1, 1}, {"format", 2, 2}, {"len", 1, 1}, {"left", 2, 2},
        {"year", 1, 1}, {"month", 1, 1}, {"day", 1, 1},
    };

    void checkFunction(const QString& name) const
    {
        for (const auto& f : kFunctions)
            if (name == QLatin1String(f.name))
                return;
        error(QStringLiteral("there is no function %1()").arg(name));
    }
    void checkArity(const Expression& e) const
    {
        for (const auto& f : kFunctions)
            if (e.m_text == QLatin1String(f.name)
                && (int(e.m_args.size()) < f.min || int(e.m_args.size()) > f.max))
                error(QStringLiteral("%1() takes %2 value(s)").arg(e.m_text,
                          f.min == f.max ? QString::number(f.min) : QStringLiteral("%1 to %2").arg(f.min).arg(f.max)));
    }

    // References to the arguments of compile(), so a parser must not outlive that call; the nodes
    // keep what they need as copies.
    const QString& m_text;
    const QString& m_source;
    int m_line;
    qsizetype m_pos = 0;
    Token m_tok;
};

std::shared_ptr<const Expression> Expression::compile(const QString& text, const QString& source, int line)
{
    return ExpressionParser(text, source, line).run();
}

// Names come in the order they stand in the expression, and a name used twice is listed twice.
// Function names are not listed, as they belong to Call nodes.
void Expression::collectNames(QStringList& names) const
{
    if (m_op == Op::Name)
        names << m_text;
    for (const auto& a : m_args)
        a->collectNames(names);
}

namespace {

// Gives -1, 0 or 1 for numbers and dates, and a negative, zero or positive number for text. The
// caller has already dealt with Null.
int compareValues(const QVariant& a, const QVariant& b)
{
    const auto x = numberOf(a), y = numberOf(b);
    // Numbers go first, so the text "10" ranks above 9, where a comparison as text would put it
    // below.
    if (x && y && !isDateLike(a) && !isDateLike(b))
        return *x < *y ? -1 : *x > *y ? 1 : 0;
    if (isDateLike(a) || isDateLike(b)) {
        // A plain date counts as the start of its day, so it equals a date-time at that moment and
        // is less than one at 14:00 the same day. A text opposite a date is read as a date.
        const QDateTime da = a.typeId() == QMetaType::QDateTime ? a.toDateTime() : dateOf(a).startOfDay();
        const QDateTime db = b.typeId() == QMetaType::QDateTime ? b.toDateTime() : dateOf(b).startOfDay();
        return da < db ? -1 : da > db ? 1 : 0;
    }
    return QString::compare(a.toString(), b.toString());
}

} // namespace

QVariant Expression::evaluate(const Lookup& lookup) const
{
    // Arguments are worked out when asked for, so and, or, iif and coalesce leave alone those they
    // don't need. Calling arg(i) twice evaluates the branch twice, which is why some cases keep
    // the result.
    auto arg = [&](int i) { return m_args[size_t(i)]->evaluate(lookup); };
    auto num = [&](int i) { return numberOf(arg(i)).value_or(0.0); };
    switch (m_op) {
    case Op::Constant:
        return m_value;
    case Op::Name:
        return lookup(m_text);
    case Op::Neg:
        return -num(0);
    case Op::Not:
        return !isTruthy(arg(0));
    case Op::And:
        return isTruthy(arg(0)) && isTruthy(arg(1));
    case Op::Or:
        return isTruthy(arg(0)) || isTruthy(arg(1));
    case Op::Concat:
        return displayText(arg(0)) + displayText(arg(1));
    case Op::Add: case Op::Sub: {
        const QVariant a = arg(0), b = arg(1);
        // A date and a number of days; two dates give the days between them.
        if (isDateLike(a) && !isDateLike(b)) {
            // The number is cut to whole days before its sign is applied: a date - 1.5 goes back
            // one day. Null or text without a number moves it by 0. A date-time stays a date-time.
            const qint64 days = qint64(numberOf(b).value_or(0)) * (m_op == Op::Add ? 1 : -1);
            return a.typeId() == QMetaType::QDate ? QVariant(a.toDate().addDays(days))
                                                  : QVariant(a.toDateTime().addDays(days));
        }
        if (m_op == Op::Sub && isDateLike(a) && isDateLike(b))
            return double(dateOf(b).daysTo(dateOf(a)));
        // Two texts are joined unless both read as numbers: '2' + 'a' gives 2a, while '2' + '3'
        // gives 5. Use & to join whatever the values are.
        if (m_op == Op::Add && a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString
            && !(numberOf(a) && numberOf(b)))
            return a.toString() + b.toString();
        const double x = numberOf(a).value_or(0), y = numberOf(b).value_or(0);
        return m_op == Op::Add ? x + y : x - y;
    }
    case Op::Mul:
        return num(0) * num(1);
    case Op::Div: {
        // A divisor that is Null or not a number counts as 0 too, and so also gives Null.
        const double d = num(1);
        if (d == 0)
            return QVariant();   // shown as nothing rather than "inf"
        return num(0) / d;
    }
    case Op::Eq: case Op::Ne: case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge: {
        const QVariant a = arg(0), b = arg(1);
        // Null equals Null and differs from everything else; the four order comparisons are false
        // when either side is Null, even >= with Null on both sides.
        if (a.isNull() || b.isNull()) {
            const bool same = a.isNull() && b.isNull();
            return m_op == Op::Eq ? same : m_op == Op::Ne ? !same : false;
        }
        const int c = compareValues(a, b);
        switch (m_op) {
        case Op::Eq: return c == 0;
        case Op::Ne: return c != 0;
        case Op::Lt: return c < 0;
        case Op::Le: return c <= 0;
        case Op::Gt: return c > 0;
        default: return c >= 0;
        }
    }
    case Op::Call:
        break;
    }

    const QString& f = m_text;
    if (f == QLatin1String("iif"))
        return isTruthy(arg(0)) ? arg(1) : arg(2);
    if (f == QLatin1String("isnull"))
        return arg(0).isNull();
    if (f == QLatin1String("coalesce")) {
        for (int i = 0; i < int(m_args.size()); ++i) {
            const QVariant v = arg(i);
            // Blank text is passed over like Null, but 0 and false are values and are returned.
            if (!v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
                return v;
        }
        return QVariant();
    }
    if (f == QLatin1String("join")) {
        // The parts that hold something, with the separator between them only.
        const QString sep = displayText(arg(0));
        QStringList parts;
        for (int i = 1; i < int(m_args.size()); ++i) {
            const QString t = displayText(arg(i)).trimmed();
            if (!t.isEmpty())
                parts << t;
        }
        return parts.join(sep);
    }
    if (f == QLatin1String("words")) {
        const QVariant v = arg(0);
        // Null stays Null, so a missing amount doesn't print as ZERO AND 00/100; a text that holds
        // no number does print so.
        return v.isNull() ? QVariant() : QVariant(amountInWords(numberOf(v).value_or(0)));
    }
    if (f == QLatin1String("age")) {
        const QVariant born = arg(0);
        const QDate b = dateOf(born);
        // Without a second value the age is taken on the report's PrintDate, which the caller's
        // lookup must then answer; if that gives no valid date, the result is Null.
        const QDate on = m_args.size() > 1 ? dateOf(arg(1)) : lookup(QStringLiteral("PrintDate")).toDate();
        if (born.isNull() || !b.isValid() || !on.isValid())
            return QVariant();
        return text::completedYears(b, on);
    }
    if (f == QLatin1String("days")) {
        const QDate a = dateOf(arg(0)), b = dateOf(arg(1));
        // Counts from the first date to the second, the opposite way to "a - b": days(1 March, 10
        // March) gives 9.
        return a.isValid() && b.isValid() ? QVariant(double(a.daysTo(b))) : QVariant();
    }
    if (f == QLatin1String("upper"))
        return displayText(arg(0)).toUpper();
    if (f == QLatin1String("lower"))
        return displayText(arg(0)).toLower();
    if (f == QLatin1String("trim"))
        return displayText(arg(0)).trimmed();
    if (f == QLatin1String("len"))
        return double(displayText(arg(0)).size());
    if (f == QLatin1String("left"))
        return displayText(arg(0)).left(qsizetype(num(1)));
    if (f == QLatin1String("round")) {
        const int digits = m_args.size() > 1 ? int(num(1)) : 0;
        const double scale = std::pow(10.0, digits);
        // Scales up, rounds and scales back: round(2.346, 2) goes 234.6, 235, 2.35. Halves round
        // away from zero, and a negative digit count rounds to tens or hundreds.
        return std::round(num(0) * scale) / scale;
    }
    if (f == QLatin1String("abs"))
        return std::fabs(num(0));
    if (f == QLatin1String("format"))
        return displayText(arg(0), displayText(arg(1)));
    // What is left are year, month and day, which share this date and its Null for an invalid one.
    // The last return is day without a test of the name, so new branches belong above this line.
    const QDate d = dateOf(arg(0));
    if (!d.isValid())
        return QVariant();
    if (f == QLatin1String("year"))
        return double(d.year());
    if (f == QLatin1String("month"))
        return double(d.month());
    return double(d.day());
}

} // namespace reporting
