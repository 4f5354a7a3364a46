/*
 * Turns a filter such as "[Age] >= 18 and City is not null" into a tree once, then tests rows
 * against it. tokenize() cuts the text into tokens, and Parser descends from "or" through "and"
 * and "not" to single comparisons, collecting field names on the way. matches() walks the tree,
 * fetching field values through the caller's function and judging pairs with compareValues() and
 * holds(). Syntax errors throw during construction, whereas a field value of the wrong type throws
 * only when a row brings it up.
 */
#include "data/FilterExpression.h"

#include "data/Error.h"
#include "data/FrenchFormat.h"
#include "data/Messages.h"
#include "data/Values.h"

#include <QDate>
#include <QList>
#include <algorithm>
#include <compare>
#include <optional>
#include <vector>

namespace data {

namespace {

enum class Comparison { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual };

// One side of a comparison: a field uses name and leaves value empty, a literal does the reverse.
struct Operand {
    bool isField = false;
    QString name;    // field name, without brackets
    QVariant value;  // literal value; null for the keyword null
    QString written; // as it stands in the filter, for messages
};

// Being noreturn, it lets the parsing code carry on after a failed check without a return of its
// own.
[[noreturn]] void syntaxError(const QString& detail)
{
    throw Error(msg::filterSyntax.arg(detail));
}

// ---- Tokens -------------------------------------------------------------

struct Token {
    enum Kind { Name, Number, String, Null, And, Or, Not, Is, Operator, Open, Close, End };
    Kind kind = End;
    QString text;       // name, string content, number or operator
    // The exact source text, quotes and brackets included: for 'it''s' this keeps both inner
    // quotes while text holds it's.
    QString written;
    qsizetype position = 0; // 1-based, as shown to the user
};

bool startsName(QChar c) { return c.isLetter() || c == u'_'; }
bool continuesName(QChar c) { return c.isLetterOrNumber() || c == u'_'; }
// QChar::isDigit() would also accept the digits of other scripts.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Each pass skips spaces, picks a branch by the first character and leaves i just past the token.
// The list always ends with an End token, so the parser can look ahead without testing the list's
// size.
QList<Token> tokenize(const QString& text)
{
    static const QStringList operators = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("!="),
                                          QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("<="),
                                          QStringLiteral(">=")};
    QList<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        while (i < n && text.at(i).isSpace())
            ++i;
        Token token;
        token.position = i + 1;
        const qsizetype start = i;
        if (i == n) {
            tokens.append(token);
            return tokens;
        }
        const QChar c = text.at(i);
        if (startsName(c)) {
            while (i < n && continuesName(text.at(i)))
                ++i;
            token.text = text.mid(start, i - start);
            // Keywords are recognised in any case. A field named like one can still be reached in
            // brackets: [and] is a Name.
            const QString word = token.text.toLower();
            token.kind = word == u"and" ? Token::And
                : word == u"or"         ? Token::Or
                : word == u"not"        ? Token::Not
                : word == u"is"         ? Token::Is
                : word == u"null"       ? Token::Null
                                        : Token::Name;
        } else if (c == u'[') {
            // The name runs to the first closing bracket, with no way to escape one. Inner spaces
            // are kept and outer ones trimmed; a name left empty, as in [ ], is refused.
            const qsizetype close = text.indexOf(u']', i + 1);
            if (close < 0)
                syntaxError(msg::filterUnterminatedName.arg(token.position));
            token.kind = Token::Name;
            token.text = text.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
            if (token.text.isEmpty())
                syntaxError(msg::filterUnexpectedText.arg(text.mid(start, i - start)).arg(token.position));
        } else if (isAsciiDigit(c) || (c == u'-' && i + 1 < n && isAsciiDigit(text.at(i + 1)))) {
            // Steps over the first digit or the minus sign. The sign belongs to the number only
            // when a digit follows directly, so "- 5" is refused.
            ++i;
            while (i < n && isAsciiDigit(text.at(i)))
                ++i;
            // A decimal point needs digits on both sides. The comma is not a decimal sign here:
            // "3,5" fails at the comma.
            if (i + 1 < n && text.at(i) == u'.' && isAsciiDigit(text.at(i + 1))) {
                i += 2;
                while (i < n && isAsciiDigit(text.at(i)))
                    ++i;
            }
            // Refuses "12abc", "5." and "1.2.3" at the offending character; otherwise the first
            // would split into a number and a name.
            if (i < n && (continuesName(text.at(i)) || text.at(i) == u'.'))
                syntaxError(msg::filterUnexpectedText.arg(text.at(i)).arg(i + 1));
            token.kind = Token::Number;
            token.text = text.mid(start, i - start);
        } else if (c == u'\'') {
            ++i;
            while (true) {
                // The position reported is that of the opening quote, not the end of the text.
                if (i == n)
                    syntaxError(msg::filterUnterminatedString.arg(token.position));
                // A doubled quote stands for one quote and the string goes on; a single one ends
                // it. 'L''eau' gives L'eau.
                if (text.at(i) == u'\'') {
                    if (i + 1 < n && text.at(i + 1) == u'\'') {
                        token.text += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                token.text += text.at(i++);
            }
            token.kind = Token::String;
        } else if (c == u'(' || c == u')') {
            token.kind = c == u'(' ? Token::Open : Token::Close;
            ++i;
        } else if (c == u'<' || c == u'>' || c == u'=' || c == u'!') {
            // Takes the whole run of operator characters, so "<=" is one token and a run such as
            // "=<" is reported whole as an unknown operator.
            while (i < n && QStringView(u"<>=!").contains(text.at(i)))
                ++i;
            token.kind = Token::Operator;
            token.text = text.mid(start, i - start);
            if (!operators.contains(token.text))
                syntaxError(msg::filterUnknownOperator.arg(token.text));
        } else {
            syntaxError(msg::filterUnexpectedText.arg(c).arg(token.position));
        }
        token.written = text.mid(start, i - start);
        tokens.append(token);
    }
}

// ---- Comparing values -----------------------------------------------------

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString; }

// Whole numbers compare exactly; any other pair as doubles.
std::partial_ordering compareNumbers(const QVariant& a, const QVariant& b)
{
    // Doubles cannot tell all integers apart above 2^53: 9007199254740993 would equal
    // 9007199254740992.
    if (Values::isSignedInteger(a) && Values::isSignedInteger(b))
        return a.toLongLong() <=> b.toLongLong();
    return a.toDouble() <=> b.toDouble();
}

std::optional<QVariant> textAsNumber(const QString& text)
{
    bool ok = false;
    // Whole numbers are tried first so that they keep the exact comparison of compareNumbers().
    // Decimals use a point: "12.50" gives 12.5, and "abc" gives nothing.
    const qlonglong whole = text.trimmed().toLongLong(&ok);
    if (ok)
        return QVariant(whole);
    const double decimal = text.trimmed().toDouble(&ok);
    if (ok)
        return QVariant(decimal);
    return std::nullopt;
}

std::optional<QDate> textAsDate(const QString& text)
{
    // The French form is tried first, so a text that both forms could read is taken as French.
    if (const auto french = FrenchFormat::parseDate(text))
        return french;
    const QDate iso = QDate::fromString(text.trimmed(), u"yyyy-MM-dd");
    if (iso.isValid())
        return iso;
    return std::nullopt;
}

// CHAR columns come padded with spaces: those never make a difference.
QStringView withoutTrailingSpaces(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    // The view points into the caller's string and must not outlive it.
    return QStringView(text).left(end);
}

// Both values are not null. Nothing when they cannot be compared.
std::optional<std::partial_ordering> compareValues(const QVariant& a, const QVariant& b)
{
    // The order of the cases gives numbers priority over text: 10 against '9' compares as 10 and
    // 9, not letter by letter. Pairs that no case covers, such as a date and a number, give
    // nothing.
    if (Values::isNumber(a) && Values::isNumber(b))
        return compareNumbers(a, b);
    if (Values::isNumber(a) && isText(b)) {
        const auto number = textAsNumber(b.toString());
        if (!number)
            return std::nullopt;
        return compareNumbers(a, *number);
    }
    if (isText(a) && Values::isNumber(b)) {
        // The swapped pair lands in the case just above, so the recursion is one level deep; 0 <=>
        // less then turns the answer back into greater.
        const auto reversed = compareValues(b, a);
        if (!reversed)
            return std::nullopt;
        return 0 <=> *reversed;
    }
    if (isText(a) && isText(b))
        return withoutTrailingSpaces(a.toString()).compare(withoutTrailingSpaces(b.toString())) <=> 0;
    if (a.typeId() == QMetaType::QDate && isText(b)) {
        const auto date = textAsDate(b.toString());
        if (!date)
            return std::nullopt;
        return a.toDate().toJulianDay() <=> date->toJulianDay();
    }
    if (isText(a) && b.typeId() == QMetaType::QDate) {
        const auto reversed = compareValues(b, a);
        if (!reversed)
            return std::nullopt;
        return 0 <=> *reversed;
    }
    // Covers the remaining pairs of one type, such as two dates or two booleans. An unordered
    // result falls through to nothing.
    if (a.typeId() == b.typeId()) {
        const QPartialOrdering order = QVariant::compare(a, b);
        if (order == QPartialOrdering::Less)
            return std::partial_ordering::less;
        if (order == QPartialOrdering::Greater)
            return std::partial_ordering::greater;
        if (order == QPartialOrdering::Equivalent)
            return std::partial_ordering::equivalent;
    }
    return std::nullopt;
}

// An unordered pair (a NaN) satisfies no comparison.
bool holds(Comparison comparison, std::partial_ordering order)
{
    // Without this test a NaN would satisfy NotEqual, because unordered != 0 is true.
    if (order == std::partial_ordering::unordered)
        return false;
    switch (comparison) {
    case Comparison::Equal: return order == 0;
    case Comparison::NotEqual: return order != 0;
    case Comparison::Less: return order < 0;
    case Comparison::Greater: return order > 0;
    case Comparison::LessOrEqual: return order <= 0;
    case Comparison::GreaterOrEqual: return order >= 0;
    }
    return false;
}

Comparison comparisonOf(const QString& op)
{
    if (op == u"=")
        return Comparison::Equal;
    if (op == u"<>" || op == u"!=")
        return Comparison::NotEqual;
    if (op == u"<")
        return Comparison::Less;
    if (op == u">")
        return Comparison::Greater;
    if (op == u"<=")
        return Comparison::LessOrEqual;
    // tokenize() has already refused unknown operators, so only ">=" is left.
    return Comparison::GreaterOrEqual;
}

} // namespace

