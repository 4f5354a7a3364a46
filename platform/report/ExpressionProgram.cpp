/*
 * Compiles an expression text into nested closures and evaluates them on the dataset's current
 * record. A recursive descent parser runs once, in the constructor; value() then only calls the
 * root closure. Each SUM met while parsing gets a slot in sums_ and its argument in sumArguments_,
 * at the same index. accumulate() feeds the slots once per record, value() reads them without
 * changing them, and restart() clears them before a new run or group.
 */
#include "report/ExpressionProgram_p.h"

#include "report/Report.h"

#include "data/Dataset.h"
#include "data/Error.h"
#include "data/Field.h"
#include "data/Values.h"

#include <cmath>

namespace report {

namespace {

// Conditions count as 1 and 0 where an expression adds or compares them.
bool isNumber(const QVariant& v) { return data::Values::isNumber(v) || v.typeId() == QMetaType::Bool; }

// A Boolean counts as whole, so true + true is the integer 2.
bool isWhole(const QVariant& v) { return isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float; }

data::Error syntaxError(const QString& text)
{
    return data::Error(QStringLiteral("Expression incorrecte : %1").arg(text));
}

// Whole numbers and sums stay exact: a result beyond 64 bits is refused, not wrapped.
[[noreturn]] void overflow()
{
    throw data::Error(QStringLiteral("Dépassement de capacité dans une expression"));
}

// The builtin returns true when the exact result does not fit in r, which avoids the undefined
// behaviour of signed overflow.
qint64 checkedAdd(qint64 x, qint64 y)
{
    qint64 r = 0;
    if (__builtin_add_overflow(x, y, &r))
        overflow();
    return r;
}

qint64 checkedSubtract(qint64 x, qint64 y)
{
    qint64 r = 0;
    if (__builtin_sub_overflow(x, y, &r))
        overflow();
    return r;
}

qint64 checkedMultiply(qint64 x, qint64 y)
{
    qint64 r = 0;
    if (__builtin_mul_overflow(x, y, &r))
        overflow();
    return r;
}

} // namespace

// Parsing comes last because it reads text_ and report_ and fills the sum vectors. The closures
// keep the address of this object and of the report, so the program must stay where it was built
// and the report must outlive it.
ExpressionProgram::ExpressionProgram(const QString& text, const Report& report) : text_(text), report_(report)
{
    root_ = parse();
}

QVariant ExpressionProgram::value() const { return root_(); }

void ExpressionProgram::restart()
{
    // Slots are reset in place, never removed: the closures find them by index.
    for (Sum& s : sums_)
        s = Sum();
}

void ExpressionProgram::accumulate()
{
    // In index order, an inner SUM comes before the one around it. SUM(SUM(x)) over 1 then 2 has
    // inner totals 1 and 3, so the outer total is 4.
    for (size_t i = 0; i < sums_.size(); ++i)
        sums_[i].add(sumArguments_[i]());
}

bool ExpressionProgram::isWhole(const QVariant& v) { return report::isWhole(v); }

QVariant ExpressionProgram::Sum::value() const
{
    if (!isReal)
        return whole;
    // Both parts are joined as ten-thousandths before the single division: whole 2 with 15000
    // ten-thousandths gives 35000 / 10000 = 3.5.
    return double(checkedAdd(checkedMultiply(whole, 10000), tenThousandths)) / 10000.0;
}

void ExpressionProgram::Sum::add(const QVariant& v)
{
    // A null leaves the type alone too, so a sum of nulls only is the integer 0.
    if (v.isNull())
        return;
    if (report::isWhole(v)) {
        whole = checkedAdd(whole, v.toLongLong());
        return;
    }
    // From here the sum reads as a double, even if later values are whole, until restart().
    isReal = true;
    // Also refuses what is no number at all (NaN): it fails both comparisons.
    const double scaled = std::round(v.toDouble() * 10000.0);
    // The bound lies just under 2^63, about 9.22e18, so the cast below always fits.
    if (!(scaled > -9.2e18 && scaled < 9.2e18))
        overflow();
    tenThousandths = checkedAdd(tenThousandths, qint64(scaled));
}

// Parsed once into a tree of closures.
class ExpressionProgram::Parser {
public:
    // The parser is a temporary that the closures outlive: they may capture operands, the program
    // or the report, but never the parser itself.
    Parser(ExpressionProgram& program) : program_(program), text_(program.text_) {}

    Eval parse()
    {
        if (text_.trimmed().isEmpty())
            return [] { return QVariant(QString()); };
        Eval root = parseOr();
        skipSpaces();
        // Text left over, as in "1 2", is an error rather than being ignored.
        if (pos_ < text_.size())
            throw syntaxError(text_);
        return root;
    }

private:
    void skipSpaces()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
    }
    // Moves past the token only on a match; on a mismatch just the leading spaces are consumed, so
    // callers can try one token after another.
    bool take(const QString& token)
    {
        skipSpaces();
        if (text_.mid(pos_, token.size()).compare(token, Qt::CaseInsensitive) != 0)
            return false;
        // A keyword is a whole word: "order" is not "or" followed by "der".
        if (token[0].isLetter()) {
            const qsizetype end = pos_ + token.size();
            if (end < text_.size() && (text_[end].isLetterOrNumber() || text_[end] == u'_'))
                return false;
        }
        pos_ += token.size();
        return true;
    }
    void expect(const QString& token)
    {
        if (!take(token))
            throw syntaxError(text_);
    }

