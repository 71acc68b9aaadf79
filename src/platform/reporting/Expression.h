#pragma once
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace reporting {

/// A compiled layout expression: names of columns, parameters and formula
/// fields, numbers, 'text', comparisons (= <> < <= > >=), arithmetic (+ - * /,
/// & joins text), and/or/not, brackets and a few functions (Reports/README.md
/// lists them). Null counts as 0 in arithmetic and as "" when joined.
class Expression {
public:
    /// Compiles; throws ReportError "source:line: ..." for a bad expression.
    static std::shared_ptr<const Expression> compile(const QString& text, const QString& source, int line);

    using Lookup = std::function<QVariant(const QString& name)>;
    QVariant evaluate(const Lookup& lookup) const;

    /// The names the expression reads.
    void collectNames(QStringList& names) const;
    /// True when the expression is a single name (then name() is it).
    bool isName() const { return m_op == Op::Name; }
    QString name() const { return m_text; }

    enum class Op { Constant, Name, Call, Neg, Not, And, Or, Add, Sub, Mul, Div, Concat, Eq, Ne, Lt, Le, Gt, Ge };

private:
    Op m_op = Op::Constant;
    QVariant m_value;
    QString m_text;   // name or function
    std::vector<std::shared_ptr<Expression>> m_args;
    QString m_source;
    int m_line = 0;
    friend class ExpressionParser;
};

/// An amount in words, as slips and statements print it:
/// 1250.5 gives "ONE THOUSAND TWO HUNDRED FIFTY AND 50/100".
QString amountInWords(double amount);

/// Whether a value counts as true: neither empty, Null nor zero.
bool isTruthy(const QVariant& v);

/// A number of a value that holds one (numbers and numeric text).
std::optional<double> numberOf(const QVariant& v);

} // namespace reporting
