/*
 * Checks a small filter language: its parsing, its evaluation against a row, and its error
 * messages. An expression is parsed when it is constructed, then evaluated through a callback that
 * supplies a value for a field name; matches() does both in one step, with valueIn() serving a map
 * as the row. Syntax errors are thrown by the constructor, so that test doesn't evaluate anything,
 * while a field whose value doesn't suit its comparison is found out during evaluation. Most tests
 * walk a table of cases, and SCOPED_TRACE names the case that failed.
 */
#include "data/FilterExpression.h"

#include "data/Error.h"
#include "data/Messages.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QVariantMap>

using data::FilterExpression;

namespace {

// Looks fields up the way the dataset does: regardless of case.
QVariant valueIn(const QVariantMap& row, const QString& name)
{
    // QVariantMap finds keys by exact case, so the row is scanned and each key compared without
    // regard to case.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    // FAIL can't be used in a function that returns a value, so the failure is recorded and a null
    // returned, which lets the evaluation finish.
    ADD_FAILURE() << "unknown field " << name.toStdString();
    return {};
}

// The expression is parsed anew on each call. The lambda may hold the row by reference because it
// is used before this function returns.
bool matches(const QString& expression, const QVariantMap& row)
{
    return FilterExpression(expression).matches([&](const QString& name) { return valueIn(row, name); });
}

// An invalid QVariant, whose isNull() is true, stands for a database null.
const QVariant null;

TEST(FilterExpression, ProgramFiltersOnAccountType)
{
    const QList<QVariant> types = {1, 2, 3, 4, null};
    // A comparison with null is plain false, and not turns that false into true. This is why a
    // null type fails typeCpte<>3 yet passes not (typeCpte=1 or typeCpte=2), where SQL's
    // three-valued logic would give unknown for both.
    const struct {
        const char* expression;
        QList<bool> expected; // for types 1, 2, 3, 4 and null
    } cases[] = {
        {"typeCpte=3 or typeCpte=4", {false, false, true, true, false}},
        {"typeCpte=1 or typeCpte=2", {true, true, false, false, false}},
        {"typeCpte<>3", {true, true, false, true, false}},
        {"not (typeCpte=1 or typeCpte=2)", {false, false, true, true, true}},
    };
    for (const auto& c : cases) {
        for (qsizetype i = 0; i < types.size(); ++i) {
            SCOPED_TRACE(QStringLiteral("%1 with typeCpte %2").arg(c.expression, types.at(i).toString()).toStdString());
            EXPECT_EQ(matches(QString::fromUtf8(c.expression), {{"typeCpte", types.at(i)}}), c.expected.at(i));
        }
    }
}

TEST(FilterExpression, EvaluatesConditions)
{
    // The trailing spaces imitate a padded column: this name must equal 'Dupont', while a leading
    // space or another case makes texts differ.
    const QVariantMap dupont = {{"nom", "Dupont    "}, {"salaire", 4000}, {"typeCpte", 3}};
    // Inside a literal, a doubled quote stands for one quote, so 'O''Brien' matches this name and
    // 'O' doesn't.
    const QVariantMap obrien = {{"nom", "O'Brien"}, {"salaire", 4000}, {"typeCpte", 3}};
    const QVariantMap rich = {{"nom", "Dupont"}, {"salaire", 6000.0}, {"typeCpte", 3}};
    // With a null salary, not (salaire > 5000) is true, because the inner comparison is false.
    // Even null = null is false; is null and is not null are the way to test for it.
    const QVariantMap unpaid = {{"nom", "Dupont"}, {"salaire", null}, {"typeCpte", 3}};
    // These values tell precedence apart. "a=1 or b=1 and c=1" is true because and binds tighter
    // than or; with parentheses around the or it becomes true and false, so false. Likewise not
    // covers a single comparison: "not a=1 or b=0" is false or true, so true, whereas negating the
    // whole would give false.
    const QVariantMap flags = {{"a", 1}, {"b", 0}, {"c", 0}};
    // A text compared with a date may be day first, as '15/01/2024', or ISO, as '2024-01-15';
    // either way it is compared as a date and not letter by letter.
    const QVariantMap dated = {{"dateEch", QDate(2024, 1, 15)}, {"dateFin", QDate(2024, 3, 1)}};
    // The long value is 2^53 + 1, which a double can't hold: it would round to 9007199254740992.
    // The pair of cases on it passes only if whole numbers are compared exactly. The other entries
    // mix short, int and double, and a text that reads as a number, such as ' 03 ', compares as
    // that number.
    const QVariantMap numbers = {{"court", QVariant::fromValue<short>(3)},
                                 {"long", QVariant::fromValue<qlonglong>(9007199254740993LL)},
                                 {"reel", 2.5},
                                 {"entier", 3},
                                 {"solde", -150.75},
                                 {"montant TTC", 120}};
    // An empty or blank expression lets the row through. The last two cases use a null that
    // carries the type int: it must count as null and must not equal 0, the value toInt() would
    // give for it.
    const struct {
        const char* expression;
        QVariantMap row;
        bool expected;
    } cases[] = {
        {"", dupont, true},
        {"   ", dupont, true},
        // not, and, or, parentheses
        {"not (salaire > 5000) and nom <> 'O''Brien'", dupont, true},
        {"not (salaire > 5000) and nom <> 'O''Brien'", obrien, false},
        {"not (salaire > 5000) and nom <> 'O''Brien'", rich, false},
        {"not (salaire > 5000) and nom <> 'O''Brien'", unpaid, true},
        {"a=1 or b=1 and c=1", flags, true},
        {"(a=1 or b=1) and c=1", flags, false},
        {"b=1 and c=1 or a=1", flags, true},
        {"not a=1 or b=0", flags, true},
        {"not a=1 or b=1", flags, false},
        {"not not a=1", flags, true},
        {"((a=1))", flags, true},
        {"a=1 AND b=0 Or c=5", flags, true},
        {"NOT a=1", flags, false},
        // Comparison operators
        {"a = 1", flags, true},
        {"a <> 1", flags, false},
        {"a != 0", flags, true},
        {"a < 2", flags, true},
        {"a > 1", flags, false},
        {"a <= 1", flags, true},
        {"a >= 2", flags, false},
        {"1 = a", flags, true},
        {"2 > a", flags, true},
        {"a > b", flags, true},
        {"b = c", flags, true},
        // Numbers compare whatever their type
        {"court = 3", numbers, true},
        {"court = entier", numbers, true},
        {"reel = 2.5", numbers, true},
        {"reel < entier", numbers, true},
        {"entier = 3.0", numbers, true},
        {"entier < 3.5", numbers, true},
        {"long = 9007199254740993", numbers, true},
        {"long = 9007199254740992", numbers, false},
        {"solde < -100", numbers, true},
        {"solde > -150.5", numbers, false},
        {"entier = '3'", numbers, true},
        {"entier = ' 03 '", numbers, true},
        {"reel > '2.25'", numbers, true},
        {"'2' < entier", numbers, true},
        {"[montant TTC] > 100", numbers, true},
        {"[MONTANT TTC] = 120", numbers, true},
        // Strings: case counts, trailing spaces do not
        {"nom = 'Dupont'", dupont, true},
        {"nom = 'Dupont   '", rich, true},
        {"nom = 'dupont'", dupont, false},
        {"nom = ' Dupont'", dupont, false},
        {"nom < 'E'", dupont, true},
        {"nom > 'Dupont'", dupont, false},
        {"nom = 'O''Brien'", obrien, true},
        {"nom = 'O'", obrien, false},
        {"nom = 'Dupont' and typeCpte = 3", rich, true},
        // Dates against date texts
        {"dateEch = '15/01/2024'", dated, true},
        {"dateEch = '2024-01-15'", dated, true},
        {"dateEch < '2024-02-01'", dated, true},
        {"dateEch >= '16/01/2024'", dated, false},
        {"dateEch < dateFin", dated, true},
        {"'01/02/2024' > dateEch", dated, true},
        // Nulls
        {"salaire = null", unpaid, false},
        {"salaire <> null", unpaid, false},
        {"salaire <> 3", unpaid, false},
        {"salaire < 3", unpaid, false},
        {"null = null", unpaid, false},
        {"salaire is null", unpaid, true},
        {"salaire is null", dupont, false},
        {"salaire IS NOT NULL", dupont, true},
        {"salaire is not null", unpaid, false},
        {"salaire is null and nom = 'Dupont'", unpaid, true},
        {"typeCpte is null", {{"typeCpte", QVariant(QMetaType::fromType<int>())}}, true},
        {"typeCpte = 0", {{"typeCpte", QVariant(QMetaType::fromType<int>())}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(matches(QString::fromUtf8(c.expression), c.row), c.expected);
    }
}

TEST(FilterExpression, ListsFieldNamesAsWritten)
{
    // Names come in the order they first appear, without their brackets. TYPECPTE repeats typeCpte
    // in another case, so it is left out and the first spelling is kept.
    const FilterExpression filter(QStringLiteral("typeCpte=3 or TYPECPTE=4 and [Montant TTC] > nom or solde is null"));
    EXPECT_EQ(filter.fieldNames(),
              QStringList({QStringLiteral("typeCpte"), QStringLiteral("Montant TTC"), QStringLiteral("nom"),
                           QStringLiteral("solde")}));
    EXPECT_TRUE(FilterExpression(QString()).fieldNames().isEmpty());
    EXPECT_TRUE(FilterExpression(QStringLiteral("1 = 1")).fieldNames().isEmpty());
}

TEST(FilterExpression, AsksForValuesByTheNameAsWritten)
{
    QStringList asked;
    // Answering 3 makes the first comparison true, so the right side of the and still has to be
    // evaluated and both names are asked for. Matching the case of names is left to the callback.
    FilterExpression(QStringLiteral("TypeCpte = 3 and [Montant TTC] > 0")).matches([&](const QString& name) {
        asked.append(name);
        return QVariant(3);
    });
    EXPECT_EQ(asked, QStringList({QStringLiteral("TypeCpte"), QStringLiteral("Montant TTC")}));
}

TEST(FilterExpression, RefusesComparisonsBetweenIncompatibleValues)
{
    const QVariantMap row = {{"nom", "Dupont"}, {"typeCpte", 3}, {"dateEch", QDate(2024, 1, 15)}};
    // The message names the field first, whichever side it was written on: 'trois' < typeCpte
    // reports typeCpte, then 'trois'. With two fields, the left one comes first. A text is
    // accepted against a number or a date only when it can be read as one.
    const struct {
        const char* expression;
        QString message;
    } cases[] = {
        {"nom = 3", data::msg::filterTypeMismatch.arg("nom", "3")},
        {"typeCpte = 'trois'", data::msg::filterTypeMismatch.arg("typeCpte", "'trois'")},
        {"'trois' < typeCpte", data::msg::filterTypeMismatch.arg("typeCpte", "'trois'")},
        {"dateEch = 'hier'", data::msg::filterTypeMismatch.arg("dateEch", "'hier'")},
        {"dateEch > 3", data::msg::filterTypeMismatch.arg("dateEch", "3")},
        {"dateEch = typeCpte", data::msg::filterTypeMismatch.arg("dateEch", "typeCpte")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        try {
            // The result is ignored, since the call is expected to throw.
            matches(QString::fromUtf8(c.expression), row);
            ADD_FAILURE() << "no error";
        } catch (const data::Error& e) {
            EXPECT_EQ(e.message().toStdString(), c.message.toStdString());
        }
    }
}

TEST(FilterExpression, RefusesBadSyntax)
{
    using namespace data::msg;
    // Positions count characters from 1, and a missing operand at the end is placed just past the
    // text: "typeCpte=" has 9 characters, so the error is at 10. An unterminated string or name is
    // reported where it opens. In "nom = 'O''" the last two quotes form an escaped one, so the
    // string opened at 7 doesn't end. The last case compares two constants, which can be refused
    // without a row.
    const struct {
        const char* expression;
        QString detail;
    } cases[] = {
        {"(typeCpte=3", filterUnbalanced},
        {"(typeCpte=3 or (typeCpte=4)", filterUnbalanced},
        {"typeCpte=3)", filterUnbalanced},
        {"typeCpte=", filterMissingOperand.arg(10)},
        {"=3", filterMissingOperand.arg(1)},
        {"typeCpte=3 or", filterMissingOperand.arg(14)},
        {"typeCpte=3 and and typeCpte=4", filterMissingOperand.arg(16)},
        {"not", filterMissingOperand.arg(4)},
        {"()", filterMissingOperand.arg(2)},
        {"typeCpte", filterMissingOperator.arg("typeCpte")},
        {"typeCpte 3", filterMissingOperator.arg("typeCpte")},
        {"[Montant TTC] and a=1", filterMissingOperator.arg("[Montant TTC]")},
        {"typeCpte == 3", filterUnknownOperator.arg("==")},
        {"typeCpte =< 3", filterUnknownOperator.arg("=<")},
        {"typeCpte ! 3", filterUnknownOperator.arg("!")},
        {"nom = 'abc", filterUnterminatedString.arg(7)},
        {"nom = 'O''", filterUnterminatedString.arg(7)},
        {"[Montant TTC > 3", filterUnterminatedName.arg(1)},
        {"[] = 3", filterUnexpectedText.arg("[]").arg(1)},
        {"a ~ 3", filterUnexpectedText.arg("~").arg(3)},
        {"a = \"x\"", filterUnexpectedText.arg("\"").arg(5)},
        {"a = 1 b = 2", filterUnexpectedText.arg("b").arg(7)},
        {"a = 1.2.3", filterUnexpectedText.arg(".").arg(8)},
        {"a = 12abc", filterUnexpectedText.arg("a").arg(7)},
        {"a = not 3", filterUnexpectedText.arg("not").arg(5)},
        {"a = (3)", filterUnexpectedText.arg("(").arg(5)},
        {"3 is null", filterUnexpectedText.arg("is").arg(3)},
        {"a is 3", filterUnexpectedText.arg("3").arg(6)},
        {"a is not", filterMissingOperand.arg(9)},
        {"1 = 'abc'", filterIncompatibleValues.arg("1", "'abc'")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        try {
            FilterExpression filter{QString::fromUtf8(c.expression)};
            ADD_FAILURE() << "accepted";
        } catch (const data::Error& e) {
            // The detail is wrapped in the general syntax message, so the test checks the whole
            // text shown to the user.
            EXPECT_EQ(e.message().toStdString(), filterSyntax.arg(c.detail).toStdString());
        }
    }
}

} // namespace

TEST(FilterExpression, DeepNestingIsRefusedInFrenchAndLongChainsStillWork)
{
    // Parentheses and not both count as nesting. The huge cases must end in an ordinary error
    // rather than exhaust the stack; 101 is the first depth past the limit of 100.
    const struct {
        const char* name;
        QString expression;
    } tooDeep[] = {
        {"40,000 parentheses", QString(40000, '(') + "a=1" + QString(40000, ')')},
        {"50,000 not", QString("not ").repeated(50000) + "a=1"},
        {"101 parentheses", QString(101, '(') + "a=1" + QString(101, ')')},
    };
    for (const auto& c : tooDeep) {
        SCOPED_TRACE(c.name);
        try {
            FilterExpression f(c.expression);
            ADD_FAILURE() << "accepted";
        } catch (const data::Error& e) {
            EXPECT_EQ(e.message(), data::msg::filterSyntax.arg(data::msg::filterTooDeep.arg(100)));
        }
    }

    // Exactly 100 levels are still accepted.
    EXPECT_TRUE(matches(QString(100, '(') + "a=1" + QString(100, ')'), {{"a", 1}}));
    // An odd number of negations turns the true comparison into false.
    EXPECT_FALSE(matches(QString("not ").repeated(99) + "a=1", {{"a", 1}}));
    QStringList terms;
    // The chain has 30,000 terms, far above the nesting limit, so terms joined at one level must
    // not count as depth. For the or chain, 29999 is matched by the last term alone and 30000 by
    // none; the and chain is already false at a=0.
    for (int i = 0; i < 30000; ++i)
        terms << QString("a=%1").arg(i);
    EXPECT_TRUE(matches(terms.join(" or "), {{"a", 29999}}));
    EXPECT_FALSE(matches(terms.join(" or "), {{"a", 30000}}));
    EXPECT_FALSE(matches(terms.join(" and "), {{"a", 1}}));
}