// ---- The tree -------------------------------------------------------------

// "or" and "and" hold all their terms side by side, so that a long chain of them is one
// level deep, not one level per term.
struct FilterExpression::Node {
    enum Kind { AcceptAll, Or, And, Not, Compare, IsNull, IsNotNull };
    Kind kind = AcceptAll;
    // Two or more for Or and And, exactly one for Not, none for the other kinds. The null tests
    // use only the first operand; Compare uses both.
    std::vector<std::unique_ptr<const Node>> terms;
    Operand first;
    Operand second;
    Comparison comparison = Comparison::Equal;

    bool evaluate(const std::function<QVariant(const QString&)>& valueOf) const
    {
        switch (kind) {
        case AcceptAll: return true;
        case Or:
            // Stops at the first true term, and And at the first false one. Later terms are then
            // not evaluated, so a type mismatch in them does not throw for that row.
            return std::any_of(terms.begin(), terms.end(), [&](const auto& t) { return t->evaluate(valueOf); });
        case And:
            return std::all_of(terms.begin(), terms.end(), [&](const auto& t) { return t->evaluate(valueOf); });
        // Logic is two-valued, unlike SQL: when A is null, "A = 1" is false and "not A = 1" is
        // true.
        case Not: return !terms.front()->evaluate(valueOf);
        case IsNull: return isNull(valueOf(first.name));
        case IsNotNull: return !isNull(valueOf(first.name));
        case Compare: break;
        }
        const QVariant a = first.isField ? valueOf(first.name) : first.value;
        const QVariant b = second.isField ? valueOf(second.name) : second.value;
        // Even "A = null" is false for every row; only "is null" finds nulls.
        if (isNull(a) || isNull(b))
            return false;
        const auto order = compareValues(a, b);
        if (!order) {
            // At least one side is a field here, since parseComparison() refuses constants that
            // cannot be compared. With two fields, the first is named and the second quoted as
            // written.
            const Operand& field = first.isField ? first : second;
            const Operand& other = first.isField ? second : first;
            throw Error(msg::filterTypeMismatch.arg(field.name, other.written));
        }
        return holds(comparison, *order);
    }
};