    // Each operator, parenthesis and call nests the parser and the evaluation one level
    // deeper: beyond this many the expression is refused rather than exhaust the stack.
    static constexpr int mostOperations = 1000;

    // The count covers the whole text and never goes down. A flat chain such as 1+1+1 counts as
    // well, because each operator wraps the previous closure in another.
    void operation()
    {
        if (++operations_ > mostOperations)
            throw data::Error(QStringLiteral("Expression trop longue : plus de %1 opérations ou parenthèses").arg(mostOperations));
    }

    // Lowest precedence first: or, and, not, comparison, sum, product, unary minus. The right side
    // is evaluated only when the left is false, so "n=0 or 10/n>1" does not divide when n is 0.
    Eval parseOr()
    {
        Eval left = parseAnd();
        while (take(QStringLiteral("or"))) {
            operation();
            Eval right = parseAnd();
            left = [left, right] { return QVariant(left().toBool() || right().toBool()); };
        }
        return left;
    }
    Eval parseAnd()
    {
        Eval left = parseNot();
        while (take(QStringLiteral("and"))) {
            operation();
            Eval right = parseNot();
            left = [left, right] { return QVariant(left().toBool() && right().toBool()); };
        }
        return left;
    }
    // Takes a whole comparison as its operand: "not a=b" means not (a=b).
    Eval parseNot()
    {
        if (take(QStringLiteral("not"))) {
            operation();
            Eval operand = parseNot();
            return [operand] { return QVariant(!operand().toBool()); };
        }
        return parseComparison();
    }
    // Accepts one comparison at most. In "1<2<3" the second "<" stays unread and parse() refuses
    // the text.
    Eval parseComparison()
    {
        Eval left = parseSum();
        // Longest operators first, so "<=" is not read as "<".
        static const QString operators[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                            QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">")};
        for (const QString& op : operators) {
            if (!take(op))
                continue;
            operation();
            Eval right = parseSum();
            return [left, right, op] {
                const int c = compare(left(), right());
                if (op == u"=")
                    return QVariant(c == 0);
                if (op == u"<>")
                    return QVariant(c != 0);
                if (op == u"<")
                    return QVariant(c < 0);
                if (op == u">")
                    return QVariant(c > 0);
                if (op == u"<=")
                    return QVariant(c <= 0);
                return QVariant(c >= 0);
            };
        }
        return left;
    }
    // Null counts as 0 against a number or another null, and as an empty text against a text. A
    // number and a text compare by value if the text reads as a number: 10 is above "9". Two texts
    // compare by characters, so "10" comes before "9".
    static int compare(const QVariant& a, const QVariant& b)
    {
        if ((isNumber(a) || a.isNull()) && (isNumber(b) || b.isNull())) {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (isNumber(a) || isNumber(b)) {
            bool ok1 = false, ok2 = false;
            const double x = a.toString().toDouble(&ok1), y = b.toString().toDouble(&ok2);
            if (ok1 && ok2)
                return x < y ? -1 : (x > y ? 1 : 0);
        }
        return QString::compare(a.toString(), b.toString());
    }
    Eval parseSum()
    {
        Eval left = parseProduct();
        for (;;) {
            if (take(QStringLiteral("+"))) {
                operation();
                Eval right = parseProduct();
                // The closure copies the old left before the assignment replaces it, which makes
                // the chain left-associative: 10-4-3 is (10-4)-3 = 3.
                left = [left, right] { return arithmetic(left(), right(), u'+'); };
            } else if (take(QStringLiteral("-"))) {
                operation();
                Eval right = parseProduct();
                left = [left, right] { return arithmetic(left(), right(), u'-'); };
            } else {
                return left;
            }
        }
    }
    Eval parseProduct()
    {
        Eval left = parseUnary();
        for (;;) {
            if (take(QStringLiteral("*"))) {
                operation();
                Eval right = parseUnary();
                left = [left, right] { return arithmetic(left(), right(), u'*'); };
            } else if (take(QStringLiteral("/"))) {
                operation();
                Eval right = parseUnary();
                left = [left, right] { return arithmetic(left(), right(), u'/'); };
            } else {
                return left;
            }
        }
    }
    static QVariant arithmetic(const QVariant& a, const QVariant& b, QChar op)
    {
        if (op == u'+' && !isNumber(a) && !a.isNull() && !isNumber(b) && !b.isNull())
            return a.toString() + b.toString();
        // Whole operands, nulls as 0, stay in 64-bit integers. Division is left out so that 7/2
        // gives 3.5, not 3.
        if (op != u'/' && (isWhole(a) || a.isNull()) && (isWhole(b) || b.isNull())) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return op == u'+' ? checkedAdd(x, y) : (op == u'-' ? checkedSubtract(x, y) : checkedMultiply(x, y));
        }
        const double x = a.toDouble(), y = b.toDouble();
        // A null divisor converts to 0 and is refused here too.
        if (op == u'/' && y == 0)
            throw data::Error(QStringLiteral("Division par zéro dans une expression"));
        return op == u'+' ? x + y : (op == u'-' ? x - y : (op == u'*' ? x * y : x / y));
    }
    Eval parseUnary()
    {
        if (take(QStringLiteral("-"))) {
            operation();
            Eval operand = parseUnary();
            // Subtracting from 0 keeps a whole operand whole and goes through the overflow check.
            return [operand] { return arithmetic(0, operand(), u'-'); };
        }
        return parsePrimary();
    }
    Eval parsePrimary()
    {
        skipSpaces();
        if (pos_ >= text_.size())
            throw syntaxError(text_);
        // Read before take() can move the position; skipSpaces() above ensures it is not a space.
        const QChar c = text_[pos_];
        if (take(QStringLiteral("("))) {
            operation();
            Eval inner = parseOr();
            expect(QStringLiteral(")"));
            return inner;
        }
        if (c == u'\'')
            return parseString();
        if (c.isDigit())
            return parseNumber();
        if (c.isLetter() || c == u'_')
            return parseName();
        throw syntaxError(text_);
    }
    // Starts on the opening quote. 'l''an' gives l'an; a text with no closing quote is an error.
    Eval parseString()
    {
        QString value;
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size())
                throw syntaxError(text_);
            if (text_[pos_] == u'\'') {
                // Two quotes stand for one inside a text.
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\'') {
                    value += u'\'';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                break;
            }
            value += text_[pos_++];
        }
        return [value] { return QVariant(value); };
    }
    Eval parseNumber()
    {
        const qsizetype start = pos_;
        // Gathers digits and points loosely and leaves the check to the conversion: "1.2.3" and a
        // whole number beyond 64 bits both fail there.
        while (pos_ < text_.size() && (text_[pos_].isDigit() || text_[pos_] == u'.'))
            ++pos_;
        const QString digits = text_.mid(start, pos_ - start);
        bool ok = false;
        QVariant value;
        if (digits.contains(u'.'))
            value = digits.toDouble(&ok);
        else
            value = digits.toLongLong(&ok);
        if (!ok)
            throw syntaxError(text_);
        return [value] { return value; };
    }
    Eval parseName()
    {
        const qsizetype start = pos_;
        while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == u'_'))
            ++pos_;
        const QString name = text_.mid(start, pos_ - start);
        if (name.compare(u"true", Qt::CaseInsensitive) == 0)
            return [] { return QVariant(true); };
        if (name.compare(u"false", Qt::CaseInsensitive) == 0)
            return [] { return QVariant(false); };
        if (take(QStringLiteral("(")))
            return parseFunction(name);
        const Report& report = program_.report_;
        // The field is looked up at each evaluation, so an unknown name passes the parser and
        // throws only from value() or accumulate().
        return [name, &report] { return fieldValue(report, name); };
    }
    Eval parseFunction(const QString& name)
    {
        operation();
        std::vector<Eval> args;
        if (!take(QStringLiteral(")"))) {
            do
                args.push_back(parseOr());
            while (take(QStringLiteral(",")));
            expect(QStringLiteral(")"));
        }
        const QString upper = name.toUpper();
        if (upper == u"SUM" && args.size() == 1) {
            // Taken after the arguments are parsed, so inner sums already hold the lower indexes.
            // The closure keeps the index, not a reference, because the vector may reallocate as
            // it grows.
            const size_t index = program_.sums_.size();
            program_.sums_.emplace_back();
            program_.sumArguments_.push_back(args[0]);
            ExpressionProgram& program = program_;
            return [&program, index] { return program.sums_[index].value(); };
        }
        if (upper == u"IF" && args.size() == 3) {
            Eval c = args[0], a = args[1], b = args[2];
            // Only the chosen branch is evaluated: IF(n=0,0,10/n) does not divide when n is 0. A
            // SUM inside either branch still accumulates every record, since accumulate() does not
            // pass through the IF.
            return [c, a, b] { return c().toBool() ? a() : b(); };
        }
        // Also reached by SUM or IF with the wrong number of arguments.
        throw data::Error(QStringLiteral("Fonction inconnue dans l'expression : %1").arg(name));
    }
    static QVariant fieldValue(const Report& report, const QString& name)
    {
        // Read from the report each time, so a dataset assigned after parsing is used. With no
        // dataset, every name counts as unknown.
        data::Dataset* dataset = report.dataset;
        data::Field* field = dataset ? dataset->findField(name) : nullptr;
        if (!field)
            throw data::Error(QStringLiteral("Champ inconnu dans l'expression : %1").arg(name));
        return field->value();
    }

    ExpressionProgram& program_;
    const QString& text_;
    qsizetype pos_ = 0;
    int operations_ = 0;
};

ExpressionProgram::Eval ExpressionProgram::parse() { return Parser(*this).parse(); }

} // namespace report
