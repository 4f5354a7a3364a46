/*
 * Puts real message boxes on screen and examines them from inside their own modal loop. Each test
 * queues a zero-delay timer and then calls a box method, which returns once the box has been
 * answered. The timer fires in the box's event loop, finds the box as the active modal widget,
 * reads or copies its text and clicks its first button. What it finds goes back through the
 * clipboard or through locals captured by reference, which are checked after the call.
 */
#include "ui/MessageBoxDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// The text of a box on screen, the typed values a closing program could not write among
// them, is selected and copied from the box before it is answered.
TEST(MessageBoxes, TheirTextIsCopiedFromTheBoxBeforeItIsAnswered)
{
    const QString text = QStringLiteral("Ce qui a été saisi n'a pas pu être enregistré : La connexion à la base de données est perdue\n\n"
                                        "Saisie des écritures : DEBIT « 150 »");
    // Whatever the desktop's style lets a box's text do by itself: this one keeps it
    // from being selected.
    const QString desktopStyle = QApplication::style()->name();
    // setStyle() takes ownership of the new style and deletes the one before it, so the desktop's
    // style is remembered by name and created again at the end.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    ui::MessageBoxDialogs boxes;
    const struct {
        const char* which;
        std::function<void()> show;
    } cases[] = {
        {"the error box", [&] { boxes.error(text); }},
        {"a notice", [&] { boxes.message(text); }},
        {"a confirmation", [&] { boxes.confirm(text); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        // All three cases expect the same text, so a copy left by the case before would hide a
        // failure in this one.
        QApplication::clipboard()->clear();
        // Queued before the box is shown, because c.show() blocks until the lambda has answered
        // the box.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            for (QLabel* label : box->findChildren<QLabel*>()) {
                // A box holds other labels too, such as the one for its icon. The exact match also
                // shows that this text reaches its label unchanged.
                if (label->text() != text)
                    continue;
                label->setFocus();
                // A label acts on these keys only if its text is selectable; otherwise the
                // clipboard would stay empty.
                QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
            }
            // This ends the modal loop and lets c.show() return, so the copying has to come first.
            box->buttons().value(0)->click();
        });
        c.show();
        EXPECT_EQ(QApplication::clipboard()->text(), text);
    }
    QApplication::setStyle(QStyleFactory::create(desktopStyle));
}

// A path quoted in a box stays on one line of its own however narrow the box, and is
// copied whole.
TEST(MessageBoxes, APathTheyQuoteStaysOnOneLine)
{
    const QString path = QStringLiteral("/home/utilisatrice/.local/share/gestion/archives-2026/personnel-exercice-2026.fdb");
    // The angle brackets around "le" would be taken for a tag, and vanish, if the box put this
    // text into markup without escaping it.
    const QString text = QStringLiteral("Base de données 'IBmorvic' : le fichier %1 est introuvable\n\nVérifiez <le> chemin.")
                             .arg(path);
    ui::MessageBoxDialogs boxes;
    // Starts false, so the test fails if no label with the path is found.
    bool oneLine = false;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->text().contains(u'/'))
                continue;
            // The label's markup is laid out again in a document of its own, where the width can
            // be chosen without resizing the box.
            QTextDocument document;
            document.setDefaultFont(label->font());
            document.setHtml(label->text());
            // Narrower than the path itself.
            document.setTextWidth(QFontMetrics(label->font()).horizontalAdvance(path) / 2);
            document.size();  // lays the text out
            shown = document.toPlainText();
            const qsizetype start = shown.indexOf(path);
            // One "<" means that "<le>" was escaped exactly once: unescaped it would be swallowed
            // as a tag, and escaped twice it would show as "&lt;".
            EXPECT_EQ(shown.count(u'<'), 1) << shown.toStdString();
            ASSERT_GE(start, 0) << shown.toStdString();
            // The start is a position in the whole document, while a block's layout counts from
            // the block's own first character, hence the subtraction.
            const QTextBlock block = document.findBlock(int(start));
            const QTextLine line = block.layout()->lineForTextPosition(int(start - block.position()));
            // The line with the path's first character must also reach its last. With the
            // 81-character path alone in its block, a line from 0 of length 81 passes, and one
            // broken off at 40 does not.
            oneLine = line.isValid() && line.textStart() + line.textLength() >= start - block.position() + path.size();
            label->setFocus();
            QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        }
        box->buttons().value(0)->click();
    });
    boxes.error(text);
    EXPECT_TRUE(oneLine) << shown.toStdString();
    EXPECT_TRUE(QApplication::clipboard()->text().contains("le fichier\n" + path + "\nest introuvable"))
        << QApplication::clipboard()->text().toStdString();
}

// A date is no path: it reads in its sentence, even beside a path on the same line.
TEST(MessageBoxes, ADateTheyQuoteStaysInItsSentence)
{
    // The first text has slashes only in its date and must reach the label as plain text,
    // unchanged. The second also has a path, which gets a block of its own, while each date stays
    // in the words before or after it.
    const struct {
        QString text;
        Qt::TextFormat format;
        QString shown;
    } cases[] = {
        {QStringLiteral("Aucune écriture ne pourra plus être datée du 31/12/2026 ni d'avant. Valider ?"), Qt::PlainText,
         QStringLiteral("Aucune écriture ne pourra plus être datée du 31/12/2026 ni d'avant. Valider ?")},
        {QStringLiteral("Exercice clos le 31/12/2026, archivé dans /srv/archives/exercice-2026 (le 02/01/2027)."),
         Qt::RichText,
         QStringLiteral("<div>Exercice clos le 31/12/2026, archivé dans</div>"
                        "<div style=\"white-space:pre\">/srv/archives/exercice-2026</div><div>(le 02/01/2027).</div>")},
    };
    ui::MessageBoxDialogs boxes;
    for (const auto& c : cases) {
        QLabel* shown = nullptr;
        // Neither case expects AutoText, so a format that was never read from a label cannot pass.
        Qt::TextFormat format = Qt::AutoText;
        QString text;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            for (QLabel* label : box->findChildren<QLabel*>())
                if (label->text().contains(QStringLiteral("31/12/2026")))
                    shown = label;
            // Format and text are copied while the box is up. After message() returns, the label
            // may have gone with its box, so the pointer is then only tested for null.
            if (shown) {
                format = shown->textFormat();
                text = shown->text();
            }
            box->buttons().value(0)->click();
        });
        boxes.message(c.text);
        ASSERT_TRUE(shown) << c.text.toStdString();
        EXPECT_EQ(format, c.format) << c.text.toStdString();
        EXPECT_EQ(text, c.shown);
    }
}
