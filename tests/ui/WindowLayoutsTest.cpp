/*
 * Checks that captions fit their controls and that window sizes include the frame, by building
 * real Qt widgets from two tables and measuring them. The first test lays every caption in turn on
 * one shared form and compares the text's advance with the room it has. The second builds a form
 * for each layout row, places plain frames where the outermost controls stand, and compares the
 * margins left on each side. Both tests create their forms through ui::Form::create, end them with
 * free(), and then expect that no dialog was shown.
 */
#include "ui/Form.h"
#include "ui/ScriptedDialogs.h"

#include <QApplication>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Adds nothing to ui::Form: it gives the tests an empty window to put their own controls on.
class TF_essai : public ui::Form {
public:
    explicit TF_essai(QObject* owner) : ui::Form(owner) {}
};

// A caption of the programs' windows and the width its control gives it: a label's own
// width, or the room up to the control it stands before; a button's width.
struct Caption {
    // Used only in the failure trace; the control itself is laid on the test's single window.
    const char* window;
    const char* text;
    bool button;
    int widthPx;
};

// A difference is the left of the next control minus the label's own left: "Matricule" starts at 8
// and the next control at 56, so it has 48 pixels.
const Caption captions[] = {
    {"Menu général", "Opérations courantes", false, 224 - 32},
    {"Menu général", "Travaux de fin d'exercice", false, 384 - 224},
    {"Menu général", "Plan de comptes", true, 139},
    {"Menu général", "Ecritures", true, 139},
    {"Menu général", "Grand livre", true, 139},
    {"Menu général", "Journal", true, 139},
    {"Menu général", "Balance", true, 139},
    {"Menu général", "Compte de résultat", true, 139},
    {"Menu général", "Bilan", true, 139},
    {"Menu général", "Balance avant résultat", true, 139},
    {"Menu général", "Ecritures de regroupement", true, 139},
    {"Menu général", "Balance après résultat", true, 139},
    {"Menu général", "Réouverture des comptes", true, 139},
    {"Menu général", "Quitter", true, 99},
    {"Plan de comptes", "N° de compte", false, 65},
    {"Plan de comptes", "Intitulé", false, 31},
    {"Saisie des écritures", "Numéro", false, 37},
    {"Saisie des écritures", "Date", false, 23},
    {"Saisie des écritures", "Libellé", false, 30},
    {"Saisie des écritures", "Vérifier l'écriture", true, 121},
    {"Saisie des écritures", "Compte", false, 36},
    {"Saisie des écritures", "Débit", false, 25},
    {"Saisie des écritures", "Crédit", false, 27},
    {"Grand livre", "N° compte", false, 50},
    {"Grand livre", "Intitulé", false, 31},
    {"Grand livre", "Totaux", false, 33},
    {"Grand livre", "Solde", false, 27},
    {"Grand livre", "Compte", false, 216 - 168},
    {"Menu", "Services", true, 113},
    {"Menu", "Employés", true, 113},
    {"Menu", "Employés et services", true, 113},
    {"Menu", "Listing", true, 113},
    {"Menu", "Statistiques", true, 113},
    {"Menu", "Quitter", true, 113},
    {"Employés", "Matricule", false, 56 - 8},
    {"Employés", "Nom", false, 56 - 24},
    {"Employés", "Salaire", false, 56 - 16},
    {"Employés", "Service", false, 56 - 16},
    {"Employés", "* 2 -->", false, 224 - 192},
    {"Employés", "par salaire", true, 75},
    {"Employés", "non trié", true, 75},
    {"Services", "Code", false, 40 - 8},
    {"Services", "Désignation", false, 72 - 8},
    {"Services", "masse salariale", true, 105},
    {"Services et employés", "activer synchro", true, 105},
    {"Services et employés", "annuler synchro", true, 105},
    {"Statistiques", "Nombre de services", false, 120 - 16},
    {"Statistiques", "Masse salariale", false, 120 - 38},
};

} // namespace