// Recursive descent with one token of look-ahead, for a single parse. Field names go into the
// caller's list, which must outlive the parser.
class FilterExpression::Parser {
    using NodePtr = std::unique_ptr<const Node>;

public:
    Parser(const QString& text, QStringList& fieldNames) : tokens_(tokenize(text)), fieldNames_(fieldNames) {}

    NodePtr parse()
    {
        // An empty or blank filter gives the default node, which accepts every row.
        if (peek().kind == Token::End)
            return std::make_unique<Node>();
        NodePtr root = parseOr();
        // A closing bracket left over at the top level, as in "A = 1)", was never opened.
        if (peek().kind == Token::Close)
            syntaxError(msg::filterUnbalanced);
        if (peek().kind != Token::End)
            syntaxError(msg::filterUnexpectedText.arg(peek().written).arg(peek().position));
        return root;
    }

private:
    const Token& peek() const { return tokens_.at(next_); }
    // End is never taken: each caller has first seen another kind of token, so next_ stays within
    // the list.
    const Token& take() { return tokens_.at(next_++); }

    // Each "(" and each "not" nests one level deeper; beyond this the filter is refused
    // rather than exhaust the stack.
    static constexpr int deepest = 100;

    void enter()
    {
        // Callers lower depth_ again once the nested part is parsed, so it measures nesting, not
        // the total number of brackets. After a throw it stays raised, which ends this parse
        // anyway.
        if (++depth_ > deepest)
            syntaxError(msg::filterTooDeep.arg(deepest));
    }

