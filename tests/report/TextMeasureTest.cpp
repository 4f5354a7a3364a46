#include "report/TextMeasure_p.h"
#include "report/TextMetrics_p.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace textmetrics = report::textmetrics;

namespace {

// Texts as the reports print them, each with a room to cut or wrap it in (mm).
struct Case {
    const char* name;
    QString text;
    double roomMm;
};

std::vector<Case> texts()
{
    const QString title = QStringLiteral("Fournisseurs d'immobilisations - retenues garantie");
    return {
        {"empty", QString(), 10},
        {"accents", QStringLiteral("Réserves légales, Crédit à l'État, œuvres"), 20},
        {"a figure", QStringLiteral("1 234 567,80 F"), 15},
        {"a title to cut", title, 40},
        {"spaces around", QStringLiteral("  Caisse  "), 3},
        {"no room at all", QStringLiteral("Banque"), 0},
        {"far wider than a page", (title + u' ').repeated(40), 180},
    };
}

TEST(TextMeasure, AnswersAsTextMetricsDoesTheFirstTimeAndEveryTimeAfter)
{
    const QFont fonts[] = {QFont("Arial", 10), QFont("Arial", 12, QFont::Bold), QFont("Arial", 8, -1, true)};
    report::TextMeasure measure;
    // Each text asked of each font in turn, then all over again from what it remembers.
    for (int round = 0; round < 2; ++round) {
        for (const QFont& font : fonts) {
            for (const Case& c : texts()) {
                SCOPED_TRACE(std::string(c.name) + ", " + font.toString().toStdString() + ", round " +
                             std::to_string(round));
                EXPECT_EQ(measure.widthMm(font, c.text), textmetrics::widthMm(font, c.text));
                // The same text cut to two rooms gives two answers.
                EXPECT_EQ(measure.cut(font, c.text, c.roomMm), textmetrics::cut(font, c.text, c.roomMm));
                EXPECT_EQ(measure.cut(font, c.text, c.roomMm / 2), textmetrics::cut(font, c.text, c.roomMm / 2));
                EXPECT_EQ(measure.wrap(font, c.text, c.roomMm), textmetrics::wrap(font, c.text, c.roomMm));
                EXPECT_EQ(measure.lineHeightMm(font), textmetrics::lineHeightMm(font));
            }
        }
    }
    EXPECT_LT(measure.widthMm(fonts[2], "Banque"), measure.widthMm(fonts[0], "Banque"));
    EXPECT_LT(measure.widthMm(fonts[0], "Banque"), measure.widthMm(fonts[1], "Banque"));
}

TEST(TextMeasure, KeepsAnsweringRightPastAllItRemembers)
{
    const QFont font("Arial", 10);
    report::TextMeasure measure;
    const QString title = QStringLiteral("Matériel de bureau");
    const double titleMm = textmetrics::widthMm(font, title);
    EXPECT_EQ(measure.widthMm(font, title), titleMm);
    // Figures of a long report, each printed once, then as many printed twice: more than
    // it keeps.
    for (int times : {1, 2})
        for (int i = 0; i <= report::TextMeasure::rememberedTexts; ++i) {
            const QString figure = QString::number(i * 7919 + times) + QStringLiteral(",00");
            for (int t = 0; t < times; ++t) {
                ASSERT_EQ(measure.widthMm(font, figure), textmetrics::widthMm(font, figure)) << i;
                ASSERT_EQ(measure.cut(font, figure, 4), textmetrics::cut(font, figure, 4)) << i;
            }
        }
    EXPECT_EQ(measure.widthMm(font, title), titleMm);
}

// A long report's entry numbers, each printed once: past the first many, the measure adds
// them up from their digits, to the same answers, in a font that kerns two of its digits
// ("11" in the serif one) as in those that kern none; other texts are still shaped.
TEST(TextMeasure, AddsUpNumbersFromTheirDigitsToTheAnswersOfTextMetrics)
{
    const QString awkward[] = {
        "0", "1", "11", "111111", "1011101", "9876543210", "0000", "123456789012345678901234567890",
        "12a", "1 234", "-12", "12,50", QStringLiteral("١٢٣"), QStringLiteral("１２"), QStringLiteral("Écriture 12"),
        QStringLiteral("Réserves légales, Crédit à l'État, œuvres"), QString(),
    };
    for (const QFont& font : {QFont("Arial", 10), QFont("Liberation Serif", 11), QFont("Arial", 8, QFont::Bold, true)}) {
        SCOPED_TRACE(font.toString().toStdString());
        report::TextMeasure measure;
        for (int i = 0; i <= 2 * report::DigitAdvances::shapedFirst; ++i) {
            const QString number = QString::number(qint64(i) * 7919 % 1000003 + i % 7 * 11);
            ASSERT_EQ(measure.widthMm(font, number), textmetrics::widthMm(font, number)) << number.toStdString();
        }
        for (const QString& text : awkward) {
            EXPECT_EQ(measure.widthMm(font, text), textmetrics::widthMm(font, text)) << text.toStdString();
            EXPECT_EQ(measure.cut(font, text, 6), textmetrics::cut(font, text, 6)) << text.toStdString();
        }
    }
}

} // namespace