TEST(WindowLayouts, EveryCaptionFitsItsControlInTheProgramsFont)
{
    // Stands before the form is created, so that it covers the form's whole life up to free().
    ui::ScriptedDialogs dialogs;
    TF_essai* window = ui::Form::create<TF_essai>(nullptr);
    window->setGeometryPx(0, 0, 640, 120);
    window->show();
    // QFontInfo tells the font really in use, where font() alone would give the one asked for.
    // With a substitute, the widths measured below would say nothing about the programs.
    EXPECT_EQ(QFontInfo(window->font()).family(), QStringLiteral("Liberation Sans"));
    for (const Caption& c : captions) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE((QString::fromUtf8(c.window) + QStringLiteral(": ") + text).toStdString());
        if (c.button) {
            // On the stack, so it leaves its parent at the end of each turn, before free(). The
            // window is already visible, so a child added now needs its own show().
            QPushButton button(text, window);
            button.setGeometry(8, 8, c.widthPx, 25);
            button.show();
            QStyleOptionButton option;
            // Copies the button's rectangle and state, so it must come after setGeometry(). The
            // text is not copied and is set apart.
            option.initFrom(&button);
            option.text = text;
            // The style's own borders and margins take part of the width, so the text is held
            // against the contents and not the full 139 pixels, for instance.
            const QRect inside = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
            EXPECT_LE(button.fontMetrics().horizontalAdvance(text), inside.width());
        } else {
            QLabel label(text, window);
            label.setGeometry(8, 48, c.widthPx, 13);
            label.show();
            EXPECT_LE(label.fontMetrics().horizontalAdvance(text), label.contentsRect().width());
            // The width alone is not enough: a line taller than the label's 13 pixels would be
            // cut.
            EXPECT_LE(label.fontMetrics().height(), label.height());
        }
    }
    window->free();
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

namespace {

// A window as the programs lay it out: its outer place and size, and the controls that
// reach furthest to the left, the top, the right and the bottom of its inside.
struct Layout {
    const char* window;
    QRect outer;
    // Counted from the inside's top left corner, unlike outer, which is on the screen. One control
    // may be the furthest on several sides, so rows differ in length.
    std::vector<QRect> outermostControls;
};

const Layout layouts[] = {
    {"Menu général", {240, 197, 392, 340}, {{16, 24, 169, 249}, {200, 24, 169, 249}, {32, 8, 100, 13}, {144, 280, 99, 25}}},
    {"Plan de comptes", {478, 301, 278, 262}, {{16, 24, 65, 13}, {88, 16, 121, 21}, {16, 194, 240, 25}}},
    {"Saisie des écritures", {292, 178, 523, 431}, {{16, 8, 489, 129}, {16, 144, 489, 249}}},
    {"Grand livre", {217, 186, 546, 335}, {{16, 24, 50, 13}, {80, 24, 121, 21}, {16, 128, 505, 105}, {416, 264, 81, 21}}},
    {"Menu", {456, 198, 139, 247}, {{8, 8, 113, 25}, {8, 184, 113, 25}}},
    {"Employés", {240, 344, 443, 200}, {{8, 16, 40, 13}, {56, 8, 121, 21}, {344, 136, 75, 25}}},
    {"Services", {353, 302, 384, 126}, {{8, 16, 30, 13}, {40, 8, 121, 21}, {72, 32, 297, 21}, {8, 64, 240, 25}}},
    {"Services et employés", {237, 146, 389, 329}, {{8, 16, 30, 13}, {40, 8, 121, 21}, {8, 104, 361, 113}, {120, 264, 105, 25}}},
    {"Statistiques", {364, 292, 276, 102}, {{16, 16, 90, 13}, {120, 8, 121, 21}, {120, 32, 121, 21}}},
};

} // namespace

// The sizes the programs give are outer ones: taken as the inside, the general menu would
// keep a strip of 35 pixels under "Quitter" where its other margins are 8 to 16.
TEST(WindowLayouts, TheStatedSizeIsTheOuterOneAndTheInsideKeepsTheLayoutsMargins)
{
    ui::ScriptedDialogs dialogs;
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.window);
        TF_essai* window = ui::Form::create<TF_essai>(nullptr);
        window->setGeometryPx(l.outer.left(), l.outer.top(), l.outer.width(), l.outer.height());
        QRect controls;
        for (const QRect& place : l.outermostControls) {
            auto* control = new QFrame(window);
            control->setGeometry(place);
            // A null QRect joined with another gives that other, so the first control does not
            // pull the origin in.
            controls |= place;
        }
        // The frames were added before this, so they appear with the window and need no show() of
        // their own.
        window->show();
        QApplication::processEvents();
        // For a top-level window pos() counts the frame, while rect() below is the inside only.
        EXPECT_EQ(window->pos(), l.outer.topLeft());
        for (const QFrame* control : window->findChildren<QFrame*>())
            EXPECT_TRUE(window->rect().contains(control->geometry())) << control->x() << "," << control->y();
        // QRect::right() and bottom() are the last pixel inside, hence the - 1 below. For "Menu
        // général" the lowest pixel is 280 + 25 - 1 = 304 and the larger margin 16, so at most 28
        // may remain. An inside 340 high would leave 340 - 1 - 304 = 35 and fail.
        const int leftOrTop = std::max(controls.left(), controls.top());
        const int right = window->width() - 1 - controls.right();
        const int bottom = window->height() - 1 - controls.bottom();
        // Bounds the margin from above only; a control reaching past the edge is caught by the
        // contains() check.
        EXPECT_LE(right, leftOrTop + 12);
        EXPECT_LE(bottom, leftOrTop + 12);
        window->free();
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}