    NodePtr chain(Node::Kind kind, Token::Kind joiner, NodePtr (Parser::*term)())
    {
        NodePtr first = (this->*term)();
        // A lone term is returned without a wrapper. "A = 1 or B = 2 or C = 3" gives one Or node
        // with three terms.
        if (peek().kind != joiner)
            return first;
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->terms.push_back(std::move(first));
        while (peek().kind == joiner) {
            take();
            node->terms.push_back((this->*term)());
        }
        return node;
    }

    // "or" binds loosest because its terms are whole "and" chains: "A = 1 or B = 2 and C = 3"
    // means A = 1 or (B = 2 and C = 3).
    NodePtr parseOr() { return chain(Node::Or, Token::Or, &Parser::parseAnd); }
    NodePtr parseAnd() { return chain(Node::And, Token::And, &Parser::parseNot); }

    NodePtr parseNot()
    {
        if (peek().kind == Token::Not) {
            take();
            enter();
            auto node = std::make_unique<Node>();
            node->kind = Node::Not;
            // Calling itself allows "not not A = 1". The "not" covers just the next comparison or
            // bracket: in "not A = 1 and B = 2" it leaves B alone.
            node->terms.push_back(parseNot());
            --depth_;
            return node;
        }
        return parsePrimary();
    }

    NodePtr parsePrimary()
    {
        if (peek().kind == Token::Open) {
            take();
            enter();
            // Starts again from the loosest level, which is how brackets override precedence.
            NodePtr inner = parseOr();
            --depth_;
            // Text that ends inside a bracket is reported as unbalanced; another token there, as
            // in "(A = 1 B", is reported as unexpected.
            if (peek().kind == Token::End)
                syntaxError(msg::filterUnbalanced);
            if (peek().kind != Token::Close)
                syntaxError(msg::filterUnexpectedText.arg(peek().written).arg(peek().position));
            take();
            return inner;
        }
        return parseComparison();
    }

    NodePtr parseComparison()
    {
        auto node = std::make_unique<Node>();
        node->first = parseOperand();
        if (peek().kind == Token::Is) {
            // Only a field can be tested for null; "5 is null" is refused.
            if (!node->first.isField)
                syntaxError(msg::filterUnexpectedText.arg(peek().written).arg(peek().position));
            take();
            node->kind = Node::IsNull;
            if (peek().kind == Token::Not) {
                take();
                node->kind = Node::IsNotNull;
            }
            // End has no written text to quote, so it gets a message based on its position.
            if (peek().kind == Token::End)
                syntaxError(msg::filterMissingOperand.arg(peek().position));
            if (peek().kind != Token::Null)
                syntaxError(msg::filterUnexpectedText.arg(peek().written).arg(peek().position));
            take();
            return node;
        }
        if (peek().kind != Token::Operator)
            syntaxError(msg::filterMissingOperator.arg(node->first.written));
        node->kind = Node::Compare;
        node->comparison = comparisonOf(take().text);
        node->second = parseOperand();

        // Two constants that can never be compared are a mistake in the filter itself.
        const Operand& a = node->first;
        const Operand& b = node->second;
        // "3 = 'abc'" is refused while "3 = '3'" passes. Null constants are left out because
        // compareValues() needs two values; such a comparison is simply false on every row.
        if (!a.isField && !b.isField && !isNull(a.value) && !isNull(b.value) && !compareValues(a.value, b.value))
            syntaxError(msg::filterIncompatibleValues.arg(a.written, b.written));
        return node;
    }

    Operand parseOperand()
    {
        const Token& token = peek();
        Operand operand;
        operand.written = token.written;
        switch (token.kind) {
        case Token::Name:
            operand.isField = true;
            operand.name = token.text;
            // City and CITY are listed once, in the spelling met first. Each operand keeps its own
            // spelling, so valueOf may be asked for either.
            if (!fieldNames_.contains(token.text, Qt::CaseInsensitive))
                fieldNames_.append(token.text);
            break;
        case Token::Number: {
            bool whole = false;
            const qlonglong integer = token.text.toLongLong(&whole);
            // Decimals and integers beyond 64 bits become doubles.
            operand.value = whole ? QVariant(integer) : QVariant(token.text.toDouble());
            break;
        }
        case Token::String:
            operand.value = token.text;
            break;
        case Token::Null:
            // The value stays invalid, which isNull() reads as null.
            break;
        case Token::Open:
        case Token::Not:
            syntaxError(msg::filterUnexpectedText.arg(token.written).arg(token.position));
        default:
            syntaxError(msg::filterMissingOperand.arg(token.position));
        }
        take();
        return operand;
    }

    QList<Token> tokens_;
    qsizetype next_ = 0;
    int depth_ = 0;
    QStringList& fieldNames_;
};

FilterExpression::FilterExpression(const QString& text)
{
    // The parser is temporary: nodes hold their own copies of names and values, so the tree does
    // not depend on it. If parsing throws, no filter object comes into being.
    root_ = Parser(text, fieldNames_).parse();
}

QStringList FilterExpression::fieldNames() const
{
    return fieldNames_;
}

bool FilterExpression::matches(const std::function<QVariant(const QString& fieldName)>& valueOf) const
{
    // Values are requested only as the walk needs them, so a field used twice may be asked for
    // twice and one in a skipped term not at all.
    return root_->evaluate(valueOf);
}

} // namespace data
